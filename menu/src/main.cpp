// Lumicade.asi entry.
#include <windows.h>

#include "core/files.h"
#include "hook/include/torvalen.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // At a plugin reload the queued texts reach the disk before the new copy
  // reads them.
  if (reason == DLL_PROCESS_ATTACH) unloadHandlerRegister(module, util::flushWrites);
  return TRUE;
}
