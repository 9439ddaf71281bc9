// Native watchers in-process: fake game handlers hooked through the stubs,
// called as the game calls them (from other threads, outside the tick) and
// as plugins call them (from a script inside the tick).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "fakegame.h"
#include "harness.h"
#include "nativehooks.h"
#include "pluginlist.h"
#include "plugins.h"
#include "torvalen.h"

namespace {
const HMODULE kPlugin = (HMODULE)0x5100000;

std::atomic<int> handlerCalls{0};
void echoImpl(NativeCallContext* c) {
  ++handlerCalls;
  for (uint32_t i = 0; i < c->argCount && i < 4; ++i) c->results[i] = c->args[i];
  c->results[3] = c->argCount;
}

void inScript(std::function<void()> fn) {
  ASSERT_TRUE(harness::inScript(kPlugin, std::move(fn))) << "the script did not run";
}
int watchInScript(uint64_t id, NativeWatcher fn) {
  int r = -7;
  inScript([&] { r = nativeWatch(id, fn); });
  return r;
}

// A game script's call of the native on a thread of its own.
// count -1: the number of args.
void gameCallOnThread(NativeHandler h, std::vector<uint64_t> args, uint64_t* results, int64_t count = -1) {
  std::thread t([&] { fakegame::gameCall(h, args.data(), count < 0 ? (uint32_t)args.size() : (uint32_t)count, results); });
  t.join();
}

NativeHook* recordOf(uint64_t id) {
  for (NativeHook* r : nativehooks::records())
    if (r->id == id) return r;
  return nullptr;
}
bool hooked(NativeHandler h) { return ((uint8_t*)h)[0] != 0x48; }  // the thunk starts with mov rax

// Watchers that note what they saw.
struct Seen {
  uint64_t id = 0;
  std::vector<uint64_t> args;
  int32_t count = -1;
  uint64_t result0 = 0;
  DWORD thread = 0;
  int calls = 0;
};
Seen seen;
void noting(uint64_t id, const uint64_t* args, int32_t count, uint64_t* results) {
  seen.id = id;
  seen.args.assign(args, args + count);
  seen.count = count;
  seen.result0 = results[0];
  seen.thread = GetCurrentThreadId();
  ++seen.calls;
  results[0] = 0xC4A46ED;  // what the game's script will read
}

std::vector<int> order;
void first(uint64_t, const uint64_t*, int32_t, uint64_t*) { order.push_back(1); }
void second(uint64_t, const uint64_t*, int32_t, uint64_t*) { order.push_back(2); }
void third(uint64_t, const uint64_t*, int32_t, uint64_t*) { order.push_back(3); }
void fourth(uint64_t, const uint64_t*, int32_t, uint64_t*) { order.push_back(4); }
void fifth(uint64_t, const uint64_t*, int32_t, uint64_t*) { order.push_back(5); }
void faultA(uint64_t, const uint64_t*, int32_t, uint64_t*) {
  order.push_back(-1);
  *(volatile int*)nullptr = 1;
}
void faultB(uint64_t, const uint64_t*, int32_t, uint64_t*) { *(volatile int*)nullptr = 2; }
void faultC(uint64_t, const uint64_t*, int32_t, uint64_t*) { throw 5; }

struct NativeHooks : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    MH_Initialize();
  }
};
}  // namespace

TEST_F(NativeHooks, WatchIsRefusedOffTheTickAndForNativesItCannotHook) {
  NativeHandler h = fakegame::make(echoImpl, 0xA001);
  fakegame::make(echoImpl, natives::kPlayerPedId);
  const size_t stubs = nativehooks::stubsMade();
  EXPECT_EQ(nativeWatch(0xA001, noting), 0);  // not in the tick
  std::thread([] { EXPECT_EQ(nativeWatch(0xA001, noting), 0); }).join();
  EXPECT_EQ(watchInScript(0xA001, nullptr), 0);
  EXPECT_EQ(watchInScript(0xA0FF, noting), 0);  // not bound
  EXPECT_EQ(watchInScript(natives::kPlayerPedId, noting), 0);
  EXPECT_EQ(nativehooks::stubsMade(), stubs);
  EXPECT_FALSE(hooked(h));
  EXPECT_EQ(nativehooks::hookFor(natives::kPlayerPedId), nullptr);
}

TEST_F(NativeHooks, OneWatcherOnceAndAtMostFourANative) {
  NativeHandler h = fakegame::make(echoImpl, 0xA002);
  EXPECT_EQ(watchInScript(0xA002, first), 1);
  EXPECT_EQ(watchInScript(0xA002, first), 1);
  NativeHook* rec = recordOf(0xA002);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->watcherCount.load(), 1);
  EXPECT_EQ(nativehooks::hookFor(0xA002), rec);
  EXPECT_EQ(watchInScript(0xA002, second), 1);
  EXPECT_EQ(watchInScript(0xA002, third), 1);
  EXPECT_EQ(watchInScript(0xA002, fourth), 1);
  EXPECT_EQ(watchInScript(0xA002, fifth), 0);
  EXPECT_EQ(rec->watcherCount.load(), 4);
  order.clear();
  uint64_t r[4] = {};
  gameCallOnThread(h, {1}, r);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(NativeHooks, WatcherSeesTheGamesCallsAfterTheHandlerAndChangesTheResult) {
  NativeHandler h = fakegame::make(echoImpl, 0xA003);
  ASSERT_EQ(watchInScript(0xA003, noting), 1);
  ASSERT_TRUE(hooked(h));

  // A game script on another thread.
  seen = {};
  handlerCalls = 0;
  uint64_t r[4] = {};
  DWORD caller = 0;
  std::thread t([&] {
    caller = GetCurrentThreadId();
    uint64_t args[3] = {0x7A, 12, 99};
    fakegame::gameCall(h, args, 3, r);
  });
  t.join();
  EXPECT_EQ(handlerCalls.load(), 1);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.id, 0xA003u);
  EXPECT_EQ(seen.args, (std::vector<uint64_t>{0x7A, 12, 99}));
  EXPECT_EQ(seen.result0, 0x7Au);  // the handler had run
  EXPECT_EQ(seen.thread, caller);
  EXPECT_EQ(r[0], 0xC4A46EDu);
  EXPECT_EQ(r[1], 12u);

  // 40 arguments: the handler gets them all, the watcher the first 32.
  std::vector<uint64_t> wide;
  for (uint64_t i = 1; i <= 40; ++i) wide.push_back(i);
  gameCallOnThread(h, wide, r);
  EXPECT_EQ(r[3], 40u);
  EXPECT_EQ(seen.count, 32);
  ASSERT_EQ(seen.args.size(), 32u);
  EXPECT_EQ(seen.args[31], 32u);

  // A negative count goes straight to the handler.
  seen = {};
  handlerCalls = 0;
  gameCallOnThread(h, {5}, r, 0xFFFFFFFFu);
  EXPECT_EQ(handlerCalls.load(), 1);
  EXPECT_EQ(seen.calls, 0);

  // The game thread outside the tick is the game's too.
  uint64_t one[1] = {8};
  fakegame::gameCall(h, one, 1, r);
  EXPECT_EQ(seen.calls, 1);

  // A plugin's own call inside the tick is not watched.
  seen = {};
  inScript([] {
    nativeInit(0xA003);
    nativePush64(0x7A);
    EXPECT_EQ(nativeCall()[0], 0x7Au);
  });
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(NativeHooks, FaultingWatcherIsDroppedAndChargedToItsPluginThroughTheTick) {
  // The watchers' code is this program's: make it a plugin.
  HMODULE self = GetModuleHandleW(nullptr);
  MODULEINFO mi{};
  GetModuleInformation(GetCurrentProcess(), self, &mi, sizeof mi);
  auto* rec = new plugins::PluginRecord{self, (uintptr_t)self, (uintptr_t)self + mi.SizeOfImage, 0, 0, 0, {}};
  {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    plugins::rows.push_back({L"self.asi", 0, -1.0f, -1.0f});
    rec->row = plugins::rows.size() - 1;
    plugins::records.push_back(rec);
  }
  NativeHandler h = fakegame::make(echoImpl, 0xA004);
  NativeHandler other = fakegame::make(echoImpl, 0xA005);
  ASSERT_EQ(watchInScript(0xA004, first), 1);
  ASSERT_EQ(watchInScript(0xA004, faultA), 1);
  ASSERT_EQ(watchInScript(0xA004, second), 1);
  ASSERT_EQ(watchInScript(0xA005, noting), 1);

  uint64_t m = harness::mark();
  order.clear();
  uint64_t r[4] = {};
  gameCallOnThread(h, {1}, r);
  gameCallOnThread(h, {1}, r);
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, 1, 2}));
  char line[128];
  snprintf(line, sizeof line, "nativeWatch: the watcher at %p of %016llX faulted: dropped", (void*)faultA, 0xA004ull);
  EXPECT_EQ(harness::countLines(m, line), 1);
  EXPECT_EQ(recordOf(0xA004)->watcherCount.load(), 2);
  EXPECT_EQ(harness::countLines(m, "a native watcher faulted"), 0);  // not before the next tick
  harness::runFrame();
  snprintf(line, sizeof line, "plugin %p: a native watcher faulted (1 of 3 before it is switched off)", (void*)self);
  EXPECT_EQ(harness::countLines(m, line), 1);

  // Two more faults in one call switch the plugin off: none of its
  // watchers runs again and the natives they alone watched are unhooked.
  ASSERT_EQ(watchInScript(0xA004, faultB), 1);
  ASSERT_EQ(watchInScript(0xA004, faultC), 1);
  gameCallOnThread(h, {1}, r);
  harness::runFrame();
  EXPECT_EQ(harness::countLines(m, "plugin self.asi switched off: it faulted 3 times (the last in a native watcher)"), 1)
      << ::testing::PrintToString(harness::linesSince(m));
  EXPECT_EQ(recordOf(0xA004)->watcherCount.load(), 0);
  EXPECT_EQ(recordOf(0xA005)->watcherCount.load(), 0);
  order.clear();
  seen = {};
  gameCallOnThread(h, {1}, r);
  gameCallOnThread(other, {1}, r);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(r[0], 1u);
  EXPECT_FALSE(hooked(h));
  EXPECT_FALSE(hooked(other));

  std::lock_guard<std::mutex> lock(plugins::listMutex);
  plugins::records.clear();
  plugins::rows.clear();
  delete rec;
}

namespace {
std::atomic<bool> slowEntered{false}, slowDone{false};
void slow(uint64_t, const uint64_t*, int32_t, uint64_t*) {
  slowEntered = true;
  Sleep(300);
  slowDone = true;
}
}  // namespace

TEST_F(NativeHooks, DropWatchersWaitsForRunningOnesAndUnhooks) {
  NativeHandler h = fakegame::make(echoImpl, 0xA006);
  NativeHandler h2 = fakegame::make(echoImpl, 0xA007);
  ASSERT_EQ(watchInScript(0xA006, slow), 1);
  ASSERT_EQ(watchInScript(0xA007, first), 1);
  uint64_t r[4] = {};
  std::thread game([&] {
    uint64_t a[1] = {1};
    fakegame::gameCall(h, a, 1, r);
  });
  while (!slowEntered) Sleep(1);
  nativehooks::dropWatchers();
  EXPECT_TRUE(slowDone.load());
  EXPECT_EQ(nativehooks::watchersInFlight(), 0);
  game.join();
  EXPECT_FALSE(hooked(h));
  EXPECT_FALSE(hooked(h2));
  order.clear();
  gameCallOnThread(h2, {1}, r);
  EXPECT_TRUE(order.empty());
  // Watchers may be added again after a reload.
  EXPECT_EQ(watchInScript(0xA007, second), 1);
  EXPECT_TRUE(hooked(h2));
  gameCallOnThread(h2, {1}, r);
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(NativeHooks, AWatchIsMadeWhenAHoldIsRefusedOnceAndToldWhenEveryHoldIs) {
  NativeHandler h = fakegame::make(echoImpl, 0xA008);
  codewrite::refuseForTests(1);
  EXPECT_EQ(watchInScript(0xA008, noting), 1) << "the stub is switched on at the next try";
  codewrite::refuseForTests(0);
  EXPECT_TRUE(hooked(h));
  seen = {};
  uint64_t r[4] = {};
  gameCallOnThread(h, {8}, r);
  EXPECT_EQ(seen.calls, 1);

  NativeHandler never = fakegame::make(echoImpl, 0xA009);
  codewrite::refuseForTests(-1);
  const ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(watchInScript(0xA009, noting), 0) << "a watch that is not on is not taken";
  const ULONGLONG took = GetTickCount64() - t0;
  codewrite::refuseForTests(0);
  EXPECT_LT(took, 3000u) << "the tries are bounded";
  EXPECT_FALSE(hooked(never));
  NativeHook* rec = recordOf(0xA009);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->watcherCount.load(), 0);
}

namespace {
std::atomic<int> lateCalls{0};
void late(uint64_t, const uint64_t*, int32_t, uint64_t*) { ++lateCalls; }
void leaving(uint64_t, const uint64_t*, int32_t, uint64_t*) {}
std::string hexWord(uint64_t id) {
  char b[24];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)id);
  return b;
}
}  // namespace

// A switch-off whose apply the hold refuses leaves a disable queued on a stub
// that is still on. A watch made on that native afterwards must not be taken
// off by the next apply, whoever makes it (here a trace of another native).
TEST_F(NativeHooks, AWatchMadeAfterARefusedSwitchOffOutlivesTheNextApply) {
  struct Case {
    const char* what;
    int refusals;  // of the switch-off's holds; -1: every one
    std::function<void(uint64_t id)> on, off;
  };
  const auto watchLeaving = [](uint64_t id) { ASSERT_EQ(watchInScript(id, leaving), 1); };
  const auto reload = [](uint64_t) { nativehooks::dropWatchers(); };
  const auto switchedOff = [](uint64_t) {
    nativehooks::removeWatchersIn((uintptr_t)(void*)&leaving, (uintptr_t)(void*)&leaving + 1);
  };
  const auto trace = [](uint64_t id) { ASSERT_EQ(nativehooks::traceStart(hexWord(id)).rfind("tracing ", 0), 0u); };
  const auto untrace = [](uint64_t) { nativehooks::traceStop(); };
  const Case cases[] = {
      {"a reload's drop of the watchers, refused once", 1, watchLeaving, reload},
      {"a reload's drop of the watchers, refused at every try", -1, watchLeaving, reload},
      {"a switched-off plugin's watchers, refused once", 1, watchLeaving, switchedOff},
      {"a switched-off plugin's watchers, refused at every try", -1, watchLeaving, switchedOff},
      {"a trace's stop, refused once", 1, trace, untrace},
      {"a trace's stop, refused at every try", -1, trace, untrace},
  };
  uint64_t id = 0xA010, other = 0xA030;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NativeHandler h = fakegame::make(echoImpl, ++id);
    fakegame::make(echoImpl, ++other);
    c.on(id);
    ASSERT_TRUE(hooked(h));
    codewrite::refuseForTests(c.refusals);
    c.off(id);
    codewrite::refuseForTests(0);
    EXPECT_EQ(hooked(h), c.refusals < 0) << "a switch-off refused once goes through at a later try";

    ASSERT_EQ(watchInScript(id, late), 1);
    EXPECT_TRUE(hooked(h));
    EXPECT_EQ(nativehooks::traceStart(hexWord(other)), "tracing 1 natives (+1) into TorvTrace.log");
    EXPECT_TRUE(hooked(h)) << "the next apply took the watched stub off";
    lateCalls = 0;
    uint64_t r[4] = {};
    gameCallOnThread(h, {3}, r);
    EXPECT_EQ(lateCalls.load(), 1) << "the watch stopped without a word";

    nativehooks::traceStop();
    nativehooks::dropWatchers();
    EXPECT_FALSE(hooked(h));
  }
}
