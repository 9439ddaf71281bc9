// Held saves in-process: fake save natives hooked through the stubs, the
// game's requests from its own threads, a clock the test moves. The cases
// run in order: the first one finds nothing set up yet.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "fakegame.h"
#include "harness.h"
#include "nativehooks.h"
#include "torvalen.h"

namespace {
const HMODULE kPlugin = (HMODULE)0x5300000;

struct Request {
  int64_t op;  // -1: the autosave
  uint32_t count, four;
};
std::vector<Request> reached;  // what reached the game's handlers
bool accept = true;

void saveImpl(NativeCallContext* c) {
  reached.push_back({c->argCount ? (int64_t)c->args[0] : -2, c->argCount, c->four});
  c->results[0] = accept ? 1 : 0;
}
void autosaveImpl(NativeCallContext* c) {
  reached.push_back({-1, c->argCount, c->four});
  c->results[0] = 1;
}
void otherImpl(NativeCallContext* c) { c->results[0] = 0; }
void watcher(uint64_t, const uint64_t*, int32_t, uint64_t*) {}

uint64_t clockMs = 1000000;
uint64_t testClock() { return clockMs; }

NativeHandler saveHandler, autosaveHandler;

void inScript(std::function<void()> fn) {
  ASSERT_TRUE(harness::inScript(kPlugin, std::move(fn))) << "the script did not run";
}
int32_t hold(uint32_t ms) {
  int32_t r = -7;
  inScript([&] { r = holdGameSaves(ms); });
  return r;
}

// A game script's request on a thread of its own; returns result word 0.
uint64_t gameSave(int64_t op) {
  uint64_t r[4] = {9, 9, 9, 9};
  std::thread t([&] {
    uint64_t a[1] = {(uint64_t)op};
    if (op == -1)
      fakegame::gameCall(autosaveHandler, nullptr, 0, r);
    else if (op == -2)
      fakegame::gameCall(saveHandler, nullptr, 0, r);
    else
      fakegame::gameCall(saveHandler, a, 1, r);
  });
  t.join();
  return r[0];
}

bool same(const std::vector<Request>& got, const std::vector<Request>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i].op != want[i].op || got[i].count != want[i].count || got[i].four != want[i].four) return false;
  return true;
}
std::string show(const std::vector<Request>& rs) {
  std::string s;
  for (const Request& r : rs)
    s += "{" + std::to_string(r.op) + "," + std::to_string(r.count) + "," + std::to_string(r.four) + "} ";
  return s;
}

struct Saves : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    MH_Initialize();
    saves::setClock(testClock);
    saveHandler = fakegame::make(saveImpl, saves::kSaveNative);
    autosaveHandler = fakegame::make(autosaveImpl, saves::kAutosaveNative);
    fakegame::make(otherImpl, 0x5A0E);
  }
  void SetUp() override {
    reached.clear();
    accept = true;
  }
};
}  // namespace

TEST_F(Saves, ZeroBeforeAnyHoldHooksNothingAndOffTheTickIsRefused) {
  EXPECT_EQ(hold(0), 0);
  EXPECT_EQ(nativehooks::stubsMade(), 0u);
  EXPECT_EQ(holdGameSaves(500), -1);  // not in the tick
  EXPECT_EQ(nativehooks::stubsMade(), 0u);
  EXPECT_EQ(gameSave(0), 1u);
  EXPECT_TRUE(same(reached, {{0, 1, 0}}));
  EXPECT_EQ(autosaveRunning(), -1);  // no engine patterns in this process
}

TEST_F(Saves, HeldRequestsWaitAndReachTheGameOnceEachWhenTheHoldEnds) {
  // The hold is set up through refusals: the save native's stub was left on
  // with a disable queued (a reload's drop of a watcher of it, refused at
  // every try), and the set-up's first hold is refused.
  inScript([] { ASSERT_EQ(nativeWatch(saves::kSaveNative, watcher), 1); });
  codewrite::refuseForTests(-1);
  nativehooks::dropWatchers();
  codewrite::refuseForTests(0);
  uint64_t m = harness::mark();
  codewrite::refuseForTests(1);
  EXPECT_EQ(hold(60000), 0);
  codewrite::refuseForTests(0);
  EXPECT_EQ(harness::countLines(m, "saves: the game's save requests can be held now"), 1);
  EXPECT_EQ(harness::countLines(m, "could not be hooked"), 0) << "one refused try switched holding off";
  EXPECT_EQ(nativehooks::stubsMade(), 2u);
  // The next apply, here a trace's start, leaves both hooks on.
  EXPECT_EQ(nativehooks::traceStart("0x5A0E"), "tracing 1 natives (+1) into TorvTrace.log");
  // Held, each answered "queued"; operation 2 and a call without its
  // argument are not held.
  EXPECT_EQ(gameSave(0), 1u);
  EXPECT_EQ(gameSave(0), 1u);
  EXPECT_EQ(gameSave(1), 1u);
  EXPECT_EQ(gameSave(-1), 1u);
  EXPECT_EQ(gameSave(2), 1u);
  gameSave(-2);
  EXPECT_TRUE(same(reached, {{2, 1, 0}, {-2, 0, 0}})) << show(reached);
  EXPECT_EQ(saves::heldBits(), 0x7u);
  // A plugin's own request goes to the game at once.
  reached.clear();
  inScript([] {
    nativeInit(saves::kSaveNative);
    nativePush64(0);
    EXPECT_EQ(nativeCall()[0], 1u);
  });
  EXPECT_TRUE(same(reached, {{0, 1, 4}})) << show(reached);
  // Renewing keeps them; the frames of the hold hand nothing over.
  reached.clear();
  EXPECT_EQ(hold(1500), 7);
  harness::runFrame();
  EXPECT_TRUE(reached.empty());

  EXPECT_EQ(hold(0), 7);  // ended: its frames hand them over at once
  EXPECT_TRUE(same(reached, {{0, 1, 1}, {1, 1, 1}, {-1, 0, 1}})) << show(reached);
  EXPECT_EQ(saves::heldBits(), 0u);
  EXPECT_EQ(harness::countLines(m, "saves: the save the game asked for (op 0) is queued"), 1);
  EXPECT_EQ(harness::countLines(m, "saves: the save the game asked for (op 1) is queued"), 1);
  EXPECT_EQ(harness::countLines(m, "saves: the autosave the game asked for is queued"), 1);
  // No hold: straight to the game.
  reached.clear();
  EXPECT_EQ(gameSave(1), 1u);
  EXPECT_TRUE(same(reached, {{1, 1, 0}}));
  EXPECT_EQ(hold(0), 0);
  nativehooks::traceStop();
}

TEST_F(Saves, TheHoldEndsByItselfAtItsTime) {
  EXPECT_EQ(hold(2000), 0);
  EXPECT_EQ(gameSave(1), 1u);
  clockMs += 1999;
  harness::runFrame();
  EXPECT_TRUE(reached.empty());
  clockMs += 1;
  // From the end on requests are not held, and the waiting one goes.
  EXPECT_EQ(gameSave(0), 1u);
  harness::runFrame();
  EXPECT_TRUE(same(reached, {{0, 1, 0}, {1, 1, 1}})) << show(reached);
}

TEST_F(Saves, RefusedRequestsAreTriedEveryFrameForTenSecondsThenDropped) {
  uint64_t m = harness::mark();
  accept = false;
  // Waiting through a hold longer than 10 s is not refusal.
  EXPECT_EQ(hold(30000), 0);
  EXPECT_EQ(gameSave(0), 1u);
  clockMs += 20000;
  harness::runFrame();
  EXPECT_TRUE(reached.empty());
  EXPECT_EQ(saves::heldBits(), 1u);
  clockMs += 10000;  // the hold's end
  harness::runFrame();
  EXPECT_EQ(reached.size(), 1u);
  clockMs += 9999;
  harness::runFrame();
  EXPECT_EQ(reached.size(), 2u);
  EXPECT_EQ(saves::heldBits(), 1u);
  EXPECT_EQ(harness::countLines(m, "dropped"), 0);
  clockMs += 1;
  harness::runFrame();
  EXPECT_EQ(reached.size(), 3u);
  EXPECT_EQ(saves::heldBits(), 0u);
  EXPECT_EQ(harness::countLines(m, "saves: the game refused the held saves (bits 1) for 10 s: dropped"), 1);
  // A new hold starts the count again.
  reached.clear();
  EXPECT_EQ(hold(100), 0);
  EXPECT_EQ(gameSave(1), 1u);
  clockMs += 100;
  harness::runFrame();
  clockMs += 9000;
  accept = true;
  harness::runFrame();
  EXPECT_EQ(reached.size(), 2u);
  EXPECT_EQ(saves::heldBits(), 0u);
  EXPECT_EQ(harness::countLines(m, "(op 1) is queued"), 1);
}

TEST_F(Saves, DroppedRequestsNeverReachTheGame) {
  uint64_t m = harness::mark();
  EXPECT_EQ(hold(5000), 0);
  gameSave(0);
  gameSave(-1);
  EXPECT_EQ(saves::heldBits(), 0x5u);
  dropHeldSaves(0x2);  // not held: nothing to say
  EXPECT_EQ(harness::countLines(m, "saves: held saves dropped"), 0);
  std::thread([] { dropHeldSaves(0x6); }).join();  // any thread
  EXPECT_EQ(harness::countLines(m, "saves: held saves dropped (bits 4)"), 1);
  EXPECT_EQ(hold(0), 1);
  EXPECT_TRUE(same(reached, {{0, 1, 1}})) << show(reached);
  EXPECT_EQ(saves::heldBits(), 0u);
}

// A set-up whose every hold is refused through its bound holds nothing then,
// and is tried again at the next hold: the saves asked for after it wait.
TEST_F(Saves, ASetUpRefusedThroughItsBoundIsTriedAgainAtTheNextHold) {
  saves::resetSetUpForTests();
  uint64_t m = harness::mark();
  codewrite::refuseForTests(-1);
  EXPECT_EQ(hold(5000), -1);
  EXPECT_EQ(hold(5000), -1) << "refused again: one try";
  codewrite::refuseForTests(0);
  EXPECT_EQ(harness::countLines(m, "could not be hooked (" + std::to_string((int)MH_ERROR_MEMORY_ALLOC) + ")"), 2)
      << "told once for each native";
  EXPECT_EQ(gameSave(0), 1u);
  EXPECT_TRUE(same(reached, {{0, 1, 0}})) << "nothing held yet";
  reached.clear();
  EXPECT_EQ(hold(5000), 0);
  EXPECT_EQ(harness::countLines(m, "saves: the game's save requests can be held now"), 1);
  EXPECT_EQ(harness::countLines(m, "could not be hooked"), 2);
  EXPECT_EQ(gameSave(0), 1u);
  EXPECT_EQ(gameSave(-1), 1u);
  EXPECT_TRUE(reached.empty()) << show(reached);
  EXPECT_EQ(saves::heldBits(), 0x5u);
  EXPECT_EQ(hold(0), 5);
  EXPECT_TRUE(same(reached, {{0, 1, 1}, {-1, 0, 1}})) << show(reached);
}
