// Torvalen.dll entry.
#include <windows.h>

#include "core.h"

// Windows holds the loader lock here, so attach must not wait for another thread.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) core::attach(module);
  return TRUE;
}
