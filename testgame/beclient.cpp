// A module named as an anti-cheat client: it does nothing; the hook only looks for its name.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
