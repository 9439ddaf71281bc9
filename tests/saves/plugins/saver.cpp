// Holds the game's saves as the menu does (renewed every frame with 1500
// ms) until frame 400, then hands them back; logs what holdGameSaves gives
// and every change of autosaveRunning. Its own save request at frame 350
// must reach the game at once.
#include "plugin.h"

namespace {
constexpr uint64_t kQueueSave = 0x25B9A814D864F969ull;
constexpr int kRelease = 400;

void script() {
  say("saver: running at frame %d, autosave %d", frameCount(), autosaveRunning());
  int lastAutosave = autosaveRunning();
  int lastBits = 0;
  bool released = false, own = false, late = false;
  for (;;) {
    const int f = frameCount();
    if (!released) {
      const int bits = holdGameSaves(f >= kRelease ? 0 : 1500);
      if (bits != lastBits) say("saver: held bits %d at frame %d", bits, f);
      lastBits = bits;
      if (f >= kRelease) {
        released = true;
        say("saver: released at frame %d", f);
      }
    }
    if (!own && f >= 350) {
      own = true;
      nativeInit(kQueueSave);
      nativePush64(1);
      say("saver: own save at frame %d: %llu", f, (unsigned long long)nativeCall()[0]);
    }
    if (!late && f >= 450) {
      late = true;
      say("saver: autosave reads %d at frame %d", autosaveRunning(), f);
    }
    const int running = autosaveRunning();
    if (running != lastAutosave) say("saver: autosave %d at frame %d", running, f);
    lastAutosave = running;
    scriptWait(0);
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
