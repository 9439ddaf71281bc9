// hookInstall / hookRemove / hooks::removeModule on the stand-in's engine
// functions linked into this program.
#include <windows.h>
#include <gtest/gtest.h>

#include <MinHook.h>
#include <cstring>
#include <functional>
#include <thread>

#include "codewrite.h"
#include "core.h"
#include "hooks.h"
#include "testgame/engine.h"
#include "testlog.h"
#include "torvalen.h"

namespace {
HMODULE const kModA = (HMODULE)0x10000000;
HMODULE const kModB = (HMODULE)0x20000000;

void* (*newobjOrig)(uint64_t, uint64_t) = nullptr;
int newobjDetours = 0;
void* newobjDetour(uint64_t type, uint64_t size) {
  ++newobjDetours;
  return newobjOrig(type, size + 1);
}

void (*unpinOrig)(void*, uint64_t) = nullptr;
int unpinDetours = 0;
void unpinDetour(void* rec, uint64_t z) {
  ++unpinDetours;
  unpinOrig(rec, z);
}

void (*pinOrig)(void*, uint64_t) = nullptr;
int pinDetours = 0;
void pinDetour(void* rec, uint64_t obj) {
  ++pinDetours;
  pinOrig(rec, obj);
}

struct Bytes {
  uint8_t b[64];
};
Bytes bytesAt(const void* p) {
  Bytes out;
  memcpy(out.b, p, sizeof out.b);
  return out;
}

class Hooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MH_STATUS st = MH_Initialize();
    ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  }
  void TearDown() override {
    hooks::removeModule(kModA);
    hooks::removeModule(kModB);
    EXPECT_EQ(hooks::count(), 0u);
  }
};
}  // namespace

TEST_F(Hooks, RefusalsLeaveTheTargetAlone) {
  void* target = (void*)&tgEngineNewobj;
  const Bytes before = bytesAt(target);
  void* tramp = nullptr;
  struct Case {
    const char* what;
    void* target;
    void* detour;
    void** tramp;
    const void* expected;
    int length;
  } cases[] = {
      {"null target", nullptr, (void*)&newobjDetour, &tramp, nullptr, 0},
      {"null detour", target, nullptr, &tramp, nullptr, 0},
      {"null trampoline", target, (void*)&newobjDetour, nullptr, nullptr, 0},
      {"length 65", target, (void*)&newobjDetour, &tramp, before.b, 65},
      {"negative length", target, (void*)&newobjDetour, &tramp, before.b, -1},
      {"null expected", target, (void*)&newobjDetour, &tramp, nullptr, 8},
  };
  const uint64_t mark = testlog::mark();
  for (const Case& c : cases) {
    EXPECT_EQ(hookInstall(kModA, c.target, c.detour, c.tramp, c.expected, c.length), 0) << c.what;
    EXPECT_EQ(memcmp(bytesAt(target).b, before.b, 64), 0) << c.what;
  }
  EXPECT_EQ(testlog::since(mark).size(), 0u) << testlog::joined(mark);  // refused without a line
}

TEST_F(Hooks, ByteCheckDecides) {
  void* target = (void*)&tgEngineNewobj;
  Bytes want = bytesAt(target);
  Bytes wrong = want;
  wrong.b[11] ^= 1;
  void* tramp = nullptr;
  const uint64_t mark = testlog::mark();
  EXPECT_EQ(hookInstall(kModA, target, (void*)&newobjDetour, &tramp, wrong.b, 16), 0);
  const std::string line = "hooks: the bytes at " + testlog::ptr(target) + " are not the ones module " +
                           testlog::ptr(kModA) + " expects: not hooked";
  EXPECT_EQ(testlog::count(mark, line), 1) << testlog::joined(mark);
  EXPECT_EQ(memcmp(bytesAt(target).b, want.b, 64), 0);

  // An unreadable target gives the same line.
  uint8_t* page = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE, PAGE_NOACCESS);
  EXPECT_EQ(hookInstall(kModB, page, (void*)&newobjDetour, &tramp, want.b, 4), 0);
  EXPECT_EQ(testlog::count(mark, "hooks: the bytes at " + testlog::ptr(page) + " are not the ones module " +
                                     testlog::ptr(kModB) + " expects: not hooked"),
            1);
  VirtualFree(page, 0, MEM_RELEASE);

  // The right bytes: hooked, the detour runs and reaches the original.
  const int id = hookInstall(kModA, target, (void*)&newobjDetour, (void**)&newobjOrig, want.b, 64);
  ASSERT_GT(id, 0);
  EXPECT_NE(memcmp(bytesAt(target).b, want.b, 16), 0);
  const int detours = newobjDetours;
  const uint64_t calls = tgEngine.newobjCalls;
  void* obj = tgEngineNewobj(0x77, 0x10);
  EXPECT_EQ(obj, (void*)&tgEngine.object[0]);
  EXPECT_EQ(newobjDetours, detours + 1);
  EXPECT_EQ(tgEngine.newobjCalls, calls + 1);
  EXPECT_EQ(tgEngine.newobjSize, 0x11u);  // through the detour

  // One plugin hook per target, whoever asks.
  void* tramp2 = nullptr;
  EXPECT_EQ(hookInstall(kModB, target, (void*)&newobjDetour, &tramp2, nullptr, 0), 0);
  EXPECT_EQ(hookInstall(kModA, target, (void*)&newobjDetour, &tramp2, nullptr, 0), 0);

  EXPECT_EQ(hookRemove(id), 1);
  EXPECT_EQ(hookRemove(id), 0);
  EXPECT_EQ(hookRemove(0), 0);
  EXPECT_EQ(memcmp(bytesAt(target).b, want.b, 64), 0);
  tgEngineNewobj(0x77, 0x10);
  EXPECT_EQ(newobjDetours, detours + 1);
  EXPECT_EQ(tgEngine.newobjSize, 0x10u);
}

TEST_F(Hooks, ModuleRemovalTakesOnlyThatModulesHooks) {
  void* tramp = nullptr;
  // Length 0 with no expected bytes installs without a check.
  const int a1 = hookInstall(kModA, (void*)&tgEngineNewobj, (void*)&newobjDetour, (void**)&newobjOrig, nullptr, 0);
  const int a2 = hookInstall(kModA, (void*)&tgEngineUnpin, (void*)&unpinDetour, (void**)&unpinOrig, nullptr, 0);
  const int b1 = hookInstall(kModB, (void*)&tgEnginePin, (void*)&pinDetour, (void**)&pinOrig, nullptr, 0);
  ASSERT_GT(a1, 0);
  EXPECT_GT(a2, a1);
  EXPECT_GT(b1, a2);
  EXPECT_EQ(hooks::count(), 3u);
  (void)tramp;

  struct Rec {
    uint32_t handle, pad;
    uint64_t object, rest[2];
  } rec{};
  const int n0 = newobjDetours, u0 = unpinDetours, p0 = pinDetours;
  tgEngineNewobj(1, 2);
  tgEnginePin(&rec, 3);
  tgEngineUnpin(&rec, 0);
  EXPECT_EQ(newobjDetours, n0 + 1);
  EXPECT_EQ(pinDetours, p0 + 1);
  EXPECT_EQ(unpinDetours, u0 + 1);

  hooks::removeModule(kModA);
  EXPECT_EQ(hooks::count(), 1u);
  tgEngineNewobj(1, 2);
  tgEnginePin(&rec, 3);
  tgEngineUnpin(&rec, 0);
  EXPECT_EQ(newobjDetours, n0 + 1);
  EXPECT_EQ(unpinDetours, u0 + 1);
  EXPECT_EQ(pinDetours, p0 + 2);
  EXPECT_EQ(hookRemove(a1), 0);

  // The target is free again; a new hook gets a new id.
  const int a3 = hookInstall(kModA, (void*)&tgEngineNewobj, (void*)&newobjDetour, (void**)&newobjOrig, nullptr, 0);
  EXPECT_GT(a3, b1);
  EXPECT_EQ(hookRemove(b1), 1);
  EXPECT_EQ(hookRemove(a3), 1);
  EXPECT_EQ(hooks::count(), 0u);
}

TEST(HookInfo, FeatureAndBuildAnswers) {
  core::adopt(GetModuleHandleW(nullptr), L"");
  EXPECT_EQ(getHookFeature("logLine"), 1);
  EXPECT_EQ(getHookFeature("memRead"), 1);
  EXPECT_EQ(getHookFeature("noSuchExport"), -1);
  EXPECT_EQ(getHookFeature(""), -1);
  EXPECT_EQ(getHookFeature(nullptr), -1);
  char buf[7];
  EXPECT_EQ(getHookBuild(buf, sizeof buf), 18);
  EXPECT_STREQ(buf, "0.13.0");
}

namespace {
// noipa: callers must not rely on what these clobber, as a detour runs instead.
__attribute__((noipa)) int victimA(volatile int* p) {
  int s = 0;
  for (int i = 0; i < *p; ++i) s += i * p[1];
  return s + 7;
}
__attribute__((noipa)) int victimB(volatile int* p) {
  int s = 1;
  for (int i = 0; i < *p; ++i) s *= p[1] + i;
  return s - 3;
}
int (*victimAOrig)(volatile int*) = nullptr;
int (*victimBOrig)(volatile int*) = nullptr;
HANDLE inside = nullptr, goOn = nullptr;
// Holds its thread inside until goOn, then calls the game's own code.
int slowDetour(volatile int* p) {
  SetEvent(inside);
  WaitForSingleObject(goOn, 10000);
  return victimAOrig(p);
}
int otherDetour(volatile int* p) { return victimBOrig(p) + 1000; }
int againDetour(volatile int* p) { return victimAOrig(p) + 2000; }
}  // namespace

TEST_F(Hooks, AThreadInsideADetourSurvivesItsModulesRemoval) {
  // The module's hooks go (switch-off or reload) while another thread is in
  // its detour; the next hook made must not take that thread's trampoline.
  volatile int args[2] = {4, 3};
  const int wantA = victimA(args), wantB = victimB(args);
  inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  goOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_GT(hookInstall(kModA, (void*)&victimA, (void*)&slowDetour, (void**)&victimAOrig, nullptr, 0), 0);
  int got = 0;
  std::thread t([&] { got = victimA(args); });
  ASSERT_EQ(WaitForSingleObject(inside, 10000), WAIT_OBJECT_0);
  hooks::removeModule(kModA);
  EXPECT_FALSE(hooks::holdsModule(kModA)) << "its hook is off";
  EXPECT_TRUE(hooks::everHooked(kModA));
  EXPECT_FALSE(hooks::everHooked((HMODULE)0x30000000));
  // The thread is in the detour's code (waiting inside a call it made): the
  // reload keeps such a module mapped.
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* fn = RtlLookupFunctionEntry((DWORD64)&slowDetour, &imageBase, nullptr);
  ASSERT_NE(fn, nullptr);
  const codewrite::Span spans[] = {{(uintptr_t)(imageBase + fn->BeginAddress), (uintptr_t)(imageBase + fn->EndAddress)},
                                   {(uintptr_t)&victimB, (uintptr_t)&victimB + 1}};
  bool in[2] = {false, true};
  codewrite::threadsIn(spans, 2, in);
  EXPECT_TRUE(in[0]) << "the thread waits inside slowDetour";
  EXPECT_FALSE(in[1]) << "no thread is in victimB";
  const int b = hookInstall(kModB, (void*)&victimB, (void*)&otherDetour, (void**)&victimBOrig, nullptr, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(victimB(args), wantB + 1000);
  SetEvent(goOn);
  t.join();
  EXPECT_EQ(got, wantA) << "the old detour's trampoline still runs the game's code";
  codewrite::threadsIn(spans, 1, in);
  EXPECT_FALSE(in[0]) << "the thread has left";
  EXPECT_EQ(victimA(args), wantA) << "not hooked any more";

  // The same target hooked again (a reloaded plugin): its new detour runs.
  const int again = hookInstall(kModB, (void*)&victimA, (void*)&againDetour, (void**)&victimAOrig, nullptr, 0);
  ASSERT_GT(again, b);
  EXPECT_EQ(victimA(args), wantA + 2000);
  EXPECT_EQ(hookRemove(again), 1);
  EXPECT_EQ(victimA(args), wantA);
  EXPECT_EQ(hookRemove(b), 1);
  EXPECT_EQ(victimB(args), wantB);
  CloseHandle(inside);
  CloseHandle(goOn);
}

namespace {
int firstCopyDetour(volatile int* p) { return victimAOrig(p) + 100; }
int nextCopyDetour(volatile int* p) { return victimAOrig(p) + 200; }
}  // namespace

namespace {
// The game's code calling the tick: what the tick finds of a module in use.
codewrite::Span g_detourSpan{};
bool g_ownAnswer = false, g_otherAnswer = true;
__attribute__((noipa)) void tickLike() {
  bool in[1] = {false};
  codewrite::threadsIn(&g_detourSpan, 1, in, true);
  g_ownAnswer = in[0];
  codewrite::threadsIn(&g_detourSpan, 1, in);
  g_otherAnswer = in[0];
}
__attribute__((noipa)) int victimCallingTheTick(volatile int* p) {
  tickLike();
  return *p + 1;
}
int (*tickVictimOrig)(volatile int*) = nullptr;
__attribute__((noipa)) int detourOnTheTicksPath(volatile int* p) { return tickVictimOrig(p) * 2; }
}  // namespace

// The thread that reloads, from inside a plugin's detour on the tick's path,
// is in that plugin's code too.
TEST_F(Hooks, TheCallingThreadCountsWhenItIsInsideADetour) {
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* fn = RtlLookupFunctionEntry((DWORD64)&detourOnTheTicksPath, &imageBase, nullptr);
  ASSERT_NE(fn, nullptr);
  g_detourSpan = {(uintptr_t)(imageBase + fn->BeginAddress), (uintptr_t)(imageBase + fn->EndAddress)};
  volatile int arg = 4;
  // Not hooked: the detour is on no stack.
  EXPECT_EQ(victimCallingTheTick(&arg), 5);
  EXPECT_FALSE(g_ownAnswer);
  ASSERT_GT(hookInstall(kModA, (void*)&victimCallingTheTick, (void*)&detourOnTheTicksPath, (void**)&tickVictimOrig,
                        nullptr, 0),
            0);
  EXPECT_EQ(victimCallingTheTick(&arg), 10);
  EXPECT_TRUE(g_ownAnswer) << "the tick was called from inside the detour";
  EXPECT_FALSE(g_otherAnswer) << "no other thread is in it";
}

TEST_F(Hooks, AReloadWhoseRemovalWasRefusedLeavesNoDetourIntoAFreedModule) {
  // Two copies of one plugin, in turn, over two reloads; at the first the
  // hold refuses the removal at every try, so the first copy's detour stays
  // on.
  HMODULE const firstCopy = (HMODULE)0x40000000, nextCopy = (HMODULE)0x50000000;
  volatile int args[2] = {3, 2};
  const int want = victimA(args);
  // A removal refused once goes through at the next try.
  ASSERT_GT(hookInstall(firstCopy, (void*)&victimA, (void*)&firstCopyDetour, (void**)&victimAOrig, nullptr, 0), 0);
  ASSERT_EQ(victimA(args), want + 100);
  uint64_t mark = testlog::mark();
  codewrite::refuseForTests(1);
  hooks::removeModule(firstCopy);
  codewrite::refuseForTests(0);
  EXPECT_EQ(testlog::since(mark).size(), 0u) << testlog::joined(mark);
  EXPECT_EQ(victimA(args), want);

  // Refused at every try: it stays on.
  ASSERT_GT(hookInstall(firstCopy, (void*)&victimA, (void*)&firstCopyDetour, (void**)&victimAOrig, nullptr, 0), 0);
  ASSERT_EQ(victimA(args), want + 100);
  mark = testlog::mark();
  codewrite::refuseForTests(-1);
  hooks::removeModule(firstCopy);
  codewrite::refuseForTests(0);
  EXPECT_EQ(testlog::since(mark).size(), 1u) << testlog::joined(mark);
  EXPECT_EQ(victimA(args), want + 100) << "the refused change left it on";
  EXPECT_TRUE(hooks::holdsModule(firstCopy)) << "its detour is live: its module stays mapped";

  const int id = hookInstall(nextCopy, (void*)&victimA, (void*)&nextCopyDetour, (void**)&victimAOrig, nullptr, 0);
  EXPECT_GT(id, 0) << "the hook left on is the next copy's now";
  EXPECT_EQ(victimA(args), want + 200);
  EXPECT_TRUE(hooks::holdsModule(nextCopy)) << "its detour is live: its module stays mapped";
  EXPECT_FALSE(hooks::holdsModule(firstCopy)) << "its hook is the next copy's now";

  hooks::removeModule(nextCopy);
  EXPECT_EQ(victimA(args), want) << "off after the next reload";
  EXPECT_FALSE(hooks::holdsModule(nextCopy)) << "its module may go";
}

TEST_F(Hooks, ARefusedRemovalKeepsItsRecordUntilALaterTryHolds) {
  // A plugin's hookRemove refused at every try: the detour is still on, so
  // the record stays, and the next change of that hook takes it off.
  volatile int args[2] = {3, 2};
  const int want = victimA(args);
  struct Case {
    const char* what;
    std::function<void(int id)> next;
    int detourAfter;  // what the detour adds once the next change went through
    int offLines;     // "is off now" lines
  } const cases[] = {
      {"its plugin asks again", [](int id) { EXPECT_EQ(hookRemove(id), 1); }, 0, 1},
      {"its plugin's reload", [](int) { hooks::removeModule(kModA); }, 0, 1},
      {"a reload after its plugin stayed stopped", [](int) { hooks::retryRefused(); }, 0, 1},
      {"another plugin hooks the target", [](int id) {
         ASSERT_GT(hookInstall(kModB, (void*)&victimA, (void*)&nextCopyDetour, (void**)&victimAOrig, nullptr, 0), 0);
         EXPECT_EQ(hookRemove(id), 0) << "taken over";
       }, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = hookInstall(kModA, (void*)&victimA, (void*)&firstCopyDetour, (void**)&victimAOrig, nullptr, 0);
    ASSERT_GT(id, 0);
    ASSERT_EQ(victimA(args), want + 100);
    const uint64_t mark = testlog::mark();
    codewrite::refuseForTests(-1);
    EXPECT_EQ(hookRemove(id), 0);
    codewrite::refuseForTests(0);
    EXPECT_EQ(victimA(args), want + 100) << "the refused change left it on";
    EXPECT_EQ(hooks::count(), 1u) << "its record was dropped with the detour still on";
    EXPECT_EQ(testlog::count(mark, "hooks: the hook on " + testlog::ptr((void*)&victimA) + " could not be removed"), 1)
        << testlog::joined(mark);
    c.next(id);
    EXPECT_EQ(testlog::count(mark, "hooks: the hook on " + testlog::ptr((void*)&victimA) +
                                       " is off now (its removal was refused before)"),
              c.offLines)
        << testlog::joined(mark);
    EXPECT_EQ(victimA(args), want + c.detourAfter);
    EXPECT_EQ(hooks::count(), c.detourAfter ? 1u : 0u);
    hooks::removeModule(kModB);
    EXPECT_EQ(victimA(args), want);
  }
}
