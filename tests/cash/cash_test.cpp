// Story cash over the stand-in's cheat program: the cheat runs on the script
// thread and raises the carried cash; refusals change nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cash.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/cash.h"
#include "torvalen.h"

namespace {
// Set-up runs once for the whole suite, so the carried cash, the log and the script state pass
// from one test to the next. That is why each test compares with its own before value and counts
// log lines from a fresh mark.
struct Cash : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
};

// Runs fn in a script fiber on the game thread.
template <class F>
auto onGame(F fn) {
  // If the job doesn't run, this zero value comes back and the EXPECT_GE records the failure. The
  // job writes r by reference, so it must be over when runJob returns.
  decltype(fn()) r{};
  EXPECT_GE(fixture::runJob([&] { r = fn(); }), 0);
  return r;
}

// One buffer serves every call of hex, so a returned pointer holds its text until the next call;
// copy it into a std::string first.
char hexText[32];
const char* hex(uint64_t v) {
  snprintf(hexText, sizeof hexText, "0x%llX", (unsigned long long)v);
  return hexText;
}
}  // namespace

TEST_F(Cash, TheCheatRaisesTheCarriedCash) {
  const int64_t before = cash::carried();
  const uint64_t m = harness::mark();
  EXPECT_EQ(onGame(addStoryCash), 1);
  EXPECT_EQ(cash::carried(), before + 250000);
  EXPECT_EQ(harness::countLines(m, std::string("cash: cheat object ") + hex(cash::cheatObject())), 1);
  EXPECT_EQ(harness::countLines(m, "flow: calling 0x40FF1 in C3607FD5, 2 args"), 1);
  EXPECT_EQ(harness::countLines(m, "flow: 0x40FF1 -> ok"), 1);
  // This entry point answers with text, where empty means success. Its run adds a second 250000,
  // hence before + 500000.
  EXPECT_EQ(onGame(flow::addCash), "");
  EXPECT_EQ(cash::carried(), before + 500000);
}

TEST_F(Cash, RefusedOffTheScriptThreadWithoutSearching) {
  const int64_t before = cash::carried();
  const uint64_t m = harness::mark();
  // Starts at a value the call isn't expected to return, so the 0 checked below must come from
  // addStoryCash.
  int got = -1;
  std::string text;
  std::thread t([&] {
    got = addStoryCash();
    text = flow::addCash();
  });
  t.join();
  EXPECT_EQ(got, 0);
  EXPECT_EQ(text, "no script thread here");
  EXPECT_EQ(harness::countLines(m, "addStoryCash: refused off the script thread"), 1);
  EXPECT_EQ(harness::countLines(m, "cash: cheat object"), 0);
  EXPECT_EQ(cash::carried(), before);
}

TEST_F(Cash, NoCheatMenuObjectCallsNothing) {
  const uint64_t menu = cash::cheatObject();
  ASSERT_NE(menu, 0u);
  // The object's reference no longer names a flow object of T422 or T14017.
  uint64_t ref;
  // Kept for the restore at the end, because the next test needs the object to be found again. Use
  // EXPECT, not ASSERT, in between: a failed ASSERT would return before the restore.
  memcpy(&ref, (void*)(uintptr_t)(menu + 0x248), 8);
  const uint64_t none = 0;
  memcpy((void*)(uintptr_t)(menu + 0x248), &none, 8);
  const int64_t before = cash::carried();
  const uint64_t m = harness::mark();
  EXPECT_EQ(onGame(addStoryCash), 0);
  EXPECT_EQ(harness::countLines(m, "addStoryCash: no cheat menu object in the script heaps"), 1);
  EXPECT_EQ(harness::countLines(m, "flow: calling"), 0);
  memcpy((void*)(uintptr_t)(menu + 0x248), &ref, 8);
  EXPECT_EQ(cash::carried(), before);
}

// Last: the fault latches every later script call in this process.
TEST_F(Cash, AFaultingCashFunctionLatchesLaterRequests) {
  ASSERT_EQ(cash::configure(L"cash-mode", L"fault"), 1);
  const int64_t before = cash::carried();
  const uint64_t m = harness::mark();
  EXPECT_EQ(onGame(flow::addCash), "script function 0x40FF1 faulted 0xC0000005");
  EXPECT_EQ(harness::countLines(m, "flow: script_call faulted 0xC0000005: the script thread is suspect"), 1);
  // With the mode back at ok, the refusal below comes from the latch and not from a second fault.
  cash::configure(L"cash-mode", L"ok");
  EXPECT_EQ(onGame(addStoryCash), 0);
  EXPECT_EQ(harness::countLines(m, "addStoryCash: refused: an earlier script call faulted, the script thread is "
                                   "suspect (reload the game)"),
            1);
  EXPECT_EQ(cash::carried(), before);
}
