// Script fibers driven by the real tick.
#include <gtest/gtest.h>

#include "harness.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
// No module is loaded at these values: they only tell one owner's scripts from another's and
// appear in the log lines checked below.
const HMODULE kPlugin = (HMODULE)0x6000000;
const HMODULE kOtherPlugin = (HMODULE)0x6100000;

int everyFrame = 0;
void waitZero() {
  for (;;) {
    ++everyFrame;
    scriptWait(0);
  }
}

int slowRuns = 0;
ULONGLONG slowRunAt[2];  // the clock as its first two runs begin
void waitLong() {
  for (;;) {
    // The array has two places, so later runs record nothing.
    if (slowRuns < 2) slowRunAt[slowRuns] = GetTickCount64();
    ++slowRuns;
    scriptWait(300);
  }
}

int returned = 0;
void returnsAtOnce() { ++returned; }

int childRuns = 0;
void child() {
  for (;;) {
    ++childRuns;
    scriptWait(0);
  }
}
// The parent's run count when it first finds that the child has run once; -1 until then.
int parentFrameOfChild = -1, parentRuns = 0;
void parent() {
  scriptRegister(kOtherPlugin, child);
  for (;;) {
    ++parentRuns;
    if (childRuns == 1 && parentFrameOfChild < 0) parentFrameOfChild = parentRuns;
    scriptWait(0);
  }
}

int faults = 0;
void faulting() {
  ++faults;
  // The first run gets through, so the fault comes when the script is resumed in the second frame.
  scriptWait(0);
  *(volatile int*)nullptr = 0;
}

struct Scripts : ::testing::Test {
  static void SetUpTestSuite() { harness::setUp(); }
  // Most scripts here loop for ever and count in globals; left registered, they would run on into
  // the next test's frames.
  void TearDown() override {
    scriptUnregister(kPlugin);
    scriptUnregister(kOtherPlugin);
    harness::runFrame();
  }
};
}  // namespace

TEST_F(Scripts, WaitZeroRunsOncePerFrame) {
  everyFrame = 0;
  scriptRegister(kPlugin, waitZero);
  EXPECT_EQ(everyFrame, 0);  // starts at the next pass
  // Forty calls in ten frames: a tick for each call would give 40.
  for (int i = 0; i < 10; ++i) harness::runFrame(1, 4);  // several calls a frame tick once
  EXPECT_EQ(everyFrame, 10);
  harness::runFrame(2);  // another script thread does not tick
  EXPECT_EQ(everyFrame, 10);
}

// A loaded machine may stretch any frame or sleep by tens of milliseconds, so
// only clock readings on either side of the frames judge the wait.
TEST_F(Scripts, LongWaitSkipsFramesUntilItsTime) {
  slowRuns = 0;
  scriptRegister(kPlugin, waitLong);
  harness::runFrame();
  ASSERT_EQ(slowRuns, 1);
  // Its wait began inside that frame: it is due 300 ms after the frame's end at the latest.
  const ULONGLONG dueBy = GetTickCount64() + 300;
  int skipped = 0;
  for (;;) {
    // Read before the frame: one begun ahead of dueBy may rightly leave the script out, even if it
    // ends later.
    const ULONGLONG begun = GetTickCount64();
    harness::runFrame();
    if (slowRuns != 1) break;
    ++skipped;
    if (begun >= dueBy) {
      ADD_FAILURE() << "a frame begun after its wait was over left it out, after " << skipped << " frame(s)";
      break;
    }
    Sleep(5);
  }
  ASSERT_EQ(slowRuns, 2);
  // Each reading is taken before that run's own wait, so a gap under 300 ms can only mean an early
  // wake.
  EXPECT_GE(slowRunAt[1] - slowRunAt[0], 300u) << "ran again before its wait was over, after " << skipped
                                               << " frame(s) left out";
}

TEST_F(Scripts, AScriptThatReturnsIsRemovedWithoutAFault) {
  uint64_t m = harness::mark();
  returned = 0;
  scriptRegister(kPlugin, returnsAtOnce);
  // Three frames, so a script started again after its return would push the count past 1.
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(harness::countLines(m, "faulted"), 0);
}

TEST_F(Scripts, RegisteredDuringAPassStartsAtTheNext) {
  childRuns = parentRuns = 0;
  parentFrameOfChild = -1;
  scriptRegister(kPlugin, parent);
  harness::runFrame();
  EXPECT_EQ(parentRuns, 1);
  EXPECT_EQ(childRuns, 0);
  harness::runFrame();
  EXPECT_EQ(childRuns, 1);
  harness::runFrame();
  // In frame 2 the parent runs before the child and still sees 0; in frame 3 it sees 1. A child
  // run ahead of its parent would give 2.
  EXPECT_EQ(parentFrameOfChild, 3);
}

TEST_F(Scripts, UnregisterStopsEveryScriptOfTheModule) {
  everyFrame = slowRuns = 0;
  scriptRegister(kPlugin, waitZero);
  scriptRegister(kPlugin, waitLong);
  harness::runFrame();
  EXPECT_EQ(everyFrame, 1);
  EXPECT_EQ(slowRuns, 1);
  scriptUnregister(kPlugin);
  // The module has no scripts left by now; a repeated call must do no harm.
  scriptUnregister(kPlugin);
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(everyFrame, 1);
  // Pending scripts go too.
  scriptRegister(kPlugin, waitZero);
  scriptUnregister(kPlugin);
  harness::runFrame();
  EXPECT_EQ(everyFrame, 1);
}

TEST_F(Scripts, NullFunctionDoesNothing) {
  uint64_t m = harness::mark();
  scriptRegister(kPlugin, nullptr);
  scriptRegisterAdditionalThread(kPlugin, nullptr);
  harness::runFrame();
  // RegistrationIsLogged expects this line for a real function, so none here means that null was
  // not registered.
  EXPECT_EQ(harness::countLines(m, "script registered"), 0);
}

TEST_F(Scripts, RegistrationIsLogged) {
  uint64_t m = harness::mark();
  // No frame runs before the check, so the call itself must write the line; TearDown removes the
  // script before its first pass.
  scriptRegisterAdditionalThread(kPlugin, waitZero);
  char text[64];
  snprintf(text, sizeof text, "script registered by module %p", (void*)kPlugin);
  EXPECT_EQ(harness::countLines(m, text), 1);
}

// The test calls it from its own thread, where there is no script to switch away from.
TEST_F(Scripts, WaitOutsideAFiberReturnsAtOnce) {
  ULONGLONG start = GetTickCount64();
  scriptWait(500);
  EXPECT_LT(GetTickCount64() - start, 100u);
}

TEST_F(Scripts, AFaultStopsOnlyThatScript) {
  uint64_t m = harness::mark();
  faults = everyFrame = 0;
  scriptRegister(kPlugin, faulting);
  scriptRegister(kOtherPlugin, waitZero);
  for (int i = 0; i < 5; ++i) harness::runFrame();
  EXPECT_EQ(faults, 1);
  // The fault falls in frame 2, so 5 shows that the other script missed neither that pass nor a
  // later one.
  EXPECT_EQ(everyFrame, 5);
  char text[96];
  snprintf(text, sizeof text, "script of module %p faulted (0xC0000005) and was stopped", (void*)kPlugin);
  EXPECT_EQ(harness::countLines(m, text), 1);
}

TEST_F(Scripts, ContextTestsInsideAndOutside) {
  // Static, so the lambda can set it without a capture and still convert to a plain function
  // pointer.
  static int seen = 0;
  EXPECT_FALSE(scripts::inScriptContext());
  scriptRegister(kPlugin, [] {
    // One bit for each test: 3 means both held, while 1 or 2 tells which one did.
    seen = scripts::inScriptContext() * 1 + scripts::inScriptFiber() * 2;
  });
  harness::runFrame();
  EXPECT_EQ(seen, 3);
  EXPECT_FALSE(scripts::inScriptFiber());
}
