// Calls the engine's newobj every frame, as game code would, and logs when
// the first bytes there change between the original and a patched form.
#include "plugin.h"

#include <cstring>

namespace {
const char kNewobj[] = "56 57 53 48 83 EC 30 48 8D 5C 24 28 48 89 CE 48 89 D7 48 89 D1 4C 8D 44 24 20";
const uint8_t kStart[7] = {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x30};

// Found at load, before any plugin script could hook it.
void* (*newobj)(uint64_t, uint64_t);

void script() {
  int state = -1;
  for (uint64_t n = 1;; ++n) {
    uint8_t now[7] = {};
    memRead((void*)newobj, now, sizeof now);
    const int original = memcmp(now, kStart, sizeof now) == 0;
    if (original != state) say("caller: newobj bytes %s", original ? "original" : "patched");
    state = original;
    if (newobj) newobj(0x51, n);
    scriptWait(0);
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    newobj = (void* (*)(uint64_t, uint64_t))patternFind(kNewobj, nullptr);
    scriptRegister(h, script);
  }
  return TRUE;
}
