// Subscribes to every event and logs what arrives; once per process it
// posts 1030 events in one frame and asks for a plugin reload.
#include <cstring>

#include "plugin.h"

// Burst events are counted and not logged one by one.
static int burstSeen = 0;

static void onEvent(const char* name, const char* json, void*) {
  if (strcmp(name, "burst") == 0) {
    ++burstSeen;
    return;
  }
  say("listener: got %s %s at frame %d", name, json, frameCount());
}

// True the first time a flag is asked for in this process. The mark is an environment variable
// because a static would start afresh when the reloaded DLL runs again.
static bool once(const wchar_t* flag) {
  if (GetEnvironmentVariableW(flag, nullptr, 0)) return false;
  SetEnvironmentVariableW(flag, L"1");
  return true;
}

static void script() {
  say("listener: running at frame %d", frameCount());
  int burstAt = -1;
  for (int n = 0;; ++n) {
    const int frame = frameCount();
    if (burstAt < 0 && frame >= 60 && once(L"TORVALEN_TEST_BURST")) {
      int refused = 0;
      for (int i = 0; i < 1030; ++i) refused += eventEmit("burst", "{}") == 0;
      say("listener: burst refused %d", refused);
      burstAt = n;
    }
    // Delivery comes at a later tick, so the count is read two turns after the burst.
    if (burstAt >= 0 && n == burstAt + 2) say("listener: burst delivered %d", burstSeen);
    if (frame >= 900 && once(L"TORVALEN_TEST_RELOAD")) say("listener: asking for a reload, previous %d", requestPluginReload());
    scriptWait(0);
  }
}

// Subscribing at attach lets events arrive before the script has started.
BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    say("listener: subscribed as %d", eventSubscribe(h, "*", onEvent, nullptr));
    scriptRegister(h, script);
  }
  return TRUE;
}
