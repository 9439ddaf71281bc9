// A plugin for the in-process reload test: it hooks a routine of its own and
// runs a script. REHOOK_ONLOAD: both start in its TorvalenOnLoad; else its
// DllMain registers the script, which installs the hook. It takes the hook's
// exports from the test program. rehookHoldNext keeps the next call of its
// detour inside it until goOn.
#include <windows.h>

#include <atomic>

namespace {
HMODULE self = nullptr;
std::atomic<int> runs{0}, loads{0}, unloads{0}, installed{0};
int (*original)(int) = nullptr;
std::atomic<HANDLE> holdInside{nullptr}, holdGoOn{nullptr};

template <class F>
F hookExport(const char* name) {
  return (F)(void*)GetProcAddress(GetModuleHandleW(nullptr), name);
}

// Long enough for the hook's first bytes, and not folded into its callers.
__attribute__((noinline)) int target(int x) {
  volatile int v = x;
  v = v * 3;
  v = v + 1;
  return v;
}
int detour(int x) {
  if (HANDLE inside = holdInside.exchange(nullptr)) {
    SetEvent(inside);
    WaitForSingleObject(holdGoOn.load(), 10000);
  }
  return original(x) + 1000;
}

void hook() {
  installed = hookExport<int (*)(HMODULE, void*, void*, void**, const void*, int)>("hookInstall")(
      self, (void*)&target, (void*)&detour, (void**)&original, nullptr, 0);
}

void onUnload() { ++unloads; }

void script() {
#ifndef REHOOK_ONLOAD
  hook();
#endif
  for (;;) {
    ++runs;
    hookExport<void (*)(unsigned)>("scriptWait")(0);
  }
}

void start() {
  hookExport<void (*)(HMODULE, void (*)())>("scriptRegister")(self, script);
  hookExport<void (*)(HMODULE, void (*)())>("unloadHandlerRegister")(self, onUnload);
}
}  // namespace

#ifdef REHOOK_ONLOAD
extern "C" __declspec(dllexport) void TorvalenOnLoad(void) {
  ++loads;
  hook();
  start();
}
#endif

extern "C" __declspec(dllexport) int rehookRuns(void) { return runs; }
extern "C" __declspec(dllexport) int rehookLoads(void) { return loads; }
extern "C" __declspec(dllexport) int rehookUnloads(void) { return unloads; }
extern "C" __declspec(dllexport) int rehookInstalled(void) { return installed; }
extern "C" __declspec(dllexport) int rehookCall(int x) { return target(x); }
extern "C" __declspec(dllexport) void rehookHoldNext(HANDLE inside, HANDLE goOn) {
  holdGoOn = goOn;
  holdInside = inside;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = module;
#ifndef REHOOK_ONLOAD
    start();
#endif
  }
  return TRUE;
}
