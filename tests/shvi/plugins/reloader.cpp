// Asks for one plugin reload, 60 frames after it first runs.
#include <windows.h>

#include "torvalen.h"

static void script() {
  for (int i = 0; i < 60; ++i) scriptWait(0);
  if (!GetEnvironmentVariableA("SHVI_RELOADED", nullptr, 0)) {
    SetEnvironmentVariableA("SHVI_RELOADED", "1");
    requestPluginReload();
  }
  for (;;) scriptWait(0);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
