/*
 * Feeds plugins::endFrame made-up frame times and clock values, so the warning and the peak's hold
 * are checked without real waiting.
 */
#include <gtest/gtest.h>

#include "plugtime.h"

TEST(PluginTime, SixMsEveryFrameIsWarnedOnceAtTheFifty3rdFrame) {
  plugins::Times t;
  int warnedAt = 0, warnings = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    // Set again each time because endFrame zeroes it.
    t.frame = 6.0;
    if (plugins::endFrame(t, 1000 + frame * 16)) {
      ++warnings;
      if (!warnedAt) warnedAt = frame;
    }
  }
  EXPECT_EQ(warnedAt, 53);
  EXPECT_EQ(warnings, 1);
  EXPECT_NEAR(t.average, 6.0, 0.01);
}

TEST(PluginTime, PeakHoldsForTwoSecondsThenFalls) {
  plugins::Times t;
  uint64_t now = 10000;
  t.frame = 40;
  plugins::endFrame(t, now);
  EXPECT_EQ(t.peak, 40);
  // 125 steps of 16 ms end exactly at 2000, where the peak must still hold.
  for (uint64_t ms = 16; ms <= 2000; ms += 16) {
    t.frame = 1;
    plugins::endFrame(t, now + ms);
    ASSERT_EQ(t.peak, 40) << ms;
  }
  t.frame = 1.5;
  plugins::endFrame(t, now + 2001);
  EXPECT_EQ(t.peak, 1.5);
  EXPECT_EQ(t.frame, 0);
}
