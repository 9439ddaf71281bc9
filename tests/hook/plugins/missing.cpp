// Built against a newer Torvalen: imports a function this one lacks.
#include "plugin.h"

extern "C" __declspec(dllimport) void torvalenFutureExport(void);

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) torvalenFutureExport();
  return TRUE;
}
