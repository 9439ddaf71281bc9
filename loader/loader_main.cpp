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
    // Pinned for the life of the process: a game or layer that frees this library after a
    // probe must not unmap it under the thread below, the hook or the hook's XInput detour.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(instance), &pinned);
    // The hook is loaded off the loader lock, after the game's load of this library.
    HANDLE thread = CreateThread(nullptr, 0, loaderThread, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }
  return TRUE;
}
