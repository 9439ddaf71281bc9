// A module named like Proton's Wayland driver, loaded by the environment test.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
