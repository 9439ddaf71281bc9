// The VISE host in-process: this program is its own VISE plugin (it exports
// the entry points), loaded into the host's slots and driven frame by frame.
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "drawlist.h"
#include "harness.h"
#include "hooks.h"
#include "image.h"
#include "natives.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"
#include "vise.h"

namespace {
// Runs the VISE host inside the test program, which poses as the plugin by exporting the init and
// shutdown entry points. A test sets the globals that steer those entry points, loads the program
// through the fixture, calls the host through its table or directly, and runs frames so that
// callbacks fire. The callbacks record what they saw in globals, which the test compares
// afterwards. SetUp unloads the plugin and resets the shared state first, so the tests do not
// depend on each other's order.
HMODULE self() { return GetModuleHandleW(nullptr); }
vise::StrView sv(const char* s) { return {s, s ? strlen(s) : 0}; }

// The host calls the entry points with a fixed signature, so the tests steer and observe them
// through these globals.
int32_t initStatus = 0;
int initCalls = 0, shutdownCalls = 0;
bool initFaults = false;
// The shutdown joins a worker that logs through the host (bounded wait).
bool shutdownJoinsWorker = false;
// WAIT_FAILED stands for "no worker was joined", so a shutdown that skipped the join cannot pass
// for a finished one.
DWORD workerWait = WAIT_FAILED;
uint64_t tickHandle = 0;
std::vector<double> dts;
void onTick(void*, double dt) { dts.push_back(dt); }
}  // namespace

extern "C" __declspec(dllexport) int32_t vise_plugin_init(const vise::Host* host, vise::PluginInfo* info) {
  ++initCalls;
  // The volatile write keeps the compiler from dropping the store. It raises the access violation
  // before the name is set or a tick is added.
  if (initFaults) *(volatile int*)nullptr = 1;
  info->name = sv("probe");
  info->version = sv("2.5");
  // The minor version is in the high half and the major in the low one, so this plugin reports ABI
  // 1.7 to a 1.8 host.
  info->abi = 0x00070001;
  // A tick added during init; it must not run when init fails.
  using AddTick = int32_t (*)(void*, vise::TickFn, void*, uint64_t*);
  ((AddTick)host->entries[1])(host->context, onTick, nullptr, &tickHandle);
  // Comes after the tick was added, so a failing status leaves the host with a registered callback
  // that it has to discard.
  return initStatus;
}

extern "C" __declspec(dllexport) void vise_plugin_shutdown(const vise::Host* host) {
  ++shutdownCalls;
  if (shutdownJoinsWorker) {
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          auto* host = (const vise::Host*)p;
          using Log = int32_t (*)(void*, int32_t, vise::StrView);
          ((Log)host->entries[0])(host->context, 2, sv("worker before shutdown"));
          return 0;
        },
        (void*)host, 0, nullptr);
    // The limit turns a deadlock between worker and host into a failed check instead of a test run
    // that hangs.
    workerWait = WaitForSingleObject(worker, 5000);
    CloseHandle(worker);
  }
  // Host functions work while the shutdown runs.
  uint64_t h = 0;
  using AddHud = int32_t (*)(void*, vise::HudFn, void*, uint64_t*);
  // Entry 17 is addHud, at byte 16 + 17 * 8 = 152 of the table.
  EXPECT_EQ(((AddHud)host->entries[17])(host->context, [](void*, const vise::DrawContext*) {}, nullptr, &h), 0);
}

namespace {
// One record serves the whole suite. The plugin list holds the same pointer, so its fields are
// reset under listMutex.
plugins::PluginRecord* record = nullptr;

struct Vise : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    natives::buildIndexes();
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    // rows.size() is read before the row is pushed, so it is the index of the row added just
    // below. Swapping the pushes would make the record point one past its row.
    record = new plugins::PluginRecord{self(), 0, 0, plugins::rows.size(), 0, 0, {}};
    plugins::records.push_back(record);
    plugins::rows.push_back({L"probe.asi", 0, -1.0f, -1.0f});
  }
  void SetUp() override {
    // Unloading can call the shutdown of a plugin that the previous test left loaded, so it has to
    // come before the counters are cleared.
    vise::unload(self());
    scriptUnregister(self());
    harness::runFrame();
    initStatus = 0;
    initFaults = false;
    shutdownJoinsWorker = false;
    workerWait = WAIT_FAILED;
    initCalls = shutdownCalls = 0;
    dts.clear();
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    // Faults add up to a switch-off, so one left by an earlier test would bring this plugin closer
    // to it.
    record->faults = 0;
    record->switchedOff = 0;
  }
  static void TearDownTestSuite() {
    vise::unload(self());
    scriptUnregister(self());
  }
  // Loads this program; the host table of its slot.
  const vise::Host* load() {
    // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return
    // void. Callers that go on to use the table rely on the load having worked.
    EXPECT_TRUE(vise::load(self(), "probe.asi"));
    return vise::hostOf(self());
  }
};

template <class F>
F entry(const vise::Host* h, int offset) {
  // The functions start after 16 bytes of size, abi and context: offset 152 gives (152 - 16) / 8 =
  // 17. The cast is unchecked, so F must match the entry's real signature.
  return (F)h->entries[(offset - 16) / 8];
}
}  // namespace

TEST_F(Vise, LoadFillsTheTableLogsAndTicksWithDtZeroFirst) {
  const uint64_t mark = harness::mark();
  const vise::Host* h = load();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->size, 240u);
  EXPECT_EQ(h->abi, 0x00080001u);
  EXPECT_NE(h->context, nullptr);
  EXPECT_EQ(initCalls, 1);
  // The author is blank because init does not set it. The first version is the plugin's, the
  // second the host's.
  EXPECT_EQ(harness::countLines(mark, "VISE plugin probe.asi: probe 2.5 by , ABI 1.7, on Torvalen's VISE host (ABI 1.8)"),
            1);
  // Reserved entries must still be callable: these three answer 3, the next four 6.
  for (int off : {48, 72, 184}) EXPECT_EQ(entry<int32_t (*)(void*, int, int)>(h, off)(h->context, 1, 2), 3) << off;
  for (int off : {56, 192, 200, 208}) EXPECT_EQ(entry<int32_t (*)()>(h, off)(), 6) << off;
  for (int i = 0; i < 28; ++i) EXPECT_NE(h->entries[i], nullptr) << i;
  for (int i = 0; i < 3; ++i) {
    harness::runFrame();
    // Lets real time pass between frames, so that the second dt is measurably above zero.
    Sleep(40);
  }
  ASSERT_GE(dts.size(), 2u);
  // The first tick has no earlier one to measure from, so it gets exactly 0.
  EXPECT_EQ(dts[0], 0.0);
  EXPECT_GT(dts[1], 0.0);
  EXPECT_LT(dts[1], 5.0);

  // Handles: one counter for every kind; the low 32 bits are the id.
  auto addHud = entry<int32_t (*)(void*, vise::HudFn, void*, uint64_t*)>(h, 152);
  auto addTick = entry<int32_t (*)(void*, vise::TickFn, void*, uint64_t*)>(h, 24);
  uint64_t a = 0, b = 0;
  ASSERT_EQ(addHud(h->context, [](void*, const vise::DrawContext*) {}, nullptr, &a), 0);
  ASSERT_EQ(addTick(h->context, onTick, nullptr, &b), 0);
  EXPECT_EQ(a >> 32, 1u);
  EXPECT_EQ(b, a + 1);
  // The refused call is given &b, and the removals below still use b, so a refusal must leave the
  // caller's handle untouched.
  EXPECT_EQ(addTick(h->context, nullptr, nullptr, &b), 1);
  EXPECT_EQ(addTick(h->context, onTick, nullptr, nullptr), 1);
  auto removeTick = entry<int32_t (*)(void*, uint32_t)>(h, 32);
  auto removeHud = entry<int32_t (*)(void*, uint32_t)>(h, 160);
  EXPECT_EQ(removeHud(h->context, (uint32_t)b), 6) << "a tick's id is no HUD";
  EXPECT_EQ(removeTick(h->context, (uint32_t)b), 0);
  // The same id again answers 6: a removed handle is not accepted twice.
  EXPECT_EQ(removeTick(h->context, (uint32_t)b), 6);
  EXPECT_EQ(removeHud(h->context, (uint32_t)a), 0);

  vise::unload(self());
  EXPECT_EQ(shutdownCalls, 1);
  EXPECT_EQ(vise::hostOf(self()), nullptr);
}

TEST_F(Vise, AFailedOrFaultingInitIsUnloadedAndRunsNothing) {
  struct Case {
    int32_t status;
    bool faults;
    const char* line;
  };
  // Status 42 has no name and is logged as unknown. In the third case init faults before it can
  // return its 0, and the host reports internal instead.
  for (const Case& c : {Case{2, false, "vise_plugin_init returned abi_mismatch: its callbacks are not run"},
                        Case{42, false, "vise_plugin_init returned unknown: its callbacks are not run"},
                        Case{0, true, "vise_plugin_init returned internal: its callbacks are not run"}}) {
    initStatus = c.status;
    initFaults = c.faults;
    shutdownCalls = 0;
    dts.clear();
    const uint64_t mark = harness::mark();
    EXPECT_FALSE(vise::load(self(), "probe.asi"));
    EXPECT_EQ(harness::countLines(mark, c.line), 1) << c.line;
    if (c.faults) {
      EXPECT_EQ(harness::countLines(mark, "vise_plugin_init faulted (0xC0000005)"), 1);
    }
    // A failed init is still followed by one shutdown, which lets a plugin release what it had set
    // up before failing.
    EXPECT_EQ(shutdownCalls, 1);
    EXPECT_EQ(vise::hostOf(self()), nullptr);
    // Init had added a tick in the first two cases. These frames would run it if the host had kept
    // it.
    harness::runFrame();
    harness::runFrame();
    EXPECT_TRUE(dts.empty());
  }
}

TEST_F(Vise, AShutdownThatJoinsAWorkerCallingTheHostEnds) {
  // At unload and after a failed init: the worker's log call must not wait on
  // a lock the unloading thread holds.
  for (int32_t status : {0, 2}) {
    initStatus = status;
    shutdownJoinsWorker = true;
    // Reset in each round, or the first round's WAIT_OBJECT_0 could hide a second round that
    // joined nothing.
    workerWait = WAIT_FAILED;
    shutdownCalls = 0;
    const uint64_t mark = harness::mark();
    if (status == 0) {
      ASSERT_TRUE(vise::load(self(), "probe.asi"));
      vise::unload(self());
    } else {
      EXPECT_FALSE(vise::load(self(), "probe.asi"));
    }
    EXPECT_EQ(shutdownCalls, 1) << status;
    EXPECT_EQ(workerWait, WAIT_OBJECT_0) << "the worker was stuck, init status " << status;
    EXPECT_EQ(harness::countLines(mark, "[probe.asi] worker before shutdown"), 1) << status;
    EXPECT_EQ(vise::hostOf(self()), nullptr);
  }
}

TEST_F(Vise, SixteenSlotsAtMost) {
  // Each load of the same module takes a slot of its own and calls init again.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(vise::load(self(), "probe.asi")) << i;
  const uint64_t mark = harness::mark();
  EXPECT_FALSE(vise::load(self(), "extra.asi"));
  EXPECT_EQ(harness::countLines(mark, "VISE plugin extra.asi: no room (16 VISE plugins at most)"), 1);
  // Still 16 after 17 attempts: a load without a free slot is refused before the plugin's init
  // runs.
  EXPECT_EQ(initCalls, 16);
  // One unload clears all slots of the module and calls the shutdown once for each.
  vise::unload(self());
  EXPECT_EQ(shutdownCalls, 16);
  EXPECT_TRUE(vise::load(self(), "probe.asi")) << "slots free again";
}

TEST_F(Vise, LogFeaturesNamesAndArgumentChecks) {
  const vise::Host* h = load();
  void* ctx = h->context;
  const uint64_t mark = harness::mark();
  vise::log(ctx, 4, sv("broken"));
  vise::log(ctx, 2, sv("plain"));
  // Level 9 and a null text of length 0 are both accepted: the line appears with an empty text and
  // no level word.
  vise::log(ctx, 9, {nullptr, 0});
  auto lines = harness::linesSince(mark);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[probe.asi] error: broken");
  EXPECT_EQ(lines[1], "[probe.asi] plain");
  EXPECT_EQ(lines[2], "[probe.asi] ");

  int32_t yes = -1;
  EXPECT_EQ(vise::hasFeature(ctx, sv("hooks"), &yes), 0);
  EXPECT_EQ(yes, 1);
  // An unknown feature is an answer, not an error: the status is 0 and the flag is written. It
  // held 1 from the call before, so the 0 shows the write.
  EXPECT_EQ(vise::hasFeature(ctx, sv("overlay"), &yes), 0);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(vise::hasFeature(ctx, sv("log_read"), nullptr), 1);

  uint64_t id = 0;
  // The lookup ignores letter case, and the next one shows that the namespace can be left out.
  EXPECT_EQ(vise::findNative(ctx, sv("PLAYER::player_ped_id"), &id), 0);
  EXPECT_EQ(id, natives::kPlayerPedId);
  EXPECT_EQ(vise::findNative(ctx, sv("get_frame_count"), &id), 0);
  EXPECT_EQ(id, natives::kGetFrameCount);
  EXPECT_EQ(vise::findNative(ctx, sv("NO::SUCH_NATIVE_NAME"), &id), 6);
  EXPECT_EQ(vise::findNative(ctx, {nullptr, 0}, &id), 1);
  EXPECT_EQ(vise::findNative(ctx, sv("x"), nullptr), 1);

  vise::NativeCall call{};
  call.size = sizeof call;
  // One more than the 32 arguments a record holds.
  call.argCount = 33;
  EXPECT_EQ(vise::callNative(ctx, natives::kPlayerPedId, &call), 1);
  call.argCount = 0;
  EXPECT_EQ(vise::callNative(ctx, natives::kPlayerPedId, nullptr), 1);
  // Less than the record's 304 bytes.
  call.size = 300;
  EXPECT_EQ(vise::callNative(ctx, natives::kPlayerPedId, &call), 1);
  call.size = sizeof call;
  // The record is valid now, so the answer changes from 1 to 7. A caller can thus tell a bad
  // argument from a call made in the wrong place.
  EXPECT_EQ(vise::callNative(ctx, natives::kPlayerPedId, &call), 7) << "outside a script context";

  const std::string big(32769, 'a');
  // The star is accepted by subscribe, where it matches all names, but it cannot be emitted.
  EXPECT_EQ(vise::emit(ctx, sv("*"), {nullptr, 0}, 0), 1);
  EXPECT_EQ(vise::emit(ctx, sv("fine"), {big.data(), big.size()}, 0), 1);
  // Null data is refused when the length is not 0; with length 0 it counts as an empty payload.
  EXPECT_EQ(vise::emit(ctx, sv("fine"), {nullptr, 3}, 0), 1);
  // The explicit length carries the zero byte into the name, where a plain C string would end at
  // "a".
  EXPECT_EQ(vise::emit(ctx, {"a\0b", 3}, {nullptr, 0}, 0), 1);
  EXPECT_EQ(vise::emit(ctx, {nullptr, 0}, {nullptr, 0}, 0), 1);
  EXPECT_EQ(vise::emit(ctx, sv("bad name!"), {nullptr, 0}, 0), 1);

  EXPECT_EQ(vise::wait(ctx, 60001), 1);
  EXPECT_EQ(vise::wait(ctx, -1), 1);
  // NaN compares false with everything, so a check written only as "below 0 or above the limit"
  // would let it through.
  EXPECT_EQ(vise::wait(ctx, NAN), 1);
  EXPECT_EQ(vise::wait(ctx, 10), 7) << "not in a script fiber";

  vise::GameInfo info{};
  // One byte short of the 40-byte record.
  info.size = 39;
  EXPECT_EQ(vise::gameInfo(ctx, &info), 1);
  EXPECT_EQ(vise::gameInfo(ctx, nullptr), 1);
  info.size = sizeof info;
  EXPECT_EQ(vise::gameInfo(ctx, &info), 7) << "no game image in this program";
  vise::HookRequest req{};
  req.size = 48;
  req.detour = (void*)&onTick;
  uint64_t handle = 0;
  // The request itself is acceptable and fails only for want of a game image. The 1s below
  // therefore come from the argument checks, which run first.
  EXPECT_EQ(vise::installHook(ctx, &req, &handle), 7);
  // The unary plus turns each lambda into a plain function pointer, which gives the list a single
  // element type.
  for (auto bad : {+[](vise::HookRequest& r) { r.size = 40; }, +[](vise::HookRequest& r) { r.reserved1 = 1; },
                   +[](vise::HookRequest& r) { r.reserved2 = 1; }, +[](vise::HookRequest& r) { r.detour = nullptr; },
                   +[](vise::HookRequest& r) { r.expectedCount = 33; },
                   +[](vise::HookRequest& r) { r.expectedCount = 2; }}) {
    // A fresh copy for each case, so that the changes do not pile up. The last case asks for 2
    // expected bytes while the pointer to them is null.
    vise::HookRequest r = req;
    bad(r);
    EXPECT_EQ(vise::installHook(ctx, &r, &handle), 1);
  }
  EXPECT_EQ(vise::removeHook(ctx, 12345), 6);
}

namespace {
// The -1 values differ from every status expected here, so a tick that did not run fails the
// checks.
int64_t calledInTick = -1;
int32_t statusInTick = -1, unboundInTick = -1, waitInTick = -1;
uint32_t resultsInTick = 0;
void playerPed(NativeCallContext* c) { c->results[0] = 0x1234; }
void nativeTick(void* user, double) {
  // A tick receives no host pointer, so the test registers it with the host context as its user
  // value.
  void* ctx = user;
  vise::NativeCall call{};
  call.size = sizeof call;
  statusInTick = vise::callNative(ctx, natives::kPlayerPedId, &call);
  // Results are copied out before the record is used again for the second call.
  calledInTick = (int64_t)call.results[0];
  resultsInTick = call.resultCount;
  // No handler is set for this id, and the host answers 6 for it.
  unboundInTick = vise::callNative(ctx, 0x1111222233334444ull, &call);
  waitInTick = vise::wait(ctx, 0);
}
constexpr uint64_t kFaultingNative = 0x5A5A0000DEAD0001ull;
void faultingNative(NativeCallContext*) { *(volatile int*)nullptr = 1; }
std::vector<int32_t> faultingStatuses;
void faultingNativeTick(void* user, double) {
  vise::NativeCall call{};
  call.size = sizeof call;
  // The limit of four matches the expected list, so an extra frame would not change the outcome.
  if (faultingStatuses.size() < 4) faultingStatuses.push_back(vise::callNative(user, kFaultingNative, &call));
}
int faultyRuns = 0;
void faultyTick(void*, double) {
  ++faultyRuns;
  *(volatile int*)nullptr = 1;
}
}  // namespace

TEST_F(Vise, TicksCallNativesAndAFaultingTickIsDropped) {
  // The handler is set and published before the plugin loads, so the first tick can already call
  // it.
  natives::setHandler(natives::kPlayerPedId, (void*)&playerPed);
  natives::publish();
  const vise::Host* h = load();
  uint64_t a = 0, b = 0;
  ASSERT_EQ(vise::addTick(h->context, nativeTick, h->context, &a), 0);
  ASSERT_EQ(vise::addTick(h->context, faultyTick, nullptr, &b), 0);
  // Cleared after the load, right before the frames whose runs are counted.
  faultyRuns = 0;
  const uint64_t mark = harness::mark();
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(statusInTick, 0);
  EXPECT_EQ(calledInTick, 0x1234);
  // The handler writes only results[0], so the count of 2 comes from what the host knows about the
  // native, not from what was written.
  EXPECT_EQ(resultsInTick, 2u) << "an entity: two words";
  EXPECT_EQ(unboundInTick, 6);
  EXPECT_EQ(waitInTick, 0) << "a tick runs in the plugin's script fiber";
  // Three frames ran but the tick only once: it is dropped at its first fault, and the plugin is
  // charged one fault.
  EXPECT_EQ(faultyRuns, 1);
  EXPECT_EQ(harness::countLines(mark, "VISE plugin probe.asi: a tick faulted: it is dropped"), 1);
  EXPECT_EQ(record->faults, 1);
  // Dropping a tick also retires its handle, so removing it answers 6 like any other id that is
  // gone.
  EXPECT_EQ(vise::removeTick(h->context, (uint32_t)b), 6);
}

TEST_F(Vise, ANativeBarredAfterThreeFaultsIsUnavailable) {
  natives::setHandler(kFaultingNative, (void*)&faultingNative);
  natives::publish();
  const vise::Host* h = load();
  uint64_t a = 0;
  ASSERT_EQ(vise::addTick(h->context, faultingNativeTick, h->context, &a), 0);
  faultingStatuses.clear();
  // The tick makes one call in each frame, so four frames give three faults and then the first
  // refusal.
  for (int i = 0; i < 4; ++i) harness::runFrame();
  // Three faults (internal), then barred: not called, and not reported as done.
  EXPECT_EQ(faultingStatuses, (std::vector<int32_t>{8, 8, 8, 7}));
}

namespace {
int threadRuns = 0;
void threadOnce(void* user) {
  ++threadRuns;
  *(int*)user = 5;
}
}  // namespace

TEST_F(Vise, ScriptThreadsRunOnceSixtyFourFitAndStop) {
  const vise::Host* h = load();
  int value = 0;
  uint64_t handle = 0;
  threadRuns = 0;
  EXPECT_EQ(vise::startThread(h->context, nullptr, &value, &handle), 1);
  ASSERT_EQ(vise::startThread(h->context, threadOnce, &value, &handle), 0);
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(threadRuns, 1);
  EXPECT_EQ(value, 5);
  // A thread that has returned gives up its handle, so there is nothing left to stop.
  EXPECT_EQ(vise::stopThread(h->context, (uint32_t)handle), 6) << "it has ended";
  std::vector<uint64_t> handles(64);
  // No frame runs inside this loop, so none of the threads can finish and free an entry. All 64
  // are taken when the next start gets 5.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(vise::startThread(h->context, threadOnce, &value, &handles[i]), 0) << i;
  EXPECT_EQ(vise::startThread(h->context, threadOnce, &value, &handle), 5);
  for (uint64_t x : handles) EXPECT_EQ(vise::stopThread(h->context, (uint32_t)x), 0);
  for (int i = 0; i < 2; ++i) harness::runFrame();
  // Still 1 from the first thread: stopping a thread before its first frame means its function is
  // not called at all.
  EXPECT_EQ(threadRuns, 1) << "stopped before they ran";
  EXPECT_EQ(vise::startThread(h->context, threadOnce, &value, &handle), 0) << "entries free again";
}

namespace {
std::vector<std::string> keysSeen;
void keyHandler(void* user, uint32_t vk, uint32_t down, uint32_t mods) {
  // One text per call, such as "65 down 4 a": key, direction, mods and the user value, so a single
  // comparison covers them all.
  keysSeen.push_back(std::to_string(vk) + (down ? " down " : " up ") + std::to_string(mods) + " " +
                     (const char*)user);
}
void faultKey(void*, uint32_t, uint32_t, uint32_t) { *(volatile int*)nullptr = 1; }
}  // namespace

TEST_F(Vise, KeyHandlersGetModsAndASwitchedOffPluginGetsNoKeys) {
  const vise::Host* h = load();
  keysSeen.clear();
  uint64_t k1 = 0, k2 = 0;
  EXPECT_EQ(vise::addKeyHandler(h->context, nullptr, nullptr, &k1), 1);
  ASSERT_EQ(vise::addKeyHandler(h->context, keyHandler, (void*)"a", &k1), 0);
  ASSERT_EQ(vise::addKeyHandler(h->context, faultKey, nullptr, &k2), 0);
  const uint64_t mark = harness::mark();
  vise::onKey(0x41, 1, 30, 0, 1, 0, 0);  // press with Alt
  vise::onKey(0x41, 1, 30, 0, 0, 1, 0);  // auto-repeat
  vise::onKey(0x41, 1, 30, 0, 0, 1, 1);  // release
  // Mods 4 stands for Alt and 8 for auto-repeat. The release also passes 1 as its sixth argument
  // but reports 0, so the repeat bit belongs to presses.
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"65 down 4 a", "65 down 8 a", "65 up 0 a"}));
  // Three key events but one fault line: the faulting handler is removed at its first call, while
  // the other one goes on receiving keys.
  EXPECT_EQ(harness::countLines(mark, "VISE key handler of module "), 1);
  EXPECT_EQ(record->faults, 1);
  EXPECT_EQ(vise::keyHandlerCount(), 1u);
  EXPECT_EQ(vise::removeKeyHandler(h->context, (uint32_t)k2), 6);

  // Switched off after its faults: its handlers are not called again.
  plugins::fault(self(), "a test");
  // With the fault from faultKey this makes three, and the plugin is switched off.
  plugins::fault(self(), "a test");
  ASSERT_TRUE(plugins::isSwitchedOff(self()));
  keysSeen.clear();
  vise::onKey(0x42, 1, 30, 0, 0, 0, 0);
  EXPECT_TRUE(keysSeen.empty());
  EXPECT_EQ(vise::keyHandlerCount(), 0u);
}

namespace {
std::vector<std::string> eventsSeen;
void onEvent(void* user, vise::StrView name, vise::StrView payload) {
  // The label from the user value comes first, so the expected lists show which subscriber
  // received each event.
  eventsSeen.push_back(std::string((const char*)user) + " " + std::string(name.data, name.length) + " [" +
                       std::string(payload.data, payload.length) + "]");
}
// Subscribes through the hook's own event functions, which pass zero-terminated strings instead of
// StrView records.
void otherPlugin(const char* name, const char* json, void*) {
  eventsSeen.push_back(std::string("other ") + name + " [" + json + "]");
}
}  // namespace

TEST_F(Vise, EventsReachSubscribersButNotTheEmitter) {
  const vise::Host* h = load();
  eventsSeen.clear();
  uint64_t s1 = 0;
  const std::string tooLong(129, 'e');
  EXPECT_EQ(vise::subscribe(h->context, {tooLong.data(), tooLong.size()}, onEvent, nullptr, &s1), 1);
  EXPECT_EQ(vise::subscribe(h->context, sv("bad name!"), onEvent, (void*)"v", &s1), 1);
  ASSERT_EQ(vise::subscribe(h->context, sv("*"), onEvent, (void*)"v", &s1), 0);
  // The module only has to differ from this program's, so that its subscription counts as another
  // plugin's.
  const HMODULE other = GetModuleHandleA("kernel32");
  const int otherSub = eventSubscribe(other, "ping", otherPlugin, nullptr);
  ASSERT_GT(otherSub, 0);
  EXPECT_EQ(vise::emit(h->context, sv("ping"), sv("{\"n\":1}"), 0), 0);
  // With flag 2 the emitter's own subscription is skipped: "other" sees n = 2 and "v" does not.
  EXPECT_EQ(vise::emit(h->context, sv("ping"), sv("{\"n\":2}"), 2), 0);
  EXPECT_EQ(vise::emit(h->context, sv("ping"), {nullptr, 0}, 0), 0);
  // A null payload reaches the VISE subscriber as an empty text but the other subscriber as
  // "null". The empty payload emitted just before arrives empty at both.
  eventEmit("ping", nullptr);
  harness::runFrame();
  EXPECT_EQ(eventsSeen, (std::vector<std::string>{"v ping [{\"n\":1}]", "other ping [{\"n\":1}]",
                                                  "other ping [{\"n\":2}]", "v ping []", "other ping []",
                                                  "v ping []", "other ping [null]"}));
  EXPECT_EQ(vise::eventRecordCount(), 1u);
  EXPECT_EQ(vise::unsubscribe(h->context, (uint32_t)s1), 0);
  EXPECT_EQ(vise::eventRecordCount(), 0u) << "freed at unsubscribe, not at unload";
  EXPECT_EQ(vise::unsubscribe(h->context, (uint32_t)s1), 6);
  eventsSeen.clear();
  eventEmit("ping", "1");
  harness::runFrame();
  // The VISE subscription is gone, and the other plugin's stays in place.
  EXPECT_EQ(eventsSeen, (std::vector<std::string>{"other ping [1]"}));
  eventUnsubscribe(otherSub);
  vise::unload(self());
  EXPECT_EQ(vise::eventRecordCount(), 0u);
}

namespace {
std::vector<std::pair<uint64_t, std::string>> logRead;
void onLogLine(void*, uint64_t seq, int32_t level, vise::StrView text) {
  EXPECT_EQ(level, 2);
  logRead.push_back({seq, std::string(text.data, text.length)});
}
}  // namespace

TEST_F(Vise, ReadLogDeliversNewerLines) {
  const vise::Host* h = load();
  const uint64_t mark = harness::mark();
  vise::log(h->context, 2, sv("one"));
  vise::log(h->context, 2, sv("two"));
  logRead.clear();
  uint64_t last = 0;
  EXPECT_EQ(vise::readLog(h->context, mark, onLogLine, nullptr, nullptr), 1);
  EXPECT_EQ(vise::readLog(h->context, mark, nullptr, nullptr, &last), 1);
  // Delivery starts after the sequence given, so passing the last one back continues without
  // repeating a line.
  ASSERT_EQ(vise::readLog(h->context, mark, onLogLine, nullptr, &last), 0);
  ASSERT_EQ(logRead.size(), 2u);
  EXPECT_EQ(logRead[0].second, "[probe.asi] one");
  EXPECT_EQ(logRead[1].second, "[probe.asi] two");
  EXPECT_EQ(logRead[1].first, logRead[0].first + 1);
  EXPECT_EQ(last, logRead[1].first);
  logRead.clear();
  const uint64_t before = last;
  // Zeroed first, so that the check below proves the call wrote the value even though no line was
  // delivered.
  last = 0;
  EXPECT_EQ(vise::readLog(h->context, before, onLogLine, nullptr, &last), 0);
  EXPECT_TRUE(logRead.empty());
  EXPECT_EQ(last, before) << "none delivered: the sequence given";
}

TEST_F(Vise, DrawFunctionsTurnPixelsIntoFractions) {
  // Red is in the top byte and alpha in the lowest; 0.5 * 255 = 127.5 rounds up to 0x80.
  EXPECT_EQ(vise::packColor(1, 0, 0.5f, 1), 0xFF0080FFu);
  // Values are clamped to 0..1 and NaN becomes 0. The alpha of 0.2 gives 51, or 0x33.
  EXPECT_EQ(vise::packColor(2, -1, NAN, 0.2f), 0xFF000033u);
  vise::DrawContext d;
  vise::makeDrawContext(d, 800, 400);
  EXPECT_EQ(d.size, 80u);
  // The target points into the context itself, at width with height after it. A copied context
  // would still point at the original's fields.
  EXPECT_EQ(d.target, &d.width);
  EXPECT_EQ(d.target[1], 400.0f);
  using Fill = void (*)(const float*, float, float, float, float, float, float, float, float);
  using Outline = void (*)(const float*, float, float, float, float, float, float, float, float, float, float);
  using Text = void (*)(const float*, float, float, vise::StrView, float, float, float, float, float, float, int32_t);
  using Measure = void (*)(const float*, vise::StrView, float, float, float*, float*);
  overlay::beginFrame();
  ((Fill)d.fns[0])(d.target, 80, 40, 160, 100, 1, 0, 0, 1);
  ((Outline)d.fns[1])(d.target, 0, 0, 400, 200, 0, 1, 0, 1, 99, 2);
  ((Text)d.fns[5])(d.target, 400, 200, sv("hi"), 20, 0, 1, 1, 1, 1, 1);
  ((Text)d.fns[5])(d.target, 400, 200, sv("big"), 10000, 0, 1, 1, 1, 1, 0);
  ((Text)d.fns[5])(d.target, 400, 200, sv("none"), 0, 0, 1, 1, 1, 1, 0);
  overlay::submitFrame();
  overlay::DrawList list;
  ASSERT_TRUE(overlay::takeShown(list));
  // One filled rectangle, four outline edges and two texts make 7. The text of size 0 is left out.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0].kind, overlay::Rect);
  // On 800x400 the x of 80 becomes 80 / 800 = 0.1 and the height of 100 becomes 100 / 400 = 0.25.
  EXPECT_FLOAT_EQ(list[0].x, 0.1f);
  EXPECT_FLOAT_EQ(list[0].y, 0.1f);
  EXPECT_FLOAT_EQ(list[0].w, 0.2f);
  EXPECT_FLOAT_EQ(list[0].h, 0.25f);
  EXPECT_EQ(list[0].rgba, 0xFF0000FFu);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(list[i].kind, overlay::Line) << i;
  // The edges run clockwise from the top, so this is the right one, from (400, 0) to (400, 200).
  EXPECT_EQ(list[2].points, (std::vector<float>{0.5f, 0.0f, 0.5f, 0.5f}));
  EXPECT_EQ(list[4].points, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.0f}));
  // Thickness stays in pixels, unlike the positions. The 99 passed before it has no effect.
  EXPECT_FLOAT_EQ(list[1].w, 2.0f);
  EXPECT_EQ(list[5].kind, overlay::Text);
  // A text's size is a fraction of the height: 20 / 400.
  EXPECT_FLOAT_EQ(list[5].h, 0.05f);
  EXPECT_EQ(list[5].param, 1);
  EXPECT_EQ(list[6].text, L"big");
  float w = -1, h = -1;
  ((Measure)d.fns[6])(d.target, sv("big"), 10000, 0, &w, &h);
  // The same size of 10000 was accepted for drawing, but measuring it gives 0 by 0.
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(h, 0.0f);
  ((Measure)d.fns[6])(d.target, sv("x"), 20, 0, nullptr, &h);
  // A null width pointer is allowed, and the height is still written.
  EXPECT_EQ(h, 20.0f);
}

// A host function handed an unreadable handle, text or record from a script
// charges that script one fault and leaves the host lock free for another
// thread.
TEST_F(Vise, UnreadablePointersLeaveTheHostLockFree) {
  const vise::Host* h = load();
  void* ctx = h->context;
  // Not null, so a null check does not catch it, yet it lies in the lowest addresses, which
  // Windows leaves unmapped. Touching it raises an access violation.
  auto* bad = (uint64_t*)0x10;
  const vise::StrView badText{(const char*)0x10, 8};
  struct Row {
    const char* name;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"addTick handle", [&] { vise::addTick(ctx, onTick, nullptr, bad); }},
      {"addKeyHandler handle", [&] { vise::addKeyHandler(ctx, [](void*, uint32_t, uint32_t, uint32_t) {}, nullptr, bad); }},
      {"startThread handle", [&] { vise::startThread(ctx, [](void*) {}, nullptr, bad); }},
      {"subscribe name",
       [&] {
         uint64_t id;
         vise::subscribe(ctx, badText, [](void*, vise::StrView, vise::StrView) {}, nullptr, &id);
       }},
      {"subscribe handle",
       [&] { vise::subscribe(ctx, sv("vise.bad"), [](void*, vise::StrView, vise::StrView) {}, nullptr, bad); }},
      {"gameInfo", [&] { vise::gameInfo(ctx, (vise::GameInfo*)bad); }},
      {"emit name", [&] { vise::emit(ctx, badText, sv("{}"), 0); }},
      {"log text", [&] { vise::log(ctx, 2, badText); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      std::lock_guard<std::mutex> lock(plugins::listMutex);
      // Reset for each row: the check wants exactly one fault, and the sum of several rows would
      // switch the plugin off.
      record->faults = 0;
    }
    // False means that the call did not return normally, which is what a fault inside it should
    // lead to.
    EXPECT_FALSE(harness::inScript(self(), row.call)) << "the call came back";
    {
      std::lock_guard<std::mutex> lock(plugins::listMutex);
      EXPECT_EQ(record->faults, 1);
    }
    // Another thread gets the host lock (the game thread could take it again
    // even if it were left held).
    HANDLE t = CreateThread(nullptr, 0, [](void* c) -> DWORD {
      uint64_t handle = 0;
      // Exit code 0 needs both the add and the remove to succeed, which also leaves no tick behind
      // for the next row.
      return vise::addTick(c, onTick, nullptr, &handle) == 0 && vise::removeTick(c, (uint32_t)handle) == 0 ? 0 : 1;
    }, ctx, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0) << "the host lock stayed held";
    // A value the thread does not return, so a failed query cannot look like success.
    DWORD code = 9;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(t);
    if (HasFailure()) return;  // a held lock would hang the next rows
  }
}

namespace {
// The attribute keeps the compiler from inlining the function or working out its result. Calls
// must go through its first bytes, because that is where the hook takes effect.
__attribute__((noipa)) int viseVictim(volatile int* p) {
  int s = 0;
  for (int i = 0; i < *p; ++i) s += i * p[1];
  return s + 7;
}
int (*viseVictimOrig)(volatile int*) = nullptr;
// Adds 100 to the original's result, so the return value alone shows whether the hook is on.
int viseDetour(volatile int* p) { return viseVictimOrig(p) + 100; }
}  // namespace

TEST_F(Vise, ARefusedHookRemovalKeepsItsHandleUntilTheHookIsOff) {
  // MinHook may have been started earlier in this process, so both outcomes are fine.
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  // Hooks are placed relative to the game's image, so the program has to be taken for it here. The
  // last line of the test undoes this, because other tests expect that there is no game image.
  ASSERT_EQ(image::findGame(), (void*)self()) << "this program is taken for the game";
  void* ctx = load()->context;
  volatile int args[2] = {3, 2};
  // For {3, 2} the sum is 0 + 2 + 4, and 7 more gives 13; with the detour it is 113.
  const int want = viseVictim(args);
  struct Case {
    const char* what;
    std::function<void()> between;
  } const cases[] = {
      {"asked again", [] {}},
      {"its hooks removed in between (the plugin switched off)", [] { hooks::removeModule(self()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vise::HookRequest req{};
    req.size = sizeof req;
    // The request takes an offset from the image base, not an address.
    req.offset = (uint64_t)((uintptr_t)&viseVictim - (uintptr_t)self());
    req.detour = (void*)&viseDetour;
    req.trampoline = (void**)&viseVictimOrig;
    uint64_t handle = 0;
    ASSERT_EQ(vise::installHook(ctx, &req, &handle), 0);
    ASSERT_EQ(viseVictim(args), want + 100);
    const size_t records = vise::hookRecordCount();
    // Makes code writes fail until the 0 below lifts it, so the host cannot restore the function's
    // bytes.
    codewrite::refuseForTests(-1);
    EXPECT_EQ(vise::removeHook(ctx, (uint32_t)handle), 7);
    codewrite::refuseForTests(0);
    EXPECT_EQ(viseVictim(args), want + 100) << "the refused removal left it on";
    // Keeping the record is what lets the plugin try again with the same handle.
    EXPECT_EQ(vise::hookRecordCount(), records) << "its record went with the detour still on";
    c.between();
    // Succeeds in both cases, even where the hook was already taken off through the module. Only
    // after that does the handle answer 6.
    EXPECT_EQ(vise::removeHook(ctx, (uint32_t)handle), 0);
    EXPECT_EQ(viseVictim(args), want);
    EXPECT_EQ(vise::hookRecordCount(), records - 1);
    EXPECT_EQ(vise::removeHook(ctx, (uint32_t)handle), 6);
  }
  image::rejectMainModule();
}
