// Native calls from scripts through the real tick, fibers and guard.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "harness.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
constexpr uint64_t kEcho = 0xEC40, kContext = 0xC07E, kFault = 0xFA11, kFaultIf = 0xFA12, kUnbound = 0xDEAD,
                   kOther = 0x07E4;
const HMODULE kPlugin = (HMODULE)0x5000000;
int faultCalls = 0;

void echo(NativeCallContext* c) {
  for (uint32_t i = 0; i < c->argCount && i < 16; ++i) c->results[i] = c->args[i];
}
void context(NativeCallContext* c) {
  c->results[0] = c->argCount;
  c->results[1] = c->four;
  c->results[2] = c->args[c->argCount - 1];
}
void faulting(NativeCallContext* c) {
  ++faultCalls;
  c->results[0] = 77;
  *(volatile int*)nullptr = 1;
}
void faultIf(NativeCallContext* c) {
  ++faultCalls;
  if (c->args[0]) *(volatile int*)nullptr = 1;
  c->results[0] = 1;
}
void other(NativeCallContext* c) { c->results[0] = 0x0BE; }

// Natives of the table, by the result words their rows give, all served by
// fill: it writes args[0] words (0xF0, 0xF1, ...), then faults when args[1]
// is not 0.
constexpr uint64_t kSixWords = 0xB58652BD3DB0AEAEull,  // c6
    kOneWord = 0x40E921D099D2C9B5ull,                   // b
    kNoWords = 0x1B6C104179335083ull,                   // none
    kTwoWords = 0xC9BAE7E4AD0BA2FCull;                  // e
void fill(NativeCallContext* c) {
  for (uint64_t i = 0; i < c->args[0] && i < 16; ++i) c->results[i] = 0xF0 + i;
  if (c->args[1]) *(volatile int*)nullptr = 1;
}

uint64_t* call(uint64_t id, std::initializer_list<uint64_t> args);

// Handlers that reach plugin code calling natives of its own (a detour in
// the game's code, say).
constexpr uint64_t kNesting = 0x4E57, kGrowing = 0x6A0F, kDeep = 0xDEE9, kFresh = 0xF4E5000000000000ull;
constexpr int kFreshIds = 600;  // enough to grow the table of called natives at least once
uint64_t innerSeen[3];
void nesting(NativeCallContext* c) {
  c->results[14] = 0xAAAA;  // written before the nested call
  uint64_t* inner = call(kEcho, {0x11, 0x22, 0x33});
  for (int i = 0; i < 3; ++i) innerSeen[i] = inner[i];
  for (uint32_t i = 0; i < c->argCount && i < 8; ++i) c->results[i] = c->args[i] + 1;
  c->results[15] = c->argCount;
}
int growingCalls = 0;
void growing(NativeCallContext*) {
  if (growingCalls++ == 0)
    for (uint64_t i = 0; i < kFreshIds; ++i) call(kFresh + i, {i});
  *(volatile int*)nullptr = 1;
}
void deep(NativeCallContext* c) {
  const uint64_t n = c->args[0];
  c->results[0] = n ? call(kDeep, {n - 1})[0] + 1 : 1;
}

// Runs fn inside a registered script for one frame.
void inScript(std::function<void()> fn) {
  ASSERT_TRUE(harness::inScript(kPlugin, std::move(fn))) << "the script did not run";
}

uint64_t* call(uint64_t id, std::initializer_list<uint64_t> args) {
  nativeInit(id);
  for (uint64_t a : args) nativePush64(a);
  return nativeCall();
}

struct Invoke : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    natives::setHandler(kEcho, (void*)&echo);
    natives::setHandler(kContext, (void*)&context);
    natives::setHandler(kFault, (void*)&faulting);
    natives::setHandler(kFaultIf, (void*)&faultIf);
    natives::setHandler(kOther, (void*)&other);
    natives::setHandler(kNesting, (void*)&nesting);
    natives::setHandler(kGrowing, (void*)&growing);
    natives::setHandler(kDeep, (void*)&deep);
    for (uint64_t i = 0; i < kFreshIds; ++i) natives::setHandler(kFresh + i, (void*)&echo);
    natives::buildIndexes();  // the result words of the table's rows
    for (uint64_t id : {kSixWords, kOneWord, kNoWords, kTwoWords}) natives::setHandler(id, (void*)&fill);
  }
};
}  // namespace

TEST_F(Invoke, PushedWordsReachTheHandlerExactly) {
  inScript([] {
    uint64_t* r = call(kEcho, {0x1122334455667788ull, 0, 0x3F800000ull, ~0ull});
    EXPECT_EQ(r[0], 0x1122334455667788ull);
    EXPECT_EQ(r[1], 0u);
    EXPECT_EQ(r[2], 0x3F800000ull);
    EXPECT_EQ(r[3], ~0ull);
    EXPECT_EQ(r[4], 0u);
  });
}

TEST_F(Invoke, EachCallStartsWithZeroedResults) {
  inScript([] {
    std::initializer_list<uint64_t> sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint64_t* r = call(kEcho, sixteen);
    ASSERT_EQ(r[15], 16u);
    r = call(kOther, {});  // writes only the first word
    EXPECT_EQ(r[0], 0x0BEu);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(r[i], 0u) << "word " << i;
  });
}

// Whatever the calls before wrote, a call sees zeros in every word its
// handler did not write.
TEST_F(Invoke, ResultWordsOfEarlierCallsNeverShowThrough) {
  struct Step {
    uint64_t id;
    uint64_t writes;
    bool faults;
    bool noContext;
  };
  // Ids of their own: each logs its refusal once in the process.
  constexpr Step kUnboundStep{0xDEAF, 0, false, false}, kNoContextStep{kNoWords, 0, false, true};
  const struct {
    const char* name;
    std::vector<Step> before;
    Step last;
    uint64_t written;  // words the last call leaves
  } cases[] = {
      {"six words, then one", {{kSixWords, 6, false, false}}, {kOneWord, 1, false, false}, 1},
      {"six words, then none", {{kSixWords, 6, false, false}}, {kNoWords, 0, false, false}, 0},
      {"sixteen of a native the table lacks, then two", {{kEcho, 16, false, false}}, {kTwoWords, 2, false, false}, 2},
      {"one word's handler filling four, then none", {{kOneWord, 4, false, false}}, {kNoWords, 0, false, false}, 0},
      {"six words, a fault after writing six, then none",
       {{kSixWords, 6, false, false}, {kTwoWords, 6, true, false}},
       {kNoWords, 0, false, false},
       0},
      {"six words, then faulting after writing six", {{kSixWords, 6, false, false}}, {kTwoWords, 6, true, false}, 0},
      {"six words, then an id not in the build", {{kSixWords, 6, false, false}}, kUnboundStep, 0},
      {"six words, then a call without a script context", {{kSixWords, 6, false, false}}, kNoContextStep, 0},
      {"six words, two, then six again", {{kSixWords, 6, false, false}, {kTwoWords, 2, false, false}}, {kSixWords, 6, false, false}, 6},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    inScript([&] {
      auto run = [](const Step& s) {
        if (s.id == kEcho) return call(kEcho, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        if (s.noContext) {
          scripts::Context* mine = scripts::current();
          scripts::setCurrent(nullptr);
          uint64_t* r = call(s.id, {});
          scripts::setCurrent(mine);
          return r;
        }
        return call(s.id, {s.writes, s.faults ? 1u : 0u});
      };
      for (const Step& s : tc.before) run(s);
      const uint64_t* r = run(tc.last);
      for (uint64_t i = 0; i < 16; ++i) EXPECT_EQ(r[i], i < tc.written ? 0xF0 + i : 0) << "word " << i;
    });
  }
}

TEST_F(Invoke, FortyPushesDeliverTheFirst32) {
  inScript([] {
    nativeInit(kContext);
    for (uint64_t i = 1; i <= 40; ++i) nativePush64(i);
    uint64_t* r = nativeCall();
    EXPECT_EQ(r[0], 32u);
    EXPECT_EQ(r[1], 4u);
    EXPECT_EQ(r[2], 32u);  // the last delivered word
  });
}

TEST_F(Invoke, ResultBufferHoldsTheLatestCall) {
  inScript([] {
    uint64_t* first = call(kEcho, {5});
    uint64_t* second = call(kOther, {});
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], 0x0BEu);
    // Repeating without nativeInit calls again with the same arguments.
    call(kEcho, {9, 8});
    uint64_t* again = nativeCall();
    EXPECT_EQ(again[0], 9u);
    EXPECT_EQ(again[1], 8u);
  });
}

TEST_F(Invoke, ANestedCallLeavesTheOuterCallItsArgumentsAndResults) {
  inScript([] {
    uint64_t* r = call(kNesting, {100, 200});
    EXPECT_EQ(innerSeen[0], 0x11u);
    EXPECT_EQ(innerSeen[2], 0x33u);
    EXPECT_EQ(r[0], 101u);
    EXPECT_EQ(r[1], 201u);
    EXPECT_EQ(r[14], 0xAAAAu);
    EXPECT_EQ(r[15], 2u);
    EXPECT_EQ(natives::lastFault(), 0u);
    // Repeating without nativeInit repeats the outer call, not the nested one.
    innerSeen[0] = 0;
    r = nativeCall();
    EXPECT_EQ(r[0], 101u);
    EXPECT_EQ(r[1], 201u);
    EXPECT_EQ(innerSeen[0], 0x11u);
  });
}

TEST_F(Invoke, FaultsCountAfterANestedCallGrewTheTable) {
  uint64_t m = harness::mark();
  growingCalls = 0;
  inScript([] {
    for (int i = 0; i < 4; ++i) call(kGrowing, {});
  });
  EXPECT_EQ(growingCalls, 3);  // the fourth call is barred
  EXPECT_EQ(harness::countLines(m, "native 0x0000000000006A0F: faulted 3 calls in a row"), 1);
}

TEST_F(Invoke, NestingIsBounded) {
  uint64_t m = harness::mark();
  uint64_t got = 0;
  inScript([&] { got = call(kDeep, {20})[0]; });
  EXPECT_EQ(got, 8u);  // eight calls deep, the ninth refused with zeros
  EXPECT_EQ(harness::countLines(m, "native 0x000000000000DEE9: called from inside too many nested native calls: refused"),
            1);
}

TEST_F(Invoke, ThreeFaultsInARowBarTheNativeButNotCallUnbarred) {
  uint64_t m = harness::mark();
  faultCalls = 0;
  inScript([] {
    for (int i = 0; i < 3; ++i) {
      uint64_t* r = call(kFault, {});
      EXPECT_EQ(r[0], 0u);
      EXPECT_EQ(natives::lastFault(), 0xC0000005u);
    }
    EXPECT_EQ(faultCalls, 3);
    call(kFault, {});
    EXPECT_EQ(faultCalls, 3);  // barred: not called
    EXPECT_EQ(natives::lastFault(), 0u);
    natives::callUnbarred();
    EXPECT_EQ(faultCalls, 4);
    EXPECT_EQ(natives::lastFault(), 0xC0000005u);
    call(kFault, {});
    EXPECT_EQ(faultCalls, 4);  // still barred
  });
  EXPECT_EQ(harness::countLines(m, "native 0x000000000000FA11: faulted (0xC0000005)"), 1);
  EXPECT_EQ(harness::countLines(m, "native 0x000000000000FA11: faulted 3 calls in a row: not called again this session"),
            1);
}

TEST_F(Invoke, ASuccessResetsTheFaultCount) {
  uint64_t m = harness::mark();
  faultCalls = 0;
  inScript([] {
    call(kFaultIf, {1});
    EXPECT_EQ(call(kFaultIf, {0})[0], 1u);
    call(kFaultIf, {1});
    call(kFaultIf, {1});
    EXPECT_EQ(call(kFaultIf, {0})[0], 1u);  // not barred
  });
  EXPECT_EQ(faultCalls, 5);
  EXPECT_EQ(harness::countLines(m, "in a row"), 0);
}

TEST_F(Invoke, UnboundIdIsRefusedWithOneLine) {
  uint64_t m = harness::mark();
  inScript([] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(call(kUnbound, {1})[0], 0u);
  });
  EXPECT_EQ(harness::countLines(m, "native 0x000000000000DEAD: not in this game build"), 1);
}

TEST_F(Invoke, NoScriptContextIsRefused) {
  uint64_t m = harness::mark();
  inScript([] {
    scripts::Context* mine = scripts::current();
    scripts::setCurrent(nullptr);
    EXPECT_EQ(call(kOther, {})[0], 0u);
    EXPECT_EQ(call(kOther, {})[0], 0u);
    scripts::setCurrent(mine);
    EXPECT_EQ(call(kOther, {})[0], 0x0BEu);
  });
  EXPECT_EQ(harness::countLines(m, "native 0x00000000000007E4: called outside a script fiber: refused"), 1);
}

TEST_F(Invoke, OtherThreadsGetTheirOwnZeroedBuffer) {
  uint64_t m = harness::mark();
  inScript([] {
    uint64_t* mine = call(kEcho, {42});
    uint64_t* theirs[2] = {};
    uint64_t seen[2] = {1, 1};
    for (int i = 0; i < 2; ++i) {
      std::thread t([&, i] {
        nativeInit(kEcho);  // ignored: not the game thread
        nativePush64(7);
        theirs[i] = nativeCall();
        seen[i] = theirs[i][0];
      });
      t.join();
    }
    EXPECT_NE(theirs[0], mine);
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[1], 0u);
    EXPECT_EQ(mine[0], 42u);  // the game thread's buffer is untouched
    EXPECT_EQ(nativeCall()[0], 42u);  // and its call frame too
  });
  EXPECT_LE(harness::countLines(m, "a native was called off the script thread (a nativeWatch watcher?): refused"), 1);
  // Outside the tick this thread is off the script thread as well.
  EXPECT_EQ(call(kEcho, {3})[0], 0u);
  EXPECT_EQ(harness::countLines(0, "a native was called off the script thread"), 1);
}

// nativeInit's verdict on the thread belongs to the game thread's tick: it
// lets no other thread push or call, and ends with the tick.
TEST_F(Invoke, AnotherThreadCannotUseTheGameThreadsCall) {
  inScript([] {
    nativeInit(kContext);
    nativePush64(5);
    uint64_t* theirs = nullptr;
    uint64_t seen[3] = {1, 1, 1};
    std::thread t([&] {
      nativePush64(7);  // no nativeInit of its own
      nativePush64(8);
      theirs = nativeCall();
      for (int i = 0; i < 3; ++i) seen[i] = theirs[i];
    });
    t.join();
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[2], 0u);
    uint64_t* mine = nativeCall();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(mine[0], 1u);  // only its own push
    EXPECT_EQ(mine[2], 5u);
  });
}

TEST_F(Invoke, TheVerdictEndsWithTheTick) {
  inScript([] { EXPECT_EQ(call(kContext, {5})[2], 5u); });
  // The same thread outside the tick: refused, nothing pushed.
  nativePush64(9);
  const uint64_t* outside = nativeCall();
  EXPECT_EQ(outside[0], 0u);
  EXPECT_EQ(outside[2], 0u);
  // The next tick's repeat without nativeInit makes the call of the last one.
  inScript([] {
    uint64_t* r = nativeCall();
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(r[2], 5u);
    nativePush64(6);  // and may go on pushing to it
    EXPECT_EQ(nativeCall()[2], 6u);
  });
}

TEST_F(Invoke, RecentCallsNamePluginAndNative) {
  inScript([] { call(kOther, {}); });
  uint32_t counter = 0;
  const natives::RecentCall* ring = natives::recentCalls(&counter);
  ASSERT_GT(counter, 0u);
  const natives::RecentCall& last = ring[(counter - 1) % 16];
  EXPECT_EQ(last.id, kOther);
  EXPECT_EQ(last.module, (void*)kPlugin);
}
