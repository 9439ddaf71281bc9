// TorvalenLoader: installed as xinput1_4.dll beside the game.
#include <windows.h>

#include "loader.h"

HMODULE g_loaderModule = nullptr;

namespace {

DWORD WINAPI loaderThread(LPVOID) {
  loader::run();
  return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_loaderModule = instance;
    DisableThreadLibraryCalls(instance);
    // The hook is loaded off the loader lock, after the game's load of this library.
    HANDLE thread = CreateThread(nullptr, 0, loaderThread, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }
  return TRUE;
}
