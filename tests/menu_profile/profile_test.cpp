// The criminal profile and the relationship over the stand-in's profile
// natives and relationship record.
#include <gtest/gtest.h>

#include <cmath>

#include "player/criminal.h"
#include "player/profile_game.h"
#include "player/relation.h"
#include "profile_fixture.h"
#include "testgame/profile.h"
#include "ui/menu.h"

using namespace profilefx;

namespace {
struct Criminal : Fixture {};
struct Relationship : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    // relation::set takes no time and reads this clock, while relation::tick is given one. The
    // clock is a plain function without captures, so the time it returns has to be static.
    relation::useClock(clock);
    now = 1000.0;
  }
  void TearDown() override { relation::useClock(nullptr); }
  static double now;
  static double clock() { return now; }
  // Moves the clock and the tick together, so a set made inside the tick sees the same time as the
  // tick itself.
  void tickAt(double t) {
    now = t;
    onGame([t] { relation::tick(t); });
  }
};
double Relationship::now = 1000.0;

TEST_F(Criminal, ProfileFromConditionCodeAndBands) {
  // Condition 3 gives profile 4 before anything else counts: code 7 gives 4 with it and 0 without
  // it. Codes 5, 7 and 2 then decide alone, so -90 with code 7 is still 0. Codes 0 and 1 leave it
  // to the score: above -11 is 0, from -11 down to above -41 is 1, from -41 down to above -71 is
  // 2, and -71 is 3. The pairs either side of an edge, such as -40.9 and -41, pin it down.
  const struct {
    int32_t condition;
    float score;
    int32_t code;
    int profile;
  } cases[] = {
      {3, 0.0f, 7, 4},      {0, 0.0f, 5, 1},      {0, -90.0f, 7, 0},   {0, 0.0f, 2, 3},
      {0, -41.0f, 1, 2},    {0, -40.9f, 1, 1},    {0, -10.9f, 0, 0},   {0, -11.0f, 0, 1},
      {0, -71.0f, 0, 3},    {0, -70.5f, 3, 2},
  };
  for (const auto& c : cases) {
    tgprofile::profileOf(0) = {c.condition, c.score, c.code};
    int got = -1;
    onGame([&] { got = criminal::profile(0); });
    EXPECT_EQ(got, c.profile) << c.condition << " " << c.score << " " << c.code;
  }
}

TEST_F(Criminal, IrredeemableThenHardenedClearsTheConditionFirst) {
  onGame([] { criminal::applyProfile(1, 4); });
  EXPECT_EQ(tgprofile::profileOf(1).condition, 3);
  EXPECT_EQ(tgprofile::profileOf(1).score, 0.0f) << "Irredeemable sets only the condition";
  EXPECT_EQ(lastNotice(), "Lucia is now Irredeemable");
  // If the condition stayed at 3 the profile would go on reading as Irredeemable whatever the
  // score, so it has to be cleared. The score of -26 is the middle of the Hardened band, between
  // -11 and -41.
  onGame([] { criminal::applyProfile(1, 1); });
  EXPECT_EQ(tgprofile::profileOf(1).condition, 0);
  EXPECT_EQ(tgprofile::profileOf(1).score, -26.0f);
  EXPECT_EQ(lastNotice(), "Lucia is now Hardened");
  // A game that keeps its own code.
  tgprofile::profileOf(1).code = 7;
  // Code 7 outranks the score, so the profile reads back as 0, Professional, although 3 was asked
  // for. The notice comes from that reading, not from the request.
  onGame([] { criminal::applyProfile(1, 3); });
  EXPECT_EQ(lastNotice(), "Lucia's profile didn't change (the game reports Professional)");
}

TEST_F(Criminal, ScoreSliderLeavesIrredeemableAndClamps) {
  // Starts on Irredeemable, so the slider has to clear the condition as well as write the score.
  // The 25 asked for is cut to 10, which is above -11 and so gives profile 0.
  tgprofile::profileOf(0) = {3, -5.0f, -1};
  criminal::character(0).score = 25.0f;
  onGame([] { criminal::applyScore(0); });
  EXPECT_EQ(tgprofile::profileOf(0).condition, 0);
  EXPECT_EQ(tgprofile::profileOf(0).score, 10.0f);
  EXPECT_EQ(criminal::character(0).profileIndex, 0);
}

TEST_F(Criminal, LockPutsBackMovesOfHalfAPointOrMore) {
  tgprofile::profileOf(0) = {0, -30.0f, -1};
  criminal::character(0).locked = true;
  onGame([] { criminal::lockChanged(0); });
  EXPECT_EQ(lastNotice(), "Jason's profile locked on Hardened");
  double t = 1000.0;
  // The lock holds -30. Moves to -30.4 and -29.6 are 0.4 away and stay; -30.5 is exactly 0.5 away
  // and is put back, as is -20.
  const struct {
    float moved;
    float after;
  } cases[] = {{-30.4f, -30.4f}, {-29.6f, -29.6f}, {-30.5f, -30.0f}, {-20.0f, -30.0f}};
  for (const auto& c : cases) {
    tgprofile::profileOf(0).score = c.moved;
    onGame([t] { criminal::tick(t); });
    t += 1.0;
    EXPECT_FLOAT_EQ(tgprofile::profileOf(0).score, c.after) << c.moved;
  }
  // The score is still on the held -30 here, so it is the condition alone that makes the lock act.
  tgprofile::profileOf(0).condition = 3;
  onGame([t] { criminal::tick(t); });
  EXPECT_EQ(tgprofile::profileOf(0).condition, 0) << "the held condition comes back";
}

// Turn Everything Off's step: the lock is off and the game's moves stay.
TEST_F(Criminal, TurnOffLetsTheGameMoveTheProfile) {
  tgprofile::profileOf(0) = {0, -30.0f, -1};
  criminal::character(0).locked = true;
  onGame([] { criminal::lockChanged(0); });
  onGame([] { criminal::turnOff(); });
  EXPECT_FALSE(criminal::character(0).locked);
  // The score is 10 points off and the condition is changed too, so a lock still held would put
  // back both.
  tgprofile::profileOf(0).score = -20.0f;
  tgprofile::profileOf(0).condition = 3;
  onGame([] { criminal::tick(2000.0); });
  EXPECT_FLOAT_EQ(tgprofile::profileOf(0).score, -20.0f);
  EXPECT_EQ(tgprofile::profileOf(0).condition, 3);
}

TEST_F(Relationship, TurnOffLetsTheGameMoveIt) {
  onGame([] { relation::set(70, false); });
  tickAt(1000.3);
  relation::state().locked = true;
  onGame([] { relation::lockChanged(); });
  onGame([] { relation::turnOff(); });
  EXPECT_FALSE(relation::state().locked);
  tgprofile::setRelationValue(40.0f);
  // Two ticks three seconds apart, the spacing at which the lock test sees a moved value restored.
  tickAt(1003.0);
  tickAt(1006.0);
  EXPECT_FLOAT_EQ(tgprofile::relation().value, 40.0f);
}

TEST_F(Relationship, SetClampsWidensAndPutsTheRangeBack) {
  // Requests are clamped to 0 to 100, so 120 sets 100 and -5 sets 0. The rest stand on both sides
  // of each grade edge: up to 20 is grade 0, 21 to 60 is 1, 61 to 85 is 2, and 86 or more is 3.
  const struct {
    int asked, set, grade;
  } cases[] = {{120, 100, 3}, {-5, 0, 0}, {20, 20, 0}, {21, 21, 1}, {60, 60, 1},
               {61, 61, 2},   {85, 85, 2}, {86, 86, 3}};
  double t = 1000.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    bool ok = false;
    // The clock is moved before the set, because the check that follows is timed from it.
    now = t;
    onGame([&] { ok = relation::set(c.asked, false); });
    ASSERT_TRUE(ok);
    const tgprofile::Relation r = tgprofile::relation();
    EXPECT_EQ(r.value, (float)c.set) << "set past the story's 30..60";
    // The limits and the flag must read as the game had them as soon as set returns, even when the
    // value itself lies outside them.
    EXPECT_EQ(r.upper, 60);
    EXPECT_EQ(r.lower, 30);
    EXPECT_EQ(r.flag, 1);
    // The set is completed by a later tick: the grade and the notice are looked at only after this
    // one, 0.3 seconds on.
    tickAt(t + 0.3);
    EXPECT_EQ(tgprofile::relation().grade, c.grade);
    EXPECT_EQ(tgprofile::relation().flag, 1);
    char text[64];
    snprintf(text, sizeof text, "Relationship set to %d", c.set);
    EXPECT_EQ(lastNotice(), text);
    t += 1.0;
  }
  EXPECT_EQ(relation::grade(20), 0);
  EXPECT_EQ(relation::grade(21), 1);
}

TEST_F(Relationship, ARecordSwapBeforeTheCheckIsNotTaken) {
  onGame([] { relation::set(90, false); });
  // The record is replaced between the set and its check. The notice still gives 90, the value
  // asked for, so a matching value is not enough: the check must also find the record that was
  // written, and it leaves the new one's grade alone.
  tgprofile::swapRelation();
  const int gradeBefore = tgprofile::relation().grade;
  tickAt(1000.5);
  EXPECT_EQ(tgprofile::relation().grade, gradeBefore);
  EXPECT_EQ(lastNotice(), "The relationship didn't change (it reads 90)");
}

TEST_F(Relationship, LockIgnoresSmallMovesAndQuietlyRestores) {
  onGame([] { relation::set(70, false); });
  // Lets the set's own check finish first, so that the lock takes a settled value and the notices
  // counted below no longer include the set's.
  tickAt(1000.3);
  relation::state().locked = true;
  onGame([] { relation::lockChanged(); });
  EXPECT_EQ(relation::state().lockedValue, 70);
  EXPECT_EQ(lastNotice(), "Relationship locked on 70");
  const size_t before = notices().size();
  tgprofile::setRelationValue(69.6f);
  tickAt(1003.0);
  EXPECT_FLOAT_EQ(tgprofile::relation().value, 69.6f) << "less than half a point: left alone";
  // Now 0.6 away from the held 70, where 69.6 was only 0.4 away.
  tgprofile::setRelationValue(69.4f);
  tickAt(1006.0);
  EXPECT_FLOAT_EQ(tgprofile::relation().value, 70.0f);
  tickAt(1006.3);  // the quiet set's check
  EXPECT_EQ(notices().size(), before) << "the lock restores quietly";
  // A restored 70 gets its grade as any other set does: it lies in 61 to 85, so 2.
  EXPECT_EQ(tgprofile::relation().grade, 2);
}

// Experimental Options off during play: Lock Relationship holds nothing (the
// game's changes stay); the row stays on, and on again it puts its value back.
TEST_F(Relationship, ExperimentalOptionsOffLetTheGameMoveItUntilTheyAreOn) {
  onGame([] { relation::set(70, false); });
  tickAt(1000.3);
  relation::state().locked = true;
  onGame([] { relation::lockChanged(); });
  ui::experimentalOptions = false;
  tgprofile::setRelationValue(40.0f);
  tickAt(1003.0);
  tickAt(1006.0);
  // Also covers the time when the check of a set made at 1006.0 would run, so a late restore would
  // show.
  tickAt(1006.3);
  EXPECT_FLOAT_EQ(tgprofile::relation().value, 40.0f) << "not put back while they are off";
  EXPECT_TRUE(relation::state().locked) << "the row stays on";
  ui::experimentalOptions = true;
  // The held 70 was kept all along, so the first tick with the options on puts it back without the
  // row being switched again.
  tickAt(1009.0);
  EXPECT_FLOAT_EQ(tgprofile::relation().value, 70.0f) << "held again";
}

TEST_F(Relationship, LockRightAfterASetTakesThePendingValue) {
  // No tick follows, so this set is still waiting for its check when the lock is switched on. The
  // lock must take the 80 asked for and not the 45 now in the record.
  onGame([] { relation::set(80, false); });
  tgprofile::setRelationValue(45.0f);  // the game still shows another value
  relation::state().locked = true;
  onGame([] { relation::lockChanged(); });
  EXPECT_EQ(relation::state().lockedValue, 80);
}

TEST_F(Relationship, NoRecordOrAnotherBuildRefuses) {
  // The build is still the known one here and only the record is absent, so the refusal speaks of
  // right now; on another build the notice says it can't be changed at all.
  tgprofile::clearRelationPointer();
  bool ok = true;
  onGame([&] { ok = relation::set(50, false); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(lastNotice(), "Couldn't change the relationship right now");
  relation::resetState();
  profilegame::useBuild(0x5E0A1B2C);
  onGame([&] { ok = relation::set(50, false); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(lastNotice(), "Relationship can't be changed on this game build");
  // The lock is switched on as its row would do it; lockChanged has to switch it off again where
  // nothing can be held, so the row doesn't show a lock that does nothing.
  relation::state().locked = true;
  onGame([] { relation::lockChanged(); });
  EXPECT_FALSE(relation::state().locked);
}
}  // namespace
