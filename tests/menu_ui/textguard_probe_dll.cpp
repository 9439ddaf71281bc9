// A plugin-like DLL holding the text guard: it guards the window in front
// and unloads the guard as the menu's unload does; its loader frees it.
#include <windows.h>

#include "ui/textentry.h"

extern "C" __declspec(dllexport) int probeGuard() {
  ui::textGuardStep(true);
  HWND w = GetForegroundWindow();
  return w && GetPropW(w, L"Lumicade.TextGuard.WndProcForwarder.1") ? 1 : 0;
}

extern "C" __declspec(dllexport) void probeShutdown(int waitMs) {
  ui::shutdownWaitMs = waitMs;
  ui::shutdown();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
