// ScriptHook VI plugin host.
#pragma once
#include <windows.h>

namespace shvi {
void load(HMODULE module, const char* name);
void unload(HMODULE module);
}  // namespace shvi
