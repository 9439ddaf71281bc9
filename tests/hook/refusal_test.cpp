// Code changes the thread hold refuses: the start-up's tick hook is made on a
// later try, and a stand-down whose every try is refused ends in its bound
// and says the hooks stayed on. The stand-down is for good: its case is last.
#include <gtest/gtest.h>

#include <windows.h>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "harness.h"
#include "natives.h"

namespace {
int pedCalls = 0;
// The game's PLAYER_PED_ID handler.
__attribute__((noipa)) void playerPedId(NativeCallContext* c) {
  ++pedCalls;
  c->results[0] = 0x1D;
}
// Any hooked routine, for the stand-down.
__attribute__((noipa)) int64_t gameRoutine(int64_t a) { return a * 3 + 1; }
int64_t (*gameRoutineOriginal)(int64_t) = nullptr;
int64_t gameRoutineDetour(int64_t a) { return gameRoutineOriginal(a) + 100; }

bool patched(const void* code) { return *(const uint8_t*)code == 0xE9; }
bool patched() { return patched((const void*)&playerPedId); }

// A game script's call of the handler, a frame after the last.
uint64_t gameCall() {
  uint64_t args[1] = {};
  uint64_t res[4] = {};
  NativeCallContext ctx{args, res, 0, 4};
  ++harness::frame;
  playerPedId(&ctx);
  return res[0];
}
}  // namespace

TEST(Refusals, TheTickHookIsOnWhenTheFirstHoldWasRefusedAndToldWhenEveryOneWas) {
  harness::setUp();
  codewrite::start();
  ASSERT_EQ(MH_Initialize(), MH_OK);
  uint64_t m = harness::mark();
  codewrite::refuseForTests(-1);
  const ULONGLONG t0 = GetTickCount64();
  EXPECT_FALSE(core::hookTick((void*)&playerPedId, (void*)&harness::frameCount, (void*)&harness::threadId));
  const ULONGLONG took = GetTickCount64() - t0;
  codewrite::refuseForTests(0);
  EXPECT_LT(took, 4000u);
  EXPECT_FALSE(patched());
  EXPECT_EQ(natives::handler(natives::kPlayerPedId), (void*)&playerPedId);
  std::vector<std::string> lines = harness::linesSince(m);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "hooking the tick failed (a thread of the game could not be held to switch it on, tried for 2 s): "
            "Torvalen stays off");

  m = harness::mark();
  codewrite::refuseForTests(1);
  const bool on = core::hookTick((void*)&playerPedId, (void*)&harness::frameCount, (void*)&harness::threadId);
  codewrite::refuseForTests(0);
  EXPECT_TRUE(on) << (harness::linesSince(m).empty() ? "" : harness::linesSince(m)[0]);
  EXPECT_TRUE(patched());
  EXPECT_NE(natives::handler(natives::kPlayerPedId), (void*)&playerPedId)
      << "plugins reach the game's handler through the trampoline";
  ASSERT_TRUE(on);

  // The game's own calls run the tick: a script's job runs, and the game's
  // handler still answers.
  harness::startJobs(harness::addPlugin(L"refusal.asi"));
  bool ran = false;
  harness::postJob([&] { ran = true; });
  const int calls = pedCalls;
  for (int i = 0; i < 10 && !ran; ++i) EXPECT_EQ(gameCall(), 0x1Du);
  EXPECT_TRUE(ran) << "the tick did not run";
  EXPECT_GT(pedCalls, calls);
}

TEST(Refusals, AStandDownEndsInItsBoundAndSaysWhetherTheHooksWentOff) {
  codewrite::start();
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  void* const routine = (void*)&gameRoutine;
  ASSERT_EQ(MH_CreateHook(routine, (void*)&gameRoutineDetour, (void**)&gameRoutineOriginal), MH_OK);
  ASSERT_EQ(MH_EnableHook(routine), MH_OK);
  ASSERT_EQ(gameRoutine(2), 107);
  // A refused hold takes about half a second (its tries wait for the
  // threads' answers): every try refused, then only the first two.
  struct Case {
    int refusals;
    unsigned waitMs;
    bool off;
    const char* line;
  } const cases[] = {
      {-1, 500, false,
       "anti-cheat BEClient_x64.dll loaded: Torvalen stands down (offline story mode only), but its hooks stay on: "
       "a thread could not be held to take them off"},
      {2, 0, true, "anti-cheat BEClient_x64.dll loaded: Torvalen stands down (offline story mode only)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const uint64_t m = harness::mark();
    codewrite::refuseForTests(c.refusals, c.waitMs);
    const ULONGLONG t0 = GetTickCount64();
    core::standDownHooks(L"BEClient_x64.dll");
    const ULONGLONG took = GetTickCount64() - t0;
    codewrite::refuseForTests(0);
    EXPECT_TRUE(core::standingDown());
    EXPECT_LT(took, 2500u) << "the game thread waits for it";
    EXPECT_EQ(patched(routine), !c.off);
    EXPECT_EQ(gameRoutine(2), c.off ? 7 : 107);
    const std::vector<std::string> lines = harness::linesSince(m);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.line);
  }
}
