// A module named SDL3.dll for the SDL3 copy check (padded to the earlier
// installer's size by the test).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
