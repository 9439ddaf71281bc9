// Asks for story cash from its script on frame 100 and once from a thread of
// its own.
#include "plugin.h"

static HMODULE self;

static DWORD WINAPI offThread(void*) {
  say("cashier: off thread %d", addStoryCash());
  return 0;
}

static void script() {
  while (frameCount() < 100) scriptWait(0);
  say("cashier: cash %d", addStoryCash());
  HANDLE t = CreateThread(nullptr, 0, offThread, nullptr, 0, nullptr);
  if (t) {
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
  }
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
  }
  return TRUE;
}
