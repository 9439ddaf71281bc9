// Reads the frame count every frame and logs it; checks an echo native word
// by word; reports the plugin rows once.
#include "plugin.h"

static HMODULE self;

static void script() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(self, path, MAX_PATH);
  say("plain: my path %ls", path);
  const uint64_t words[4] = {0x1122334455667788ull, 0, 0x3F800000ull, ~0ull};
  nativeInit(kTestEcho);
  for (uint64_t w : words) nativePush64(w);
  uint64_t* r = nativeCall();
  bool same = true;
  for (int i = 0; i < 4; ++i) same = same && r[i] == words[i];
  say("plain: echo %s", same ? "ok" : "differs");
  for (int n = 0;; ++n) {
    say("plain: frame %d", frameCount());
    if (n == 150) {
      for (int i = 0; i < getPluginCount(); ++i) {
        char name[64];
        int status = -1;
        getPluginInfo(i, name, sizeof name, &status);
        say("plain: row %s status 0x%X", name, status);
      }
    }
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
  }
  return TRUE;
}
