// The stand-in game as a module that a layer-like host maps and runs.
#include <windows.h>

#include "testgame/game.h"

extern "C" __declspec(dllexport) int testgameRun(int argc, wchar_t** argv) { return game::run(argc, argv); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
