// What our engine does beyond the MinHook contract: shapes it relocates or
// refuses where another MinHook may differ, and trampolines near the target.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "MinHook.h"
#include "session.h"
#include "shape_check.h"
#include "threadhold.h"

// The heap as this program's operators see it: on the watched thread, a call
// while the bystander thread is suspended (by the engine's freeze) is counted.
namespace heapwatch {
std::atomic<DWORD> watched{0};
HANDLE bystander = nullptr;
std::atomic<int> calls{0}, whileHeld{0};

void note() {
  if (GetCurrentThreadId() != watched.load()) return;
  ++calls;
  const DWORD before = SuspendThread(bystander);
  if (before == (DWORD)-1) return;
  if (before > 0) ++whileHeld;
  ResumeThread(bystander);
}
}  // namespace heapwatch

void* operator new(size_t n) {
  heapwatch::note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) heapwatch::note();
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using HookEngine = MinHookTest;

int64_t plainDetour(int64_t a) { return a; }

// Threads that sleep in a loop until the test is over.
struct Sleepers {
  std::atomic<bool> stop{false};
  std::vector<HANDLE> threads;
  explicit Sleepers(int n) {
    for (int i = 0; i < n; ++i)
      if (const HANDLE t = CreateThread(nullptr, 0, run, this, 0, nullptr)) threads.push_back(t);
  }
  ~Sleepers() {
    stop = true;
    for (HANDLE t : threads) {
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
    }
  }
  static DWORD WINAPI run(void* p) {
    while (!static_cast<Sleepers*>(p)->stop.load()) Sleep(1);
    return 0;
  }
};

TEST_F(HookEngine, RelocatesVexWithRipRelativeOperand) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX";
  ASSERT_EQ(MH_Initialize(), MH_OK);
  int checked = 0;
  for (int i = 0; i < kShapes; ++i)
    if (!hookableShapes()[i].anyMinHook) {
      checkHookedShape(i);
      ++checked;
    }
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// Relocated rip-relative operands and rel32 branches only reach from a
// trampoline within 2 GB of the target; the patch is a jmp rel32.
TEST_F(HookEngine, TrampolinesSitNearTheTarget) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  for (int i = 0; i < kShapes; ++i) {
    const Shape& s = hookableShapes()[i];
    SCOPED_TRACE(s.name);
    auto target = reinterpret_cast<void*>(s.fn);
    void* original = nullptr;
    ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(detours[i]), &original), MH_OK);
    EXPECT_LT(std::llabs(static_cast<char*>(original) - static_cast<char*>(target)), 0x80000000LL);
    ASSERT_EQ(MH_EnableHook(target), MH_OK);
    EXPECT_EQ(*static_cast<uint8_t*>(target), 0xE9);
  }
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

TEST_F(HookEngine, RefusesWhatItCannotRelocate) {
  const std::pair<const char*, ShapeFn> shapes[] = {
      {"loop in the patch", shape_loop},
      {"jrcxz in the patch", shape_jrcxz},
      {"jump back into the patch", shape_back},
      {"function shorter than the jump", shape_short},
  };
  ASSERT_EQ(MH_Initialize(), MH_OK);
  for (auto& [what, fn] : shapes) {
    auto target = reinterpret_cast<void*>(fn);
    uint8_t before[8];
    std::memcpy(before, target, sizeof before);
    void* o = nullptr;
    EXPECT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_ERROR_UNSUPPORTED_FUNCTION)
        << what;
    EXPECT_EQ(MH_EnableHook(target), MH_ERROR_NOT_CREATED) << what << ": refused hook was not kept";
    EXPECT_EQ(0, std::memcmp(before, target, sizeof before)) << what;
  }
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// A thread the freeze holds may own the heap's lock (the game's main thread
// was held inside a free): the freezing thread must neither allocate nor free
// until every thread runs again, or it waits for that lock for ever.
TEST_F(HookEngine, NothingAllocatedOrFreedWhileThreadsAreHeld) {
  static std::atomic<bool> stop;
  stop = false;
  heapwatch::bystander = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        while (!stop.load()) Sleep(1);
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(heapwatch::bystander, nullptr);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  auto target = reinterpret_cast<void*>(shape_sub);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_OK);
  heapwatch::watched = GetCurrentThreadId();
  EXPECT_EQ(MH_EnableHook(target), MH_OK);
  EXPECT_EQ(MH_DisableHook(target), MH_OK);
  EXPECT_EQ(MH_QueueEnableHook(MH_ALL_HOOKS), MH_OK);
  EXPECT_EQ(MH_ApplyQueued(), MH_OK);
  EXPECT_EQ(MH_DisableHook(MH_ALL_HOOKS), MH_OK);
  heapwatch::watched = 0;
  EXPECT_GT(heapwatch::calls.load(), 0) << "the engine's own lists were not seen";
  EXPECT_EQ(heapwatch::whileHeld.load(), 0) << "heap calls while the bystander was held";
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
  stop = true;
  WaitForSingleObject(heapwatch::bystander, INFINITE);
  CloseHandle(heapwatch::bystander);
}

// Every other thread is held or none: a thread that can't be held (here:
// beyond a limit of one) refuses the change with the answer MinHook gives
// when it cannot list the threads, and the target keeps its bytes; without
// the limit the same change goes ahead.
TEST_F(HookEngine, AThreadThatCannotBeHeldRefusesTheChange) {
  const Sleepers others(2);
  ASSERT_EQ(others.threads.size(), 2u);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  auto target = reinterpret_cast<void*>(shape_sub);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_OK);
  uint8_t before[8];
  std::memcpy(before, target, sizeof before);
  threadhold::holdAtMostForTests(1);
  const ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(MH_EnableHook(target), MH_ERROR_MEMORY_ALLOC);
  EXPECT_EQ(MH_QueueEnableHook(target), MH_OK);
  EXPECT_EQ(MH_ApplyQueued(), MH_ERROR_MEMORY_ALLOC);
  const ULONGLONG took = GetTickCount64() - t0;
  threadhold::holdAtMostForTests(0);
  EXPECT_EQ(std::memcmp(before, target, sizeof before), 0);
  EXPECT_LT(took, 3000u);
  EXPECT_EQ(MH_ApplyQueued(), MH_OK);  // the queued change is still there
  EXPECT_EQ(*static_cast<uint8_t*>(target), 0xE9);
  EXPECT_EQ(MH_DisableHook(target), MH_OK);
  EXPECT_EQ(std::memcmp(before, target, sizeof before), 0);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// A thread made suspended and not started yet is held like any other (its
// place is asked through the hold's helper, which it answers), so it neither
// refuses the change nor holds it up.
TEST_F(HookEngine, AThreadMadeSuspendedIsHeldLikeAnyOther) {
  const HANDLE idle = CreateThread(
      nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(idle, nullptr);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  auto target = reinterpret_cast<void*>(shape_sub);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_OK);
  const ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(MH_EnableHook(target), MH_OK);
  EXPECT_EQ(MH_DisableHook(target), MH_OK);
  EXPECT_LT(GetTickCount64() - t0, 1000u);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
  ResumeThread(idle);
  WaitForSingleObject(idle, INFINITE);
  CloseHandle(idle);
}

// A thread stopped on a hook's relay (the slot's jump to the detour, the one
// instruction between the target's patch and the detour) when the hook goes
// off, then the hook is removed: its slot is freed and its first bytes hold
// the free list's link. The landing stands in for the caller's return address.
std::atomic<int64_t> relayLandedWith{-1};
extern "C" void relayLanded(int64_t result) {
  relayLandedWith = result;
  ExitThread(0);
}
extern "C" void relayLanding();
asm(".text\n"
    "relayLanding:\n"
    "  mov %rax, %rcx\n"
    "  and $-16, %rsp\n"
    "  sub $32, %rsp\n"
    "  call relayLanded\n"
    "  int3\n");

TEST_F(HookEngine, AThreadStoppedOnTheRelayGoesOnAtTheTarget) {
  static std::atomic<bool> running{false};
  running = false;
  const HANDLE t = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        running = true;
        for (;;) YieldProcessor();
      },
      nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  while (!running.load()) Sleep(1);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  auto* target = reinterpret_cast<uint8_t*>(shape_sub);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_OK);
  ASSERT_EQ(MH_EnableHook(target), MH_OK);
  const uintptr_t relay = reinterpret_cast<uintptr_t>(o) - 16;
  ASSERT_EQ(*reinterpret_cast<const uint16_t*>(relay), 0x25FF) << "jmp [rip+0] to the detour";

  // As if it had called the target and taken its patch's jump: on the relay,
  // its return address on top of its stack, its argument in rcx.
  ASSERT_NE(SuspendThread(t), (DWORD)-1);
  CONTEXT c;
  std::memset(&c, 0, sizeof c);
  c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  ASSERT_TRUE(GetThreadContext(t, &c));
  const uint64_t sp = ((c.Rsp - 512) & ~uint64_t{15}) - 8;
  *reinterpret_cast<uint64_t*>(sp) = reinterpret_cast<uint64_t>(&relayLanding);
  c.Rsp = sp;
  c.Rip = relay;
  c.Rcx = 37;
  ASSERT_TRUE(SetThreadContext(t, &c));

  EXPECT_EQ(MH_DisableHook(target), MH_OK);
  std::memset(&c, 0, sizeof c);
  c.ContextFlags = CONTEXT_CONTROL;
  ASSERT_TRUE(GetThreadContext(t, &c));
  EXPECT_EQ(c.Rip, reinterpret_cast<DWORD64>(target)) << "moved from the relay back to the target";
  EXPECT_EQ(MH_RemoveHook(target), MH_OK);
  if (c.Rip == reinterpret_cast<DWORD64>(target)) {
    ResumeThread(t);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(relayLandedWith.load(), 37 + 5) << "the target's own code ran";
  } else {
    TerminateThread(t, 1);  // it would run the freed slot's bytes
  }
  CloseHandle(t);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// A thread that returned 259 (the value GetExitCodeThread gives for one still
// running) while a handle to it is kept: it has ended, so it needs no hold.
TEST_F(HookEngine, AThreadThatReturnedStillActiveIsTakenForEnded) {
  const HANDLE ended = CreateThread(
      nullptr, 0, [](void*) -> DWORD { return STILL_ACTIVE; }, nullptr, 0, nullptr);
  ASSERT_NE(ended, nullptr);
  ASSERT_EQ(WaitForSingleObject(ended, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(ended, &code));
  ASSERT_EQ(code, (DWORD)STILL_ACTIVE);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  auto target = reinterpret_cast<void*>(shape_sub);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(plainDetour), &o), MH_OK);
  EXPECT_EQ(MH_EnableHook(target), MH_OK);
  EXPECT_EQ(MH_DisableHook(target), MH_OK);
  const int held = threadhold::hold();
  threadhold::release();
  EXPECT_GE(held, 0);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
  CloseHandle(ended);
}

// A try that gives up on the helper's answers lets every thread go while the
// helper is still asking: the handles it asks through stay open until it has
// answered.
TEST_F(HookEngine, AnAskGivenUpOnUsesNoClosedHandle) {
  const Sleepers others(3);
  ASSERT_EQ(others.threads.size(), 3u);
  const int closedBefore = threadhold::closedAsksForTests();
  threadhold::pauseAskForTests(300);
  const ULONGLONG t0 = GetTickCount64();
  const int held = threadhold::hold();
  threadhold::release();
  const ULONGLONG took = GetTickCount64() - t0;
  EXPECT_GE(held, 3) << "a later try holds them";
  EXPECT_GE(took, 250u) << "the pause was not waited out: no try gave up";
  EXPECT_EQ(threadhold::closedAsksForTests(), closedBefore);
}

}  // namespace
