// VISE plugin host.
#pragma once
#include <windows.h>

namespace vise {
void load(HMODULE module, const char* name);
void unload(HMODULE module);
}  // namespace vise
