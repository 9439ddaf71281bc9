// A plugin for the hold test: its DllMain, with the loader lock held,
// installs a code hook through the hook's hookInstall (taken from the test
// program) while another thread of the program writes code.
#include <windows.h>

#include <cstdint>

namespace {
int hookId = 0;
int64_t (*original)(int64_t) = nullptr;
int64_t detour(int64_t a) { return original(a) + 500; }

template <class F>
F programExport(const char* name) {
  return (F)(void*)GetProcAddress(GetModuleHandleW(nullptr), name);
}
}  // namespace

extern "C" __declspec(dllexport) int holdHookId(void) { return hookId; }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    programExport<void (*)()>("holdTestInDllMain")();
    auto install = programExport<int (*)(HMODULE, void*, void*, void**, const void*, int)>("hookInstall");
    void* target = programExport<void* (*)()>("holdTestTarget")();
    hookId = install(module, target, (void*)&detour, (void**)&original, nullptr, 0);
  }
  return TRUE;
}
