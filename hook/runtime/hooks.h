// Plugin code hooks: hookInstall / hookRemove and the per-module removal.
#pragma once
#include <windows.h>

namespace hooks {
// Disables and removes every hook of the module and drops its records.
void removeModule(HMODULE module);
// How many plugin hooks are recorded.
size_t count();
}  // namespace hooks
