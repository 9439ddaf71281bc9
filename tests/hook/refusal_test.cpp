// Code changes the thread hold refuses: the start-up's tick hook is made on a
// later try, a reload whose every hold is refused waits for one bound in all,
// and a stand-down whose every try is refused ends in its bound and says the
// hooks stayed on. The stand-down is for good: its case is last.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "fakegame.h"
#include "harness.h"
#include "hooks.h"
#include "natives.h"
#include "plugins.h"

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

namespace {
void answers(NativeCallContext* c) { c->results[0] = 1; }

// The plugin with many hooks, by its exports.
struct Many {
  HMODULE module = nullptr;
  int (*loads)() = nullptr;
  int (*installed)() = nullptr;
  int (*watched)() = nullptr;
  int (*routines)() = nullptr;
  int (*call)(int, int) = nullptr;
  void bind() {
    module = GetModuleHandleW((harness::folder() + L"\\manyhooks.asi").c_str());
    ASSERT_NE(module, nullptr);
    loads = (int (*)())(void*)GetProcAddress(module, "manyLoads");
    installed = (int (*)())(void*)GetProcAddress(module, "manyInstalled");
    watched = (int (*)())(void*)GetProcAddress(module, "manyWatched");
    routines = (int (*)())(void*)GetProcAddress(module, "manyRoutines");
    call = (int (*)(int, int))(void*)GetProcAddress(module, "manyCall");
    ASSERT_TRUE(loads && installed && watched && routines && call);
  }
  // How many of its routines run through their detours.
  int detoured() const {
    int n = 0;
    for (int i = 0; i < routines(); ++i) n += call(i, 1) > 1000;
    return n;
  }
};

void reloadNow() {
  plugins::requestReload();
  harness::runFrame();  // the scripts' pass, then the reload
}
}  // namespace

TEST(Refusals, AReloadWhoseEveryHoldIsRefusedWaitsForOneBoundInAll) {
  // Twelve hooks and two watches removed, then made again by the next copy:
  // each change that the hold refuses is tried again only while the reload's
  // one bound lasts; after that it gets one try, and a refused removal is
  // kept for the next reload.
  harness::clearPlugins();
  harness::runFrame();  // past the frame the last case's game call ticked in
  fakegame::make(answers, 0xB001);
  fakegame::make(answers, 0xB002);
  ASSERT_TRUE(
      CopyFileW(harness::builtPath(MANYHOOKS_DLL).c_str(), (harness::folder() + L"\\manyhooks.asi").c_str(), FALSE));
  const uint64_t first = harness::mark();
  plugins::loadAll();
  Many many;
  many.bind();
  reloadNow();  // in the tick, where its watches are taken
  many.bind();  // its hooks were off: freed and loaded again
  ASSERT_EQ(many.loads(), 1) << ::testing::PrintToString(harness::linesSince(first));
  ASSERT_EQ(many.installed(), 12);
  ASSERT_EQ(many.watched(), 2);
  ASSERT_EQ(many.detoured(), 12);

  // A refused hold takes a while of its own: here 20 ms a try.
  const uint64_t m = harness::mark();
  codewrite::refuseForTests(-1, 20);
  const ULONGLONG t0 = GetTickCount64();
  reloadNow();
  const ULONGLONG took = GetTickCount64() - t0;
  codewrite::refuseForTests(0);
  ASSERT_EQ(many.loads(), 2) << "its hooks stayed on: the module stays, started again";
  // Refused changes: the removals, the watchers' apply, the installs and the
  // watches. Each was tried again for up to a second before (26 s in all); now
  // one bound, then a try of 20 ms each, and a wide margin for a slow machine.
  constexpr unsigned kChanges = 12 + 1 + 12 + 2;
  EXPECT_LT(took, codewrite::kPassMs + kChanges * 20 + 5000u) << "the game thread waited " << took << " ms";
  EXPECT_EQ(many.installed(), 0) << "every hold was refused";
  EXPECT_EQ(many.watched(), 0);
  EXPECT_EQ(many.detoured(), 12) << "the refused removals left the detours on";
  EXPECT_EQ(harness::countLines(m, "could not be removed"), 12);
  EXPECT_EQ(harness::countLines(m, "its later hook changes get one try each"), 1)
      << ::testing::PrintToString(harness::linesSince(m));

  // The next reload takes them off and the next copy's hooks go on.
  reloadNow();
  many.bind();
  EXPECT_EQ(many.loads(), 1);
  EXPECT_EQ(many.installed(), 12);
  EXPECT_EQ(many.watched(), 2);
  EXPECT_EQ(many.detoured(), 12);
  EXPECT_EQ(hooks::count(), 12u) << "the kept removals are gone";

  hooks::removeModule(many.module);
  EXPECT_EQ(many.detoured(), 0);
  harness::clearPlugins();
}

namespace {
int g_refusals = 0;
MH_STATUS refusedAFewTimes(void*) { return g_refusals-- > 0 ? MH_ERROR_MEMORY_ALLOC : MH_OK; }
MH_STATUS alwaysRefused(void*) { return MH_ERROR_MEMORY_ALLOC; }
unsigned g_innerSerial = 0;
// A pass whose budget is spent, left by a hardware fault.
__attribute__((noipa)) void faultInsideAPass(void*) {
  codewrite::Pass pass("a pass a fault leaves");
  g_innerSerial = codewrite::passSerial();
  codewrite::retried(alwaysRefused, nullptr, codewrite::kRetryMs);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}
}  // namespace

// A fault that unwinds through a pass ends it: the next pass is a pass of its
// own with its whole budget; a pass made outside the guarded call stays.
TEST(Refusals, APassEndsWhenAFaultUnwindsThroughIt) {
  {
    codewrite::Pass outer("an outer pass");
    const unsigned serial = codewrite::passSerial();
    ASSERT_NE(serial, 0u);
    EXPECT_NE(core::callGuarded(faultInsideAPass, nullptr), 0u);
    EXPECT_EQ(g_innerSerial, serial) << "inside the outer pass";
    EXPECT_EQ(codewrite::passSerial(), serial) << "the outer pass goes on";
  }
  EXPECT_EQ(codewrite::passSerial(), 0u);
  EXPECT_NE(core::callGuarded(faultInsideAPass, nullptr), 0u);
  const unsigned dead = g_innerSerial;
  ASSERT_NE(dead, 0u);
  EXPECT_EQ(codewrite::passSerial(), 0u) << "no pass is left set after the fault";
  codewrite::Pass next("the next pass");
  EXPECT_GT(codewrite::passSerial(), dead) << "a pass of its own";
  g_refusals = 3;
  EXPECT_EQ(codewrite::retried(refusedAFewTimes, nullptr, codewrite::kRetryMs), MH_OK) << "its budget holds";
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
