// Asks for one plugin reload per process; its unload handlers run at it.
#include "plugin.h"

static HMODULE self;

static void crashingHandler() { *(volatile int*)nullptr = 1; }
static void handler() { say("reload: unload handler ran, frame %d", frameCount()); }

static void script() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(self, path, MAX_PATH);
  say("reload: loaded, pid %lu, path %ls", GetCurrentProcessId(), path);
  for (int n = 0;; ++n) {
    // A reloaded copy starts again with n at 0 and fresh statics, but the environment belongs to
    // the process and outlives the DLL. Without this mark each copy would ask again at n == 30.
    // With no buffer the call returns 0 only while the variable is unset.
    if (n == 30 && !GetEnvironmentVariableW(L"TORVALEN_TEST_RELOADED", nullptr, 0)) {
      SetEnvironmentVariableW(L"TORVALEN_TEST_RELOADED", L"1");
      say("reload: asking, previous %d", requestPluginReload());
    }
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    unloadHandlerRegister(h, crashingHandler);
    unloadHandlerRegister(h, handler);
    scriptRegister(h, script);
  }
  return TRUE;
}
