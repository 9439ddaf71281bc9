// Menu registry for plugins.
#pragma once
#include <windows.h>

namespace menureg {
void removeModule(HMODULE module);
}  // namespace menureg
