// Exports only shvi_plugin_unload: not a ScriptHook VI plugin, so the host
// never calls it (it would fault).
#include <windows.h>

extern "C" __declspec(dllexport) void shvi_plugin_unload() { *(volatile int*)0 = 1; }
