// One script hands logLine an unreadable text; a second script of the same
// plugin logs once the game has run 30 frames past that call.
#include "plugin.h"

static volatile int faultFrame = 0;

static void bad() {
  for (int i = 0; i < 5; ++i) scriptWait(0);
  faultFrame = frameCount();
  say("badtext: handing logLine an unreadable text at frame %d", faultFrame);
  logLine((const char*)0x10);
  say("badtext: logLine came back");
}

static void second() {
  for (;;) {
    if (faultFrame && frameCount() > faultFrame + 30) {
      say("badtext: the second script still logs, 30 frames on");
      faultFrame = 0;
    }
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    scriptRegister(h, bad);
    scriptRegister(h, second);
  }
  return TRUE;
}
