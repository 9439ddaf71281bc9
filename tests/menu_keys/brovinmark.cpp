// A module named Brovinmark.dll that does nothing: the trainer's name is all
// the menu looks for.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
