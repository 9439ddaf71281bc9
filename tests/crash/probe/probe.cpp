// An empty DLL for the crash test to load from the plugin-copy folder.
#include <windows.h>

extern "C" __declspec(dllexport) int crashProbe(void) { return 1; }
