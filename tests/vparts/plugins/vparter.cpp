// Adds, lists and removes parts of the stand-in's vehicle from a script, and
// calls the exports once where no script runs.
#include <cstring>
#include <string>

#include "plugin.h"

// On attach the plugin logs one add made outside a script, then registers script. Once started,
// script yields once, then adds, removes and lists parts of kCar and logs each result, so its log
// lines follow the order of its calls.
static HMODULE self;
static const Entity kCar{0x0000000200000001ull, 0x9};

static std::string listed() {
  uint32_t ids[16] = {};
  const int n = getVehicleParts(&kCar, ids, 16);
  std::string s = std::to_string(n);
  // n is the total, which can exceed the 16 slots, or -1 on refusal; the two bounds cover both.
  for (int i = 0; i < n && i < 16; ++i) {
    char b[16];
    snprintf(b, sizeof b, " %X", ids[i]);
    s += b;
  }
  return s;
}

static void script() {
  scriptWait(0);
  say("vparter: before %s", listed().c_str());
  say("vparter: add %d", addVehiclePart(&kCar, 0x1102));
  say("vparter: after add %s", listed().c_str());
  say("vparter: add unknown %d", addVehiclePart(&kCar, 0x9999));
  say("vparter: remove %d", removeVehiclePart(&kCar, 0x1301));
  say("vparter: after remove %s", listed().c_str());
  say("vparter: count only %d", getVehicleParts(&kCar, nullptr, 0));
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    say("vparter: outside a script %d", addVehiclePart(&kCar, 0x1102));
    scriptRegister(self, script);
  }
  return TRUE;
}
