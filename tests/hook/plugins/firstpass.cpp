// A plugin for the in-process first-pass test: its DllMain registers a script
// and its TorvalenOnLoad waits (bounded) to see whether that script runs
// before it returns. It takes the hook's exports from the test program.
#include <windows.h>

#include <atomic>

namespace {
HMODULE self = nullptr;
std::atomic<int> onLoadDone{0}, ran{0}, overlapped{0};

template <class F>
F hookExport(const char* name) {
  return (F)(void*)GetProcAddress(GetModuleHandleW(nullptr), name);
}

void script() {
  if (!onLoadDone) overlapped = 1;
  ran = 1;
  for (;;) hookExport<void (*)(unsigned)>("scriptWait")(0);
}
}  // namespace

extern "C" __declspec(dllexport) void TorvalenOnLoad(void) {
  for (int i = 0; i < 100 && !ran; ++i) Sleep(10);
  onLoadDone = 1;
}

extern "C" __declspec(dllexport) int firstPassOverlapped(void) { return overlapped; }
extern "C" __declspec(dllexport) int firstPassScriptRan(void) { return ran; }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = module;
    hookExport<void (*)(HMODULE, void (*)())>("scriptRegister")(self, script);
  }
  return TRUE;
}
