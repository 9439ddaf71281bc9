// Plugin code hooks.
#pragma once
#include <windows.h>

namespace hooks {
void removeModule(HMODULE module);
}  // namespace hooks
