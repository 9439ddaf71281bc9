// The tick on the elected thread while other game threads call the hooked
// native at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "harness.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
const HMODULE kPlugin = (HMODULE)0x6000000;

int frames = 0;
void countFrames() {
  for (;;) {
    ++frames;
    scriptWait(0);
  }
}

// Thread ids by OS thread: the test's own thread is the elected script thread
// 1; the other one is script thread 2 and stays a few ms inside the handler,
// so it holds the tick while the elected thread arrives.
thread_local int64_t scriptThread = 1;
std::atomic<bool> otherInside{false}, electedCalling{false};
std::atomic<int> holdMs{1};
// Holds the tick until the elected thread is on its way in, then holdMs
// longer (spun: a long hold stands for a thread the OS took off its core
// while it checked its turn, as on a loaded machine).
void slowThreadId(NativeCallContext* c) {
  c->results[0] = (uint64_t)scriptThread;
  if (scriptThread != 2) return;
  otherInside = true;
  for (int waited = 0; !electedCalling && waited < 2000; ++waited) Sleep(1);
  LARGE_INTEGER f, t0, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  do QueryPerformanceCounter(&t);
  while (t.QuadPart - t0.QuadPart < f.QuadPart * holdMs / 1000);
}
}  // namespace

TEST(Tick, TheElectedThreadTicksWhileAnotherThreadChecksItsTurn) {
  harness::setUp();
  core::setTickHandlers((void*)&harness::frameCount, (void*)&slowThreadId, (void*)&harness::trampoline);
  scriptRegister(kPlugin, countFrames);
  harness::runFrame();  // the script starts
  // A check of 1 ms, and one 60 ms long (the checking thread off its core).
  for (const int hold : {1, 60}) {
  SCOPED_TRACE(hold);
  holdMs = hold;
  const int before = frames, calls = harness::trampolineCalls;
  constexpr int kFrames = 20;
  for (int i = 0; i < kFrames; ++i) {
    otherInside = electedCalling = false;
    std::thread other([] {
      scriptThread = 2;
      harness::callDetour();
    });
    for (int waited = 0; !otherInside && waited < 2000; ++waited) Sleep(1);
    EXPECT_TRUE(otherInside) << "the other thread never reached the thread-id handler (frame " << i << ")";
    electedCalling = true;
    harness::callDetour();
    other.join();
    ++harness::frame;
  }
  EXPECT_EQ(frames - before, kFrames);  // not one frame lost
  EXPECT_EQ(harness::trampolineCalls - calls, 2 * kFrames);  // the game's own call goes on each time
  }
  holdMs = 1;
  scriptUnregister(kPlugin);
  harness::runFrame();
  core::setTickHandlers((void*)&harness::frameCount, (void*)&harness::threadId, (void*)&harness::trampoline);
}
