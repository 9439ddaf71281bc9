// A pose handler in a module of its own that stays inside for 3 s, for the
// case of a module unloaded while a game thread is in its handler.
#include <windows.h>

namespace {
volatile LONG g_entered = 0;
}

extern "C" __declspec(dllexport) void heldHandler(void*) {
  InterlockedIncrement(&g_entered);
  Sleep(3000);
}
extern "C" __declspec(dllexport) LONG heldHandlerEntered() { return g_entered; }
