// Watches the stand-in's own native traffic: TEST_ECHO's result is changed
// for the game's scripts, TEST_CONTEXT's wide calls are looked at, and
// faulting watchers on TEST_FAULT_IF get the plugin switched off. With
// WATCHER_MODE=reload it asks for one reload instead and does not watch
// again after it.
#include <atomic>

#include "plugin.h"

namespace {
// Registers two watchers on native calls, makes one call of its own through the first, then looks
// at the frame number once per scriptWait turn. The watchers report through atomics, which the
// script reads and logs once 100 frames have passed. At that point the run either asks for a
// reload or adds a watcher that writes to address zero, with two more of them at 150 frames. An
// environment variable set before the reload tells the next load to stay idle.
constexpr uint64_t kContext = 0x7E57C07E00000002ull;
constexpr uint64_t kFaultIf = 0x7E57FA1100000005ull;
constexpr uint64_t kMark = 0x7A;

std::atomic<int> echoes{0}, odd{0}, wide{0}, wideCount{0};
std::atomic<uint64_t> wideLast{0};
std::atomic<DWORD> threads[8];

void onEcho(uint64_t, const uint64_t* args, int32_t count, uint64_t* results) {
  if (count != 3 || args[0] != kMark) {
    ++odd;
    return;
  }
  ++echoes;
  const DWORD me = GetCurrentThreadId();
  for (auto& t : threads) {
    // Zero marks a free slot. A failed exchange writes the slot's content into seen, so a thread
    // either claims the first free slot or stops at the one that already holds its id. seen must
    // start at 0 for each slot, and a ninth thread goes uncounted.
    DWORD seen = 0;
    if (t.compare_exchange_strong(seen, me) || seen == me) break;
  }
  results[0] = 0xC4A46ED;
}
void onWide(uint64_t, const uint64_t* args, int32_t count, uint64_t*) {
  ++wide;
  wideCount = count;
  wideLast = args[count - 1];
}
void faultOne(uint64_t, const uint64_t*, int32_t, uint64_t*) { *(volatile int*)nullptr = 1; }
void faultTwo(uint64_t, const uint64_t*, int32_t, uint64_t*) { *(volatile int*)nullptr = 2; }
void faultThree(uint64_t, const uint64_t*, int32_t, uint64_t*) { *(volatile int*)nullptr = 3; }

int threadCount() {
  int n = 0;
  for (auto& t : threads) n += t.load() != 0;
  return n;
}

bool reloadMode() {
  wchar_t mode[16] = {};
  GetEnvironmentVariableW(L"WATCHER_MODE", mode, 16);
  return lstrcmpW(mode, L"reload") == 0;
}

void script() {
  const int start = frameCount();
  // With no buffer the call returns the size the value needs, 2 for "1" and its terminator, and 0
  // when the variable is absent.
  const bool second = GetEnvironmentVariableW(L"WATCHER_RELOADED", nullptr, 0) != 0;
  if (second) {
    say("watcher: loaded again at frame %d, not watching", start);
    for (;;) scriptWait(0);
  }
  say("watcher: watching at frame %d: %d %d", start, nativeWatch(kTestEcho, onEcho), nativeWatch(kContext, onWide));
  nativeInit(kTestEcho);
  nativePush64(kMark);
  nativePush64(1);
  nativePush64(2);
  say("watcher: own call result %llX", (unsigned long long)nativeCall()[0]);
  bool first = false, more = false;
  for (;;) {
    const int f = frameCount();
    if (!first && f >= start + 100) {
      first = true;
      say("watcher: seen echo %d on %d threads, odd %d, wide %d count %d last %llu", echoes.load(), threadCount(),
          odd.load(), wide.load(), wideCount.load(), (unsigned long long)wideLast.load());
      if (reloadMode()) {
        // Set before the request, since the environment belongs to the process and so outlasts
        // this load of the plugin.
        SetEnvironmentVariableW(L"WATCHER_RELOADED", L"1");
        say("watcher: asking for a reload at frame %d", f);
        requestPluginReload();
      } else {
        say("watcher: one faulting watcher at frame %d: %d", f, nativeWatch(kFaultIf, faultOne));
      }
    }
    if (!more && f >= start + 150 && !reloadMode()) {
      more = true;
      say("watcher: two faulting watchers at frame %d: %d %d", f, nativeWatch(kFaultIf, faultTwo),
          nativeWatch(kFaultIf, faultThree));
    }
    scriptWait(0);
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
