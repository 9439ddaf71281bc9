// Training levels over the stand-in's script heap: the writes and their
// consequences, the locks, the search's ambiguity and back-off, the
// compare-then-write and training.ini.
#include <gtest/gtest.h>

#include "core/folders.h"
#include "player/profile_game.h"
#include "player/training.h"
#include "profile_fixture.h"
#include "testgame/profile.h"
#include "core/notices.h"
#include "ui/nav.h"

using namespace profilefx;
using trainingMenu::Triple;

namespace {
// Drives the training menu against a fake script heap and checks the heap bytes, character
// attributes, notices and training.ini text that result. Most tests first locate the blocks, since
// reads and writes work only on blocks a scan has found, then call the menu inside onGame and
// inspect the fake game directly. Slot 0 is Jason and slot 1 is Lucia; stats 0, 1 and 2 are
// strength, cardio and focus. Levels are stored one lower than the slider shows them.
struct Training : Fixture {};

// A whole scan: both characters wanted, until the search reaches the heap end.
int locateAll(double now) {
  // Bit 0 stands for Jason's block and bit 1 for Lucia's, so 3 means both were found, 2 only
  // Lucia's and 1 only Jason's.
  int bits = 0;
  onGame([&] {
    for (int i = 0; i < 200; ++i) {
      bits = trainingMenu::locate(now, 3);
      // A scan may take several calls at the same time; nextScan moves past now only when the scan
      // has ended, so until then the bits may be incomplete. The 200 calls bound the loop if that
      // never happens.
      if (trainingMenu::nextScan() > now) break;
    }
  });
  return bits;
}

std::wstring iniPath() { return util::dataFolder() + L"training.ini"; }

TEST_F(Training, LevelWritesSetTierMuscleAndRewards) {
  struct Case {
    const char* name;
    int slot, stat, slider;
    int level, tier, muscle, maxHealth, maxStamina;
  };
  // Start: every level 1 (shown 2), tier 4, muscle 60, max health 200,
  // max stamina 150.
  const Case cases[] = {
      {"Lucia strength 5: level 4, tier capped at 16, muscle 100", 1, 0, 5, 4, 16, 100, 220, 150},
      {"Jason strength 4: level 3, muscle 100 not 90", 0, 0, 4, 3, 12, 100, 220, 150},
      {"Jason cardio 4: max stamina +20, body untouched", 0, 1, 4, 3, 4, 60, 200, 170},
      {"Lucia focus 4: neither max health nor stamina", 1, 2, 4, 3, 4, 60, 200, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects values counted from the same start, so the state is set up again and the
    // blocks must be located again.
    SetUp();
    ASSERT_EQ(locateAll(1000.0), 3);
    // The slider is 1-based: 5 here becomes a stored level of 4.
    trainingMenu::lock(c.slot, c.stat).levelShown = c.slider;
    onGame([&] { trainingMenu::levelChanged(c.slot, c.stat); });
    Triple t;
    onGame([&] { ASSERT_TRUE(trainingMenu::readStat(c.slot, c.stat, &t)); });
    EXPECT_EQ(t.level, c.level);
    // A level change starts the new level with no progress, so points and workouts go to 0.
    EXPECT_EQ(t.points, 0);
    EXPECT_EQ(t.workouts, 0);
    EXPECT_EQ(tgprofile::block(c.slot)->tier, c.tier);
    EXPECT_EQ(tgprofile::attributeOf(c.slot, 29), c.muscle);
    EXPECT_EQ(tgprofile::attributeOf(c.slot, 30), c.maxHealth);
    EXPECT_EQ(tgprofile::attributeOf(c.slot, 31), c.maxStamina);
    EXPECT_EQ(tgprofile::statOf(c.slot, c.stat), c.level) << "the stat system follows the level";
    EXPECT_FALSE(hasNotice("Training data is not ready."));
  }
}

TEST_F(Training, SliderBackOnTheCurrentLevelKeepsProgress) {
  ASSERT_EQ(locateAll(1000.0), 3);
  trainingMenu::lock(0, 1).levelShown = 2;  // the current level, shown 1-based
  onGame([] { trainingMenu::levelChanged(0, 1); });
  // Writing a level would have zeroed points and workouts, so the surviving 10 and 1 show that an
  // unchanged level writes nothing.
  EXPECT_EQ(tgprofile::block(0)->cardio[1], 10);
  EXPECT_EQ(tgprofile::block(0)->cardio[2], 1);
}

TEST_F(Training, StrengthThreeToOneLowersMaxHealthByTwenty) {
  tgprofile::block(0)->strength[0] = 3;
  // Tier goes with strength at four per level here, so level 3 is paired with 12, and the write of
  // level 1 brings it back to 4.
  tgprofile::block(0)->tier = 12;
  ASSERT_EQ(locateAll(1000.0), 3);
  bool ok = false;
  onGame([&] { ok = trainingMenu::writeStat(0, 0, {1, 0, 0}); });
  EXPECT_TRUE(ok);
  // Max health was left at its starting 200, so the drop of 20 gives 180.
  EXPECT_EQ(tgprofile::attributeOf(0, 30), 180);
  EXPECT_EQ(tgprofile::block(0)->tier, 4);
  EXPECT_EQ(tgprofile::attributeOf(0, 29), 60);
}

TEST_F(Training, LockUndoesDriftWithinATick) {
  ASSERT_EQ(locateAll(1000.0), 3);
  onGame([] { trainingMenu::load(); });
  trainingMenu::lock(1, 1).locked = true;
  // Locking takes the current values as the ones to hold: level 1, points 10, workouts 1. The tick
  // must later restore that 10 over the 77.
  onGame([] { trainingMenu::lockChanged(1, 1); });
  tgprofile::block(1)->cardio[1] = 77;  // the game moves the points
  onGame([] { trainingMenu::tick(2000.0); });
  EXPECT_EQ(tgprofile::block(1)->cardio[1], 10);
  EXPECT_EQ(tgprofile::block(1)->cardio[0], 1);
}

TEST_F(Training, TwoBlocksOfOneCharacterLeaveItNotAvailable) {
  tgprofile::addSecondBlock(0);
  EXPECT_EQ(locateAll(1000.0), 2) << "Jason has two blocks: neither is used";
  Triple t;
  // Starts true so that the false checked below can only come from readStat; the ok flags in other
  // tests start at the opposite value for the same reason.
  bool read = true;
  onGame([&] { read = trainingMenu::readStat(0, 0, &t); });
  EXPECT_FALSE(read);
  tgprofile::dropSecondBlock();
  EXPECT_EQ(locateAll(1000.0 + 3.0), 3) << "a later scan finding one block uses it";
}

TEST_F(Training, BlockOutOfRangeBacksOffTheScan) {
  // An out-of-range tier makes the block fail the search's check, so only Jason's bit is set.
  tgprofile::block(1)->tier = 20;  // Lucia's tier stops at 19
  // Retry counts 1 to 5 and then 5 again.
  const double waits[] = {2, 4, 8, 16, 30, 30};
  double now = 1000.0;
  for (double w : waits) {
    SCOPED_TRACE(w);
    EXPECT_EQ(locateAll(now), 1);
    EXPECT_DOUBLE_EQ(trainingMenu::nextScan() - now, w);
    // Moves to exactly the time the next scan is due: 1000, 1002, 1006, 1014, 1030, 1060, then
    // 1090. The wait doubles from 2 and is held at 30 where doubling would give 32.
    now = trainingMenu::nextScan();
  }
  // Count 0 once everything wanted is found.
  tgprofile::block(1)->tier = 4;
  EXPECT_EQ(locateAll(now), 3);
  // Success resets the back-off: the wait falls from 30 to 2 at once.
  EXPECT_DOUBLE_EQ(trainingMenu::nextScan() - now, 2);
}

TEST_F(Training, WritesRefusedWhenTheBlockOrHeapChanged) {
  ASSERT_EQ(locateAll(1000.0), 3);
  // Compare-then-write: other bytes than expected leave the memory alone.
  int32_t* points = &tgprofile::block(0)->cardio[1];
  const int32_t expected = 11, desired = 99;
  // The memory holds 10 and the caller expects 11, so the write is refused; with the right
  // expectation below, the same write goes through.
  EXPECT_FALSE(profilegame::compareThenWrite((uintptr_t)points, &expected, &desired, 4));
  EXPECT_EQ(*points, 10);
  const int32_t right = 10;
  EXPECT_TRUE(profilegame::compareThenWrite((uintptr_t)points, &right, &desired, 4));
  EXPECT_EQ(*points, 99);
  // Another save: new heap bounds; the kept entry is no longer used.
  tgprofile::moveHeap();
  bool ok = true;
  onGame([&] { ok = trainingMenu::writeStat(0, 1, {2, 0, 0}); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(tgprofile::block(0)->cardio[0], 1);
  // The time is past the 2 s wait of the first scan, which would otherwise not be due again.
  EXPECT_EQ(locateAll(1003.0), 3) << "found again in the new heap";
}

TEST_F(Training, InvalidTriplesAreRefused) {
  ASSERT_EQ(locateAll(1000.0), 3);
  const struct {
    int slot, stat;
    // In order: Jason's strength stops at 3, Lucia's cardio also stops at 3 although her strength
    // may reach 4, points can't be negative, cardio workouts stop at 3, and focus has no workouts.
    Triple t;
  } bad[] = {{0, 0, {4, 0, 0}}, {1, 1, {4, 0, 0}}, {0, 1, {1, -1, 0}}, {0, 1, {1, 0, 4}}, {1, 2, {1, 0, 1}}};
  for (const auto& b : bad) {
    bool ok = true;
    onGame([&] { ok = trainingMenu::writeStat(b.slot, b.stat, b.t); });
    EXPECT_FALSE(ok) << b.slot << " " << b.stat << " " << b.t.level << " " << b.t.points << " " << b.t.workouts;
  }
}

TEST_F(Training, IniKeysAreExact) {
  ASSERT_EQ(locateAll(1000.0), 3);
  onGame([] { trainingMenu::load(); });
  trainingMenu::lock(0, 1).locked = true;
  onGame([] { trainingMenu::lockChanged(0, 1); });
  trainingMenu::lock(1, 0).locked = true;
  onGame([] { trainingMenu::lockChanged(1, 0); });
  // The file holds the stored level, 1 and not the shown 2, and names workouts "sessions".
  // Unlocked stats get no lines.
  EXPECT_EQ(readFile(iniPath()),
            "# Lumicade training locks\njason.cardio.level=1\njason.cardio.points=10\njason.cardio.sessions=1\n"
            "lucia.strength.level=1\nlucia.strength.points=20\nlucia.strength.sessions=2\n");
  onGame([] { trainingMenu::clearLocks(); });
  EXPECT_EQ(readFile(iniPath()), "# Lumicade training locks\n");
}

TEST_F(Training, IniLoadChecksEveryValue) {
  // One bad value drops the whole lock: of these four, only Lucia's cardio has three acceptable
  // values. No blocks are located, as loading doesn't depend on them.
  writeFile(iniPath(),
            "# Lumicade training locks\njason.focus.level=2\njason.focus.points=5\njason.focus.sessions=1\n"
            "lucia.cardio.level=-0\nlucia.cardio.points=7\nlucia.cardio.sessions=3\n"
            "jason.strength.level=4\njason.strength.points=0\njason.strength.sessions=0\n"
            "lucia.strength.level=4\nlucia.strength.points=+5\nlucia.strength.sessions=0\n");
  onGame([] { trainingMenu::load(); });
  EXPECT_FALSE(trainingMenu::lock(0, 2).locked) << "focus workouts must be 0";
  EXPECT_TRUE(trainingMenu::lock(1, 1).locked);
  EXPECT_EQ(trainingMenu::lock(1, 1).level, 0) << "-0 loads as 0";
  EXPECT_EQ(trainingMenu::lock(1, 1).workouts, 3);
  EXPECT_FALSE(trainingMenu::lock(0, 0).locked) << "Jason's strength stops at level 3";
  EXPECT_FALSE(trainingMenu::lock(1, 0).locked) << "+5 is not a whole number here";
}

TEST_F(Training, ParseWholeNumber) {
  // Covers the edges of int32_t: 2147483647 is accepted, while 2147483648 is refused and not
  // wrapped. Signs pass only in "-0", and surrounding spaces are refused here.
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"0", true, 0},   {"-0", true, 0},         {"42", true, 42},  {"2147483647", true, 2147483647},
               {"", false, 0},   {"-", false, 0},         {"+5", false, 0},  {" 5", false, 0},
               {"5x", false, 0}, {"2147483648", false, 0}, {"-1", false, 0}, {"99999999999", false, 0}};
  for (const auto& c : cases) {
    int32_t v = -7;
    EXPECT_EQ(trainingMenu::parseWholeNumber(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST_F(Training, MenuClosedAndNoLockDoesNotScan) {
  onGame([] { trainingMenu::load(); });
  onGame([] {
    for (int i = 0; i < 5; ++i) trainingMenu::tick(1000.0 + i);
  });
  EXPECT_EQ(trainingMenu::available(), 0);
  EXPECT_EQ(trainingMenu::nextScan(), 0.0) << "no scan ran";
  // With a lock set, the same ticks find the blocks.
  trainingMenu::lock(0, 0).locked = true;
  onGame([] {
    // The ticks are a second apart because a scan can need several. The loop ends at the first
    // non-zero result, so the 3 below means both characters became available together, though only
    // Jason has a lock.
    for (int i = 0; i < 20 && trainingMenu::available() == 0; ++i) trainingMenu::tick(1010.0 + i);
  });
  EXPECT_EQ(trainingMenu::available(), 3);
}

TEST_F(Training, MaxOutRaisesAndThenSaysTop) {
  ASSERT_EQ(locateAll(1000.0), 3);
  // Stored level 4 is above what maxing out writes, which is 3 and is shown as 4 in the notice.
  // The call must raise the lower stats without pulling this one down.
  tgprofile::block(1)->strength[0] = 4;
  tgprofile::block(1)->tier = 16;
  onGame([] { trainingMenu::maxOut(1); });
  EXPECT_EQ(lastNotice(), "Lucia: strength, cardio and focus at level 4");
  EXPECT_EQ(tgprofile::block(1)->strength[0], 4) << "Lucia's level 4 strength is left alone";
  EXPECT_EQ(tgprofile::block(1)->cardio[0], 3);
  EXPECT_EQ(tgprofile::block(1)->focus[0], 3);
  onGame([] { trainingMenu::maxOut(1); });
  EXPECT_EQ(lastNotice(), "Lucia: training is already at the top");
}
TEST_F(Training, PointsEntry) {
  ASSERT_EQ(locateAll(1000.0), 3);
  const struct {
    const char* text;
    // The level when the entry began; if it no longer matches the block's level, the points are
    // not written.
    int32_t keptLevel;
    int32_t points;
    const char* notice;
  } cases[] = {
      {"  42 ", 1, 42, nullptr},
      {"-0", 1, 0, nullptr},
      {"4x", 1, 0, "Enter a non-negative whole number."},
      {"-3", 1, 0, "Enter a non-negative whole number."},
      {"7", 2, 0, "Training data is not ready."},  // the level moved since the entry began
  };
  // The cases run on one state, so order matters: the refused entries expect 0 because "-0" stored
  // it after 42.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this, a case expecting no notice could see the one before it.
    ui::clearNotices();
    onGame([&] { trainingMenu::pointsEntered(0, 1, c.text, c.keptLevel); });
    EXPECT_EQ(tgprofile::block(0)->cardio[1], c.points);
    EXPECT_EQ(tgprofile::block(0)->cardio[0], 1);
    EXPECT_EQ(lastNotice(), c.notice ? c.notice : "");
  }
}
}  // namespace
