// Menu registry for plugins: pages and items that one plugin contributes
// and another shows.
#pragma once
#include <windows.h>

#include <cstdint>

#include "torvalen.h"

namespace menureg {
// Removes every page of the module with its items; bumps the version when
// one went.
void removeModule(HMODULE module);
// The value the item's kind keeps for value (a list counts the line feeds of
// the item's text).
int32_t clampValue(const MenuItemDesc& item, int32_t value);
}  // namespace menureg
