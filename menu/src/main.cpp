// Lumicade.asi entry: registers the two scripts at load, undoes at unload.
#include <windows.h>

#include "app/app.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH)
    app::attach(module);
  else if (reason == DLL_PROCESS_DETACH)
    app::detach(reserved != nullptr);
  return TRUE;
}
