// Hooks the engine's newobj behind a byte check (and unpin without one),
// logs every call its detour sees. TVHOOKER_MODE=fault: three scripts fault
// so the plugin is switched off; =reload: the first pass asks for a reload.
#include "plugin.h"

#include <cstring>

namespace {
HMODULE self;
const char kNewobj[] = "56 57 53 48 83 EC 30 48 8D 5C 24 28 48 89 CE 48 89 D7 48 89 D1 4C 8D 44 24 20";
const char kUnpin[] = "41 57 41 56 41 54 56 57 53 48 83 EC 28 83 39 00 48 89 CE";
void* (*newobjOrig)(uint64_t, uint64_t);
void (*unpinOrig)(void*, uint64_t);
int detours = 0;

// The original is reached through newobjOrig, which hookInstall fills in, and its result is handed
// back unchanged, so the caller still gets its object.
void* newobjDetour(uint64_t type, uint64_t size) {
  say("hooker: detour %d", ++detours);
  return newobjOrig(type, size);
}
void unpinDetour(void* rec, uint64_t z) { unpinOrig(rec, z); }

bool mode(const char* want) {
  char v[32] = {};
  GetEnvironmentVariableA("TVHOOKER_MODE", v, sizeof v);
  return strcmp(v, want) == 0;
}
// The pass number lives in the process environment because statics such as detours start over when
// the module is loaded again.
int pass() {
  char v[8] = {};
  GetEnvironmentVariableA("TVHOOKER_PASS", v, sizeof v);
  return v[0] ? v[0] - '0' : 1;
}
void waitFrames(int n) {
  for (int i = 0; i < n; ++i) scriptWait(0);
}
void crash() { *(volatile int*)nullptr = 1; }

void script() {
  const int p = pass();
  uint8_t* target = (uint8_t*)patternFind(kNewobj, nullptr);
  uint8_t bytes[16] = {}, wrong[16];
  const int read = memRead(target, bytes, sizeof bytes);
  memcpy(wrong, bytes, sizeof wrong);
  // One changed byte out of 16 must be enough for a refusal: 0x5C at index 9 becomes 0x1C.
  wrong[9] ^= 0x40;
  say("hooker: pass %d read %d mismatch gives %d", p, read,
      hookInstall(self, target, (void*)&newobjDetour, (void**)&newobjOrig, wrong, 16));
  const int id = hookInstall(self, target, (void*)&newobjDetour, (void**)&newobjOrig, bytes, 16);
  say("hooker: pass %d installed id %d", p, id);
  // The refused second install gets its own pointer, so newobjOrig keeps serving the live detour.
  void* other = nullptr;
  say("hooker: pass %d second on the same target gives %d", p,
      hookInstall(self, target, (void*)&newobjDetour, &other, nullptr, 0));
  say("hooker: pass %d unpin id %d", p,
      hookInstall(self, patternFind(kUnpin, nullptr), (void*)&unpinDetour, (void**)&unpinOrig, nullptr, 0));
  // Only the first pass asks, otherwise every reload would lead to another. The variable is set
  // before the request so that the newly loaded module reads 2.
  if (mode("reload") && p == 1) {
    waitFrames(30);
    SetEnvironmentVariableA("TVHOOKER_PASS", "2");
    requestPluginReload();
  }
  for (;;) scriptWait(0);
}

// The three scripts share n and take 1, 2 and 3, so they fault one after another, after 25, 30 and
// 35 frames.
void faulter() {
  static int n = 0;
  const int mine = ++n;
  waitFrames(20 + 5 * mine);
  crash();
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
    if (mode("fault"))
      for (int i = 0; i < 3; ++i) scriptRegister(h, faulter);
  }
  return TRUE;
}
