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
// Whether the module installed a hook at some time: another thread may still
// be inside one of its detours.
bool everHooked(HMODULE module);
// Whether a hook of the module is recorded (on, or its removal refused): its
// detour may still be reached, so the module is not freed.
bool holdsModule(HMODULE module);
// How many plugin hooks are recorded, those whose removal was refused too.
size_t count();
}  // namespace hooks
