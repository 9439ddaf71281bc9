// Plugin code hooks: hookInstall / hookRemove and the per-module removal.
#pragma once
#include <windows.h>

namespace hooks {
// Disables every hook of the module and drops its records. The trampolines
// stay valid: another thread may still be inside a detour.
void removeModule(HMODULE module);
// Whether the module installed a hook at some time: its code may still run
// on another thread that entered a detour, so it is not freed.
bool everHooked(HMODULE module);
// How many plugin hooks are recorded.
size_t count();
}  // namespace hooks
