// Exports TorvalenOnLoad.
#include "plugin.h"

extern "C" __declspec(dllexport) void TorvalenOnLoad(void) { say("onload: TorvalenOnLoad called"); }

// Nothing happens at attach, so the log line can only come from the export.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
