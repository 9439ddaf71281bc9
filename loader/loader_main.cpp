// TorvalenLoader: installed as xinput1_4.dll beside the game.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
