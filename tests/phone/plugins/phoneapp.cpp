// Registers one phone app tile and reports how often it was shown.
#include "plugin.h"

constexpr int32_t kAppId = 0x7A11E;

static void script() {
  say("phoneapp: add %d", phoneAppAdd(kAppId, 42));
  while (frameCount() < 550) scriptWait(0);
  say("phoneapp: shown %d", phoneAppShown(kAppId));
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
