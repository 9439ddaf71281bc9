// A script and an additional script thread of the same plugin.
#include "plugin.h"

static void run(const char* which) {
  int first = frameCount();
  say("threads: %s runs at frame %d", which, first);
  for (;;) scriptWait(0);
}
static void mainScript() { run("main"); }
static void extraScript() { run("additional"); }

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    scriptRegister(h, mainScript);
    scriptRegisterAdditionalThread(h, extraScript);
  }
  return TRUE;
}
