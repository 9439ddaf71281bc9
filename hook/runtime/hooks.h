// Plugin code hooks: hookInstall / hookRemove and the per-module removal.
#pragma once
#include <windows.h>

namespace hooks {
// Disables every hook of the module and drops its records. The trampolines
// stay valid: another thread may still be inside a detour. A hook whose
// removal the hold refused keeps its record, for a later try.
void removeModule(HMODULE module);
// Tries again every removal the hold refused (once in a pass).
void retryRefused();
// Whether a hook of that id is recorded (on, or its removal refused).
bool has(int id);
// Whether the module installed a hook at some time: its code may still run
// on another thread that entered a detour, so it is not freed.
bool everHooked(HMODULE module);
// How many plugin hooks are recorded, those whose removal was refused too.
size_t count();
}  // namespace hooks
