// Body Shape's binding and game hooks on a reserved image of the known
// build's size with the stand-in's routines placed in it: the build and
// byte checks, the stub against the assembler's, calls from other threads
// through the stub, a copy that takes published stubs over, variables that
// name something else, a thread parked in the routine, the waits of an
// unload, every thread held for a write (more than a thousand of them), and
// the hook's own code hooks and Body Shape's writes side by side.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "body/shapehooks.h"
#include <MinHook.h>

#include "hook/include/torvalen.h"
#include "body_image.h"
#include "harness.h"
#include "peds_fixture.h"
#include "testgame/bodyshape.h"
#include "weapons/gameimage.h"

extern "C" uint8_t bodyStubReferencePage[];
extern "C" void bodyStubReference();

using namespace pedstest;

namespace {
using namespace bodytest;
uintptr_t g_savedHeader = 0;

std::atomic<int> g_handled{0};
std::atomic<void*> g_lastArg{nullptr};
std::atomic<DWORD> g_handlerThread{0};
void handler(void* arg) {
  g_lastArg = arg;
  g_handlerThread = GetCurrentThreadId();
  ++g_handled;
}

void clearVariables() {
  for (int i = 0; i < bodyshape::kHookCount; ++i) SetEnvironmentVariableA(bodyshape::hookRecord(i).variable, nullptr);
}
std::string variable(int i) {
  char text[64] = {};
  GetEnvironmentVariableA(bodyshape::hookRecord(i).variable, text, sizeof text);
  return text;
}
void setHandler(uint8_t* page, void (*fn)(void*)) {
  InterlockedExchange64((volatile LONG64*)(page + bodyshape::stub::kHandler), (LONG64)(uintptr_t)fn);
}
// A call of the routine from a thread of its own, as the game's render thread makes it.
uint64_t callFromThread(int tgIndex, void* arg) {
  uint64_t result = 0;
  std::thread t([&] { result = tgbody::run(tgIndex, arg); });
  t.join();
  return result;
}

struct Hooks : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    g_savedHeader = gameimage::header();
    makeImage();
    gameimage::setImageForTests(image, nullptr);
    bodyshape::resetHooksForTests();
    clearVariables();
    g_handled = 0;
    g_lastArg = nullptr;
  }
  void TearDown() override {
    bodyshape::releaseHooks(false);
    clearVariables();
    bodyshape::resetHooksForTests();
    gameimage::setImageForTests(nullptr, (const void*)g_savedHeader);
    Fixture::TearDown();
  }
};

TEST_F(Hooks, BindChecksTheBuildAndTheRoutinesBytes) {
  struct Case {
    const char* what;
    uint32_t stamp, size;
    int32_t lfanew;
    int changed;  // a routine whose first byte differs; -1 none
    bool bound;
    const char* lock;
    const char* pose;
    const char* line;
  };
  const Case cases[] = {
      {"the known build", kStamp, kSize, 0x80, -1, true, "", "", "bodyshape: bound (image "},
      {"another SizeOfImage", kStamp, kSize + 0x1000, 0x80, -1, false, "needs game build 1.0.2.1", "", nullptr},
      {"another time stamp", kStamp + 1, kSize, 0x80, -1, false, "needs game build 1.0.2.1", "", nullptr},
      {"a header offset below 64", kStamp, kSize, 8, -1, false, "the game image can't be read", "", nullptr},
      {"a header offset past 4096", kStamp, kSize, 0x2000, -1, false, "the game image can't be read", "", nullptr},
      {"the control routine moved", kStamp, kSize, 0x80, tgbody::kSetControl, false,
       "the game's body-shape routines aren't where 1.0.2.1 has them", "",
       "bodyshape: locked: the bytes at RVA 04F95310 don't match"},
      {"a skeleton routine moved", kStamp, kSize, 0x80, tgbody::kBoneRotation, true, "",
       "the game's skeleton routines aren't where 1.0.2.1 has them",
       "bodyshape: face, fit, bounce and standing locked: the bytes at RVA 05129280 don't match"},
  };
  for (const Case& c : cases) {
    makeImage();
    header(c.stamp, c.size, c.lfanew);
    if (c.changed >= 0) routine(c.changed)[0] ^= 0xFF;
    bodyshape::resetHooksForTests();
    const int before = logCount("bodyshape: ");
    EXPECT_EQ(bodyshape::bind(), c.bound) << c.what;
    EXPECT_EQ(bodyshape::lockReason(), c.lock) << c.what;
    EXPECT_EQ(bodyshape::poseReason(), c.pose) << c.what;
    if (c.line) {
      EXPECT_EQ(logCount(c.line), 1) << c.what;
    }
    const int after = logCount("bodyshape: ");
    EXPECT_EQ(after - before, c.line ? (c.changed == tgbody::kBoneRotation ? 2 : 1) : 0) << c.what;
    // Once per load: the second call answers alike and logs nothing.
    EXPECT_EQ(bodyshape::bind(), c.bound) << c.what;
    EXPECT_EQ(logCount("bodyshape: "), after) << c.what;
  }
  EXPECT_EQ(logCount("; pose features off"), 1);
  char line[64];
  snprintf(line, sizeof line, "bodyshape: bound (image %llX)", (unsigned long long)(uintptr_t)image);
  EXPECT_GE(logCount(line), 2);
}

TEST_F(Hooks, StubIsTheAssemblersCodeAndUnwindData) {
  uint8_t page[bodyshape::stub::kRead + 8];
  uint8_t* r = routine(tgbody::kPose);
  bodyshape::buildStub(page, (uintptr_t)r, 19, "LMCPOSE1");
  const size_t n = bodyshape::stub::kCodeEnd - bodyshape::stub::kCode;
  EXPECT_EQ((uint8_t*)&bodyStubReference - bodyStubReferencePage, (ptrdiff_t)bodyshape::stub::kCode);
  EXPECT_EQ(memcmp(page + bodyshape::stub::kCode, bodyStubReferencePage + bodyshape::stub::kCode, n), 0);
  DWORD64 base = 0;
  const RUNTIME_FUNCTION* fn = RtlLookupFunctionEntry((DWORD64)(uintptr_t)&bodyStubReference, &base, nullptr);
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn->EndAddress - fn->BeginAddress, (DWORD)n);
  EXPECT_EQ(memcmp(page + bodyshape::stub::kUnwindInfo, (const uint8_t*)(base + fn->UnwindData), 10), 0);
  const uint32_t entry[3] = {88, 147, 76};
  EXPECT_EQ(memcmp(page + bodyshape::stub::kUnwindEntry, entry, 12), 0);
  // The fields: tag, routine, first bytes twice, the jump back behind them.
  EXPECT_EQ(memcmp(page, "LMCPOSE1", 8), 0);
  uint64_t at = 0, tramp = 0, back = 0;
  memcpy(&at, page + 8, 8);
  memcpy(&tramp, page + 56, 8);
  EXPECT_EQ(at, (uint64_t)(uintptr_t)r);
  EXPECT_EQ(tramp, (uint64_t)(uintptr_t)(page + 184));
  EXPECT_EQ(memcmp(page + 32, r, 19), 0);
  EXPECT_EQ(memcmp(page + 184, r, 19), 0);
  const uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(page + 184 + 19, jump, 6), 0);
  memcpy(&back, page + 184 + 25, 8);
  EXPECT_EQ(back, (uint64_t)(uintptr_t)(r + 19));
  for (size_t i : {16u, 24u, 28u, 51u, 88u + 59u})
    EXPECT_EQ(page[i], 0) << i;
}

TEST_F(Hooks, CallsFromAnotherThreadReachTheHandlerAfterTheRoutine) {
  ASSERT_TRUE(bodyshape::bind());
  for (int h = 0; h < bodyshape::kHookCount; ++h) {
    const int tg = h == 0 ? tgbody::kPose : h == 1 ? tgbody::kCopyJob : tgbody::kPoseJob;
    const size_t length = tgbody::routines()[tg].length;
    ASSERT_EQ(bodyshape::installHook(h), "") << h;
    uint8_t* page = bodyshape::hookRecord(h).stub;
    ASSERT_TRUE(page);
    EXPECT_EQ(variable(h), [&] {
      char t[40];
      snprintf(t, sizeof t, "%llx", (unsigned long long)(uintptr_t)page);
      return std::string(t);
    }());
    EXPECT_EQ(*(int32_t*)(page + bodyshape::stub::kPatched), 1);
    EXPECT_EQ(routine(tg)[0], 0xFF);
    EXPECT_EQ(routine(tg)[1], 0x25);
    EXPECT_EQ(routine(tg)[length - 1], 0x90);
    uint8_t arg[0x80] = {};
    const int64_t before = tgbody::calls(tg);
    g_handled = 0;
    setHandler(page, handler);
    EXPECT_EQ(callFromThread(tg, arg), tgbody::resultFor(tg, arg)) << h;
    EXPECT_EQ(tgbody::calls(tg), before + 1);
    EXPECT_EQ(g_handled.load(), 1);
    EXPECT_EQ(g_lastArg.load(), (void*)arg);
    EXPECT_NE(g_handlerThread.load(), GetCurrentThreadId());
    // Cleared: the routine still runs and gives its result.
    setHandler(page, nullptr);
    EXPECT_EQ(callFromThread(tg, arg + 8), tgbody::resultFor(tg, arg + 8)) << h;
    EXPECT_EQ(tgbody::calls(tg), before + 2);
    EXPECT_EQ(g_handled.load(), 1);
    EXPECT_EQ(*(int32_t*)(page + bodyshape::stub::kInFlight), 0);
  }
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  EXPECT_EQ(logCount("bodyshape: copy job hook in place at "), 1);
  EXPECT_EQ(logCount("bodyshape: pose job hook in place at "), 1);
  // Placed already: nothing is written again.
  EXPECT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  EXPECT_EQ(logCount("hook in place at "), 3);
}

TEST_F(Hooks, AReloadedCopyTakesThePublishedStubsOver) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  uint8_t* page = bodyshape::hookRecord(bodyshape::kPoseHook).stub;
  const std::string published = variable(bodyshape::kPoseHook);
  uint8_t patchBefore[19];
  memcpy(patchBefore, routine(tgbody::kPose), 19);
  setHandler(page, handler);
  bodyshape::shutdown(false);  // the old copy goes: its handler is cleared
  EXPECT_EQ(*(uint64_t*)(page + bodyshape::stub::kHandler), 0u);

  bodyshape::resetHooksForTests();  // the new copy starts
  ASSERT_TRUE(bodyshape::bind());
  // The routine's bytes are the patch now: the new copy makes no write.
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  EXPECT_EQ(bodyshape::hookRecord(bodyshape::kPoseHook).stub, page);
  EXPECT_EQ(variable(bodyshape::kPoseHook), published);
  EXPECT_EQ(memcmp(routine(tgbody::kPose), patchBefore, 19), 0);
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  setHandler(page, handler);
  uint8_t arg[0x80] = {};
  EXPECT_EQ(callFromThread(tgbody::kPose, arg), tgbody::resultFor(tgbody::kPose, arg));
  EXPECT_EQ(g_handled.load(), 1);

  // Something else rewrote the routine's start: the hook isn't there.
  routine(tgbody::kPose)[1] = 0xE9;
  EXPECT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "the game's pose routine was changed by something else");
  routine(tgbody::kPose)[1] = 0x25;
}

TEST_F(Hooks, VariablesNamingSomethingElseAreIgnored) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  const uint8_t* real = bodyshape::hookRecord(bodyshape::kPoseHook).stub;
  struct Case {
    const char* what;
    void (*spoil)(uint8_t* page);
    DWORD protect;
    bool freed;
  };
  const Case cases[] = {
      {"freed memory", [](uint8_t*) {}, PAGE_EXECUTE_READWRITE, true},
      {"another tag", [](uint8_t* p) { p[7] = '9'; }, PAGE_EXECUTE_READWRITE, false},
      {"another routine", [](uint8_t* p) { p[8] += 0x10; }, PAGE_EXECUTE_READWRITE, false},
      {"a read-only copy", [](uint8_t*) {}, PAGE_EXECUTE_READ, false},
      {"another code byte", [](uint8_t* p) { p[bodyshape::stub::kCode + 30] = 0x90; }, PAGE_EXECUTE_READWRITE, false},
      {"another trampoline", [](uint8_t* p) { p[bodyshape::stub::kTrampoline + 19 + 6] ^= 1; }, PAGE_EXECUTE_READWRITE,
       false},
      {"other unwind data", [](uint8_t* p) { p[bodyshape::stub::kUnwindInfo + 5] = 0x52; }, PAGE_EXECUTE_READWRITE,
       false},
  };
  for (const Case& c : cases) {
    auto* page = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    ASSERT_TRUE(page);
    memcpy(page, real, 4096);
    // A copy as this copy lays it out for its page.
    const uint64_t tramp = (uint64_t)(uintptr_t)(page + bodyshape::stub::kTrampoline);
    memcpy(page + bodyshape::stub::kTrampolinePtr, &tramp, 8);
    char text[40];
    snprintf(text, sizeof text, "%llx", (unsigned long long)(uintptr_t)page);
    SetEnvironmentVariableA("LUMICADE_POSE_HOOK", text);
    ASSERT_EQ(bodyshape::findPublishedStub(bodyshape::hookRecord(bodyshape::kPoseHook)), page) << "control";
    c.spoil(page);
    DWORD old = 0;
    VirtualProtect(page, 4096, c.protect, &old);
    if (c.freed) VirtualFree(page, 0, MEM_RELEASE);
    EXPECT_EQ(bodyshape::findPublishedStub(bodyshape::hookRecord(bodyshape::kPoseHook)), nullptr) << c.what;
    // A fresh copy builds a stub of its own over the game's own bytes (a
    // freed page's address may come back for it).
    makeImage();
    bodyshape::resetHooksForTests();
    ASSERT_TRUE(bodyshape::bind());
    const int placed = logCount("bodyshape: pose hook in place at ");
    EXPECT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "") << c.what;
    EXPECT_EQ(logCount("bodyshape: pose hook in place at "), placed + 1) << c.what;
    uint8_t* built = bodyshape::hookRecord(bodyshape::kPoseHook).stub;
    ASSERT_NE(built, nullptr) << c.what;
    if (!c.freed) {
      EXPECT_NE(built, page) << c.what;
    }
    EXPECT_EQ(memcmp(built + bodyshape::stub::kFirstBytes, tgbody::routines()[tgbody::kPose].bytes, 19), 0);
    if (!c.freed) VirtualFree(page, 0, MEM_RELEASE);
  }
  for (const char* text : {"", "ffff", "zz", "10"}) {
    SetEnvironmentVariableA("LUMICADE_POSE_HOOK", text);
    EXPECT_EQ(bodyshape::findPublishedStub(bodyshape::hookRecord(bodyshape::kPoseHook)), nullptr) << text;
  }
}

TEST_F(Hooks, AThreadInsideTheRoutineBlocksTheWrite) {
  ASSERT_TRUE(bodyshape::bind());
  void* parked = tgbody::park(tgbody::kPose);
  ASSERT_TRUE(parked);
  uint8_t before[19];
  memcpy(before, routine(tgbody::kPose), 19);
  EXPECT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "a game thread stayed inside the routine");
  EXPECT_EQ(memcmp(before, routine(tgbody::kPose), 19), 0);
  EXPECT_NE(variable(bodyshape::kPoseHook), "");  // the stub stays published
  uint8_t* page = bodyshape::hookRecord(bodyshape::kPoseHook).stub;
  ASSERT_TRUE(page);
  EXPECT_EQ(*(int32_t*)(page + bodyshape::stub::kPatched), 0);
  const int64_t calls = tgbody::calls(tgbody::kPose);
  tgbody::release(parked);  // runs the routine to its end
  EXPECT_EQ(tgbody::calls(tgbody::kPose), calls + 1);
  EXPECT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  EXPECT_EQ(bodyshape::hookRecord(bodyshape::kPoseHook).stub, page);
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
}

TEST_F(Hooks, AnotherModsBytesAreNeverPatched) {
  ASSERT_TRUE(bodyshape::bind());
  routine(tgbody::kCopyJob)[12] = 0xE9;
  EXPECT_EQ(bodyshape::installHook(bodyshape::kCopyHook),
            "the game's copy job routine isn't what 1.0.2.1 has (another mod may hook it)");
  EXPECT_EQ(bodyshape::hookRecord(bodyshape::kCopyHook).stub, nullptr);
  EXPECT_EQ(variable(bodyshape::kCopyHook), "");
}

TEST_F(Hooks, AnUnloadWaitsForCallsInFlightAtMost2sAndProcessEndNot) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  uint8_t* page = bodyshape::hookRecord(bodyshape::kPoseHook).stub;
  auto* count = (volatile LONG*)(page + bodyshape::stub::kInFlight);
  struct Case {
    bool processEnding;
    double least, most;
  };
  for (const Case& c : {Case{true, 0, 0.2}, Case{false, 1.9, 6.0}}) {
    setHandler(page, handler);
    InterlockedExchange(count, 1);  // a call that never leaves the handler
    const ULONGLONG t0 = GetTickCount64();
    bodyshape::shutdown(c.processEnding);
    const double took = double(GetTickCount64() - t0) / 1000.0;
    EXPECT_GE(took, c.least) << c.processEnding;
    EXPECT_LE(took, c.most) << c.processEnding;
    EXPECT_EQ(*(uint64_t*)(page + bodyshape::stub::kHandler), 0u);
    InterlockedExchange(count, 0);
  }
  // A call that leaves soon is waited for, no longer.
  setHandler(page, handler);
  InterlockedExchange(count, 1);
  std::thread leave([&] {
    Sleep(100);
    InterlockedExchange(count, 0);
  });
  const ULONGLONG t0 = GetTickCount64();
  bodyshape::shutdown(false);
  const ULONGLONG took = GetTickCount64() - t0;
  leave.join();
  EXPECT_GE(took, 80u);
  EXPECT_LT(took, 1500u);
}

TEST_F(Hooks, NoDeadlockWithAThreadThatAllocatesAsItCallsTheRoutine) {
  ASSERT_TRUE(bodyshape::bind());
  std::atomic<bool> stop{false};
  std::atomic<int64_t> runs{0};
  std::thread render([&] {
    uint8_t arg[0x80] = {};
    while (!stop) {
      std::vector<std::vector<int>> garbage(16, std::vector<int>(64, 1));
      tgbody::run(tgbody::kCopyJob, arg);
      ++runs;
    }
  });
  while (runs < 100) Sleep(1);
  std::string result = "not tried";
  for (int i = 0; i < 5 && !result.empty(); ++i) result = bodyshape::installHook(bodyshape::kCopyHook);
  EXPECT_EQ(result, "");
  uint8_t* page = bodyshape::hookRecord(bodyshape::kCopyHook).stub;
  ASSERT_TRUE(page);
  setHandler(page, handler);
  const int64_t at = runs;
  while (runs < at + 100) Sleep(1);
  stop = true;
  render.join();
  EXPECT_GT(g_handled.load(), 50);
  bodyshape::releaseHooks(true);
}

// Every other thread is held for a write, however many there are: 1100
// threads waiting on an event, and the write reports holding them all.
TEST_F(Hooks, AWriteHoldsEveryThreadOfTheProcess) {
  ASSERT_TRUE(bodyshape::bind());
  const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 1100; ++i) {
    const HANDLE t = CreateThread(
        nullptr, 65536, [](void* e) -> DWORD { return WaitForSingleObject((HANDLE)e, 60000); }, go,
        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_TRUE(t) << i;
    threads.push_back(t);
  }
  uint8_t* code = routine(tgbody::kCopyJob);
  uint8_t same[16];
  memcpy(same, code, sizeof same);
  const int held = bodyshape::writeCodeSuspended(code, same, sizeof same);
  SetEvent(go);
  for (HANDLE t : threads) {
    WaitForSingleObject(t, 10000);
    CloseHandle(t);
  }
  CloseHandle(go);
  EXPECT_GE(held, 1100);
  EXPECT_EQ(memcmp(code, same, sizeof same), 0);
}

// Threads keep being made while the patch is written and taken out again,
// each running the routine at once: a write goes ahead only when a second
// list, taken with the others held, shows no thread that is not held, so
// none runs a half-written jump: each call gives the routine's result. The
// maker works in bursts of 100 ms with 100 ms pauses, in which the threads
// it made still run, so a loaded machine still sees writes go ahead. Two
// threads (a maker and the writer) for at most 5 s.
TEST_F(Hooks, ThreadsMadeDuringTheWritesNeverRunAHalfWrittenJump) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kCopyHook), "");
  uint8_t* code = routine(tgbody::kCopyJob);
  uint8_t patch[16], original[16];
  memcpy(patch, code, sizeof patch);
  memcpy(original, tgbody::routines()[tgbody::kCopyJob].bytes, sizeof original);
  static std::atomic<int> wrong, calls, live;
  wrong = 0, calls = 0, live = 0;
  std::atomic<bool> stop{false};
  std::thread maker([&] {
    while (!stop.load()) {
      if (live.load() >= 8 || (GetTickCount64() / 100) % 2) {
        Sleep(0);
        continue;
      }
      ++live;
      const HANDLE t = CreateThread(
          nullptr, 65536,
          [](void*) -> DWORD {
            uint8_t arg[0x80] = {};
            for (int i = 0; i < 200; ++i) {
              if (tgbody::run(tgbody::kCopyJob, arg) != tgbody::resultFor(tgbody::kCopyJob, arg)) ++wrong;
              ++calls;
            }
            --live;
            return 0;
          },
          nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (t)
        CloseHandle(t);
      else
        --live;
    }
  });
  // A write that finds a thread made after it held the others is refused
  // (-4) and tried again; one may find a thread inside the bytes (-2).
  int writes = 0, refused = 0, other = 0;
  const ULONGLONG until = GetTickCount64() + 5000;
  for (int i = 0; GetTickCount64() < until && wrong.load() == 0 && writes < 200;) {
    const int r = bodyshape::writeCodeSuspended(code, i % 2 ? patch : original, sizeof patch);
    if (r >= 0) ++writes, ++i;
    refused += r == -4;
    other += r < 0 && r != -4 && r != -2;
  }
  stop = true;
  maker.join();
  while (live.load() > 0) Sleep(1);
  memcpy(code, patch, sizeof patch);  // the hook stays in place, as the fixture expects
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(writes, 0);
  EXPECT_EQ(other, 0);
  EXPECT_GT(calls.load(), 1000);
  RecordProperty("writes", writes);
  RecordProperty("refused", refused);
}

// A plugin's hookInstall and hookRemove (the hook's engine holds every thread
// for each) on one thread while Body Shape writes game code on another: one
// lock for both, so neither holds the other. Were they to hold each other the
// process would stop for good, so the two run in a copy of this program that
// is ended when it does not finish within 30 s.
int freezerDetour(int x) { return x; }
TEST_F(Hooks, TheHooksCodeHooksAndBodyShapesWritesNeverHoldEachOther) {
  if (GetEnvironmentVariableA("LUMICADE_FREEZERS_RUN", nullptr, 0) == 0) {
    DWORD code = 1;
    const bool ended = harness::runSelf(L"Hooks.TheHooksCodeHooksAndBodyShapesWritesNeverHoldEachOther",
                                        "LUMICADE_FREEZERS_RUN", "1", 30000, &code);
    EXPECT_TRUE(ended) << "the two writers held each other";
    EXPECT_EQ(code, 0u);
    return;
  }
  ASSERT_TRUE(bodyshape::bind());
  MH_Initialize();
  uint8_t* target = routine(tgbody::kPoseJob);
  uint8_t* code = routine(tgbody::kCopyJob);
  uint8_t same[16];
  memcpy(same, code, sizeof same);
  std::atomic<bool> stop{false};
  std::atomic<int> hooked{0}, written{0};
  // A short busy pause after each turn, outside the lock: the lock is not
  // fair, and each side should find the other inside its write often.
  auto pause = [] {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    do QueryPerformanceCounter(&b);
    while (b.QuadPart - a.QuadPart < f.QuadPart / 10000);
  };
  std::thread plugin([&] {
    while (!stop.load()) {
      void* trampoline = nullptr;
      const int id = hookInstall(GetModuleHandleW(nullptr), target, (void*)&freezerDetour, &trampoline, nullptr, 0);
      if (id > 0) {
        hookRemove(id);
        ++hooked;
      }
      pause();
    }
  });
  std::thread body([&] {
    while (!stop.load()) {
      if (bodyshape::writeCodeSuspended(code, same, sizeof same) >= 0) ++written;
      pause();
    }
  });
  const ULONGLONG until = GetTickCount64() + 2000;
  while (GetTickCount64() < until) Sleep(10);
  stop = true;
  plugin.join();
  body.join();
  EXPECT_GT(hooked.load(), 10);
  EXPECT_GT(written.load(), 10);
}

// A reload while a game thread is inside the pose handler for 3 s: the old
// copy's unload clears the handler and, the call still being inside, keeps a
// reference to the handler's module; the hook's FreeLibrary then leaves it
// mapped, the call returns through it, and the last call out gives the
// reference back.
TEST_F(Hooks, APoseCallHeldInsideTheHandlerAcrossAReloadDoesNotFault) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(GetModuleFileNameW(nullptr, path, MAX_PATH));
  std::wstring dll(path);
  dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"body_held_handler.dll";
  HMODULE module = LoadLibraryW(dll.c_str());
  ASSERT_TRUE(module);
  auto held = (void (*)(void*))(void*)GetProcAddress(module, "heldHandler");
  auto entered = (LONG (*)())(void*)GetProcAddress(module, "heldHandlerEntered");
  ASSERT_TRUE(held && entered);
  bodyshape::setHandler(bodyshape::kPoseHook, held);
  uint8_t arg[0x80] = {};
  uint64_t result = 0;
  std::thread game([&] { result = tgbody::run(tgbody::kPose, arg); });
  for (int i = 0; i < 500 && entered() == 0; ++i) Sleep(10);
  ASSERT_EQ(entered(), 1);
  EXPECT_EQ(bodyshape::callsInside(bodyshape::kPoseHook), 1);
  bodyshape::shutdown(false);  // the old copy's unload: waits 2 s, then leaves a reference
  EXPECT_TRUE(bodyshape::moduleHeld(bodyshape::kPoseHook));
  EXPECT_EQ(logCount("bodyshape: a game thread is still inside the pose handler; the menu stays loaded until it has "
                     "left"),
            1);
  FreeLibrary(module);  // the hook lets the old copy go
  EXPECT_EQ(GetModuleHandleW(dll.c_str()), module) << "mapped while the call is inside";
  game.join();
  EXPECT_EQ(result, tgbody::resultFor(tgbody::kPose, arg));
  EXPECT_EQ(bodyshape::callsInside(bodyshape::kPoseHook), 0);
  EXPECT_FALSE(bodyshape::moduleHeld(bodyshape::kPoseHook));
  EXPECT_EQ(GetModuleHandleW(dll.c_str()), nullptr) << "the last call out gave the reference back";
  // Calls after the unload run the routine only.
  EXPECT_EQ(callFromThread(tgbody::kPose, arg), tgbody::resultFor(tgbody::kPose, arg));
}

}  // namespace
