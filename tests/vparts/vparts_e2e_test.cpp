// Vehicle parts through the hook, in the stand-in game.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(Vparts, APartIsAddedListedAndRemoved) {
  e2e::Game g = e2e::makeGame("vparts", {"vparter"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 300 --fps 200");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "vehicle parts: list at +0x234 of the part component"), 1);
  EXPECT_GE(find(log, "vparter: outside a script 0"), 0);
  EXPECT_GE(find(log, "vparter: before 2 1101 1301"), 0);
  EXPECT_GE(find(log, "vparter: add 1"), 0);
  // The installed 0x1101 of the same slot stays.
  EXPECT_GE(find(log, "vparter: after add 3 1101 1301 1102"), 0);
  EXPECT_GE(find(log, "vparter: add unknown 0"), 0);
  EXPECT_GE(find(log, "vparter: remove 1"), 0);
  EXPECT_GE(find(log, "vparter: after remove 2 1101 1102"), 0);
  EXPECT_GE(find(log, "vparter: count only 2"), 0);
  EXPECT_EQ(count(log, "vehicle parts: off"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
