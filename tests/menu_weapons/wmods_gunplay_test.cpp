// Gunplay values over the stand-in's weapon data at the known build's
// addresses: the spread block's floats as shares of the game's, the records
// kept and put back, No Recoil's records (one half on a read-only page), a
// faulting game routine and another build.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/joaat.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "weapons/gameimage.h"
#include "weapons/wmods.h"
#include "weapons_fixture.h"
#include "world_natives.h"
#include "world_settings.h"

namespace {
using weaponsfx::me;
using weaponsfx::set;

// weaponsfx and hold() deal in weapon hashes, so the names are hashed once here and hold() later
// writes them as hex.
const uint32_t kPistol = tghash::joaat("WEAPON_PISTOL"), kRifle = tghash::joaat("WEAPON_RIFLE");
// One string for each of the four recoil records as recoilBytes() returns them: 64 hex digits for
// 32 bytes, with a different digit per record so that bytes put back into the wrong one show up.
const std::string kFill[4] = {std::string(64, '1'), std::string(64, '2'), std::string(64, '3'),
                              std::string(64, '4')};
const std::string kZero(64, '0');

// ASSERT_GE leaves this helper, not the test that called it. A failed run on the game thread is
// recorded as a failure, and the test body goes on.
void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 6000), 0); }

struct Gunplay : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  // Time handed to tickGunplay. GoogleTest builds a new fixture for each test, so it starts at 100
  // again every time.
  double clock = 100.0;
  // Log position at the start of the test. Messages that earlier tests left in the log are not
  // counted by logLines().
  size_t mark = 0;
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    tgweapons::reset();
    // The test program's own module serves as the game image. Its header comes from the fixture,
    // which lets a test present another stamp or size without a different executable.
    gameimage::setImageForTests((uint8_t*)GetModuleHandleW(nullptr), weaponsfx::knownHeader());
    wmods::resetGunplayForTests();
    ui::clearNotices();
    worldfx::clear();
    mark = harness::linesSince(0).size();
    hold(kPistol);
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : harness::linesSince(mark)) printf("%s\n", l.c_str());
    worldfx::setting("guards-player-weapon", "0");
    wmods::resetGunplayForTests();
    tgweapons::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  // The setting takes the weapon as hex text. Eight digits and the terminator fit well inside the
  // 16 bytes.
  void hold(uint32_t weapon) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08X", weapon);
    worldfx::setting("guards-player-weapon", hex);
  }
  // One pass of the step, a quarter second after the last.
  void tick() {
    // The clock moves before the pass. A step of 0.1 would be held back, as
    // EachGunIsRecordedOnceAndEveryOneGoesBack shows, and the checks after it would see old
    // values.
    clock += 0.25;
    const double now = clock;
    onGame([now] { wmods::tickGunplay(now); });
  }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int logLines(const std::string& text) const {
    int n = 0;
    for (const std::string& l : harness::linesSince(mark)) n += l.find(text) != std::string::npos;
    return n;
  }
  static float now(uint32_t weapon, int i) { return tgweapons::spreadValue(weapon, i); }
  static float game(uint32_t weapon, int i) { return tgweapons::gameSpreadValue(weapon, i); }
  // Exact comparison is intended. Values put back from a record match to the last bit, while
  // values scaled back by division might not.
  static void expectGame(uint32_t weapon, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(now(weapon, i), game(weapon, i)) << what << " float " << i;
  }
};
}  // namespace

TEST_F(Gunplay, TheDefaultsTouchNothing) {
  // With a game value of zero, every share of it would be zero too and the comparisons would prove
  // nothing.
  ASSERT_GT(game(kPistol, 0), 0.0f);
  // A faulting routine would show that one was called.
  set("gunplay-fault", "1");
  set("gunplay-ped-field", "60107");
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_FALSE(wmods::spreadActive());
  EXPECT_EQ(wmods::recordedSpreadBlocks(), 0u);
  EXPECT_EQ(wmods::recordedRecoilRecords(), 0u);
  expectGame(kPistol, "defaults");
  for (int r = 0; r < 4; ++r) EXPECT_EQ(tgweapons::recoilBytes(r), kFill[r]);
  EXPECT_EQ(logLines("wmods: "), 0);
}

TEST_F(Gunplay, TheFourFloatsAreSharesOfTheGamesValues) {
  struct Case {
    bool noSpread;
    int spread, firing, shot, recovery;
    float factor[4];
  } cases[] = {
      {false, 50, 100, 100, 100, {0.5f, 1, 1, 1}},
      {true, 50, 100, 100, 100, {0, 0, 1, 1}},
      {true, 100, 300, 200, 100, {0, 0, 1, 2}},
      {false, 100, 0, 100, 500, {1, 0, 5, 1}},
      {false, 200, 150, 0, 0, {2, 1.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    // Nothing is reset between rows. The spread float is 0 after the third row and must be the
    // game's full value in the fourth, which only a recorded original can supply.
    wmods::noSpread = c.noSpread;
    wmods::spreadPercent = c.spread;
    wmods::bloomFiringPercent = c.firing;
    wmods::bloomShotPercent = c.shot;
    wmods::bloomRecoveryPercent = c.recovery;
    tick();
    tick();  // written again from the recorded values: nothing compounds
    // The stand-in's floats in order: spread, bloom while firing, recovery, per shot.
    EXPECT_EQ(now(kPistol, 0), c.factor[0] * game(kPistol, 0)) << c.spread;
    EXPECT_EQ(now(kPistol, 1), c.factor[1] * game(kPistol, 1)) << c.firing;
    EXPECT_EQ(now(kPistol, 2), c.factor[2] * game(kPistol, 2)) << c.recovery;
    EXPECT_EQ(now(kPistol, 3), c.factor[3] * game(kPistol, 3)) << c.shot;
    EXPECT_EQ(wmods::recordedSpreadBlocks(), 1u);
  }
}

TEST_F(Gunplay, EachGunIsRecordedOnceAndEveryOneGoesBack) {
  wmods::spreadPercent = 50;
  tick();
  hold(kRifle);
  tick();
  hold(kPistol);
  tick();
  // Going back to the pistol adds no third record. Recording it again would take the halved floats
  // for the game's own.
  EXPECT_EQ(wmods::recordedSpreadBlocks(), 2u);
  EXPECT_EQ(now(kPistol, 0), 0.5f * game(kPistol, 0));
  EXPECT_EQ(now(kRifle, 0), 0.5f * game(kRifle, 0));
  // Within the quarter second a change waits; then it shows.
  wmods::spreadPercent = 150;
  // Only 0.1 after the last pass, so this one leaves the floats alone. The tick() below brings the
  // gap to 0.35 and the new share is written.
  clock += 0.1;
  onGame([this] { wmods::tickGunplay(clock); });
  EXPECT_EQ(now(kPistol, 0), 0.5f * game(kPistol, 0));
  tick();
  EXPECT_EQ(now(kPistol, 0), 1.5f * game(kPistol, 0));
  // Back to 100 % puts back both, not only the gun in hand.
  wmods::spreadPercent = 100;
  tick();
  EXPECT_EQ(wmods::recordedSpreadBlocks(), 0u);
  expectGame(kPistol, "pistol back");
  expectGame(kRifle, "rifle back");
}

TEST_F(Gunplay, ResetGunplayKeepsNoSpread) {
  ui::Menu page;
  wmods::addGunplayRows(page);
  ASSERT_EQ(page.rows.size(), 7u);
  EXPECT_EQ(page.rows[6].label, "Reset Gunplay");
  // Rows 0 to 5 are the settings and row 6 is the reset, which carries no version mark.
  for (size_t i = 0; i < 6; ++i) EXPECT_STREQ(page.rows[i].since, "0.13.0") << page.rows[i].label;
  EXPECT_EQ(page.rows[6].since, nullptr);
  EXPECT_EQ(page.rows[5].intMax, 500);
  EXPECT_EQ(page.rows[5].intStep, 10);
  wmods::noSpread = true;
  wmods::spreadPercent = 50;
  wmods::bloomRecoveryPercent = 300;
  tick();
  onGame([&] { page.rows[6].action(); });
  EXPECT_TRUE(wmods::noSpread);
  EXPECT_EQ(wmods::spreadPercent, 100);
  EXPECT_EQ(wmods::bloomRecoveryPercent, 100);
  // SetUp cleared the notices, so a match here comes from the reset action above.
  bool told = false;
  for (const ui::Notice& n : ui::noticeList()) told = told || n.text == "Gunplay back to the game's values";
  EXPECT_TRUE(told);
  tick();
  // No Spread still holds the spread at zero, while recovery is back from 300 % to the game's
  // value.
  EXPECT_EQ(now(kPistol, 0), 0.0f);
  EXPECT_EQ(now(kPistol, 2), game(kPistol, 2));
}

TEST_F(Gunplay, NoRecoilZeroesTheRecordsOfItsKindAndPutsThemBack) {
  set("gunplay-ped-field", "60107");
  wmods::noRecoil = true;
  tick();
  EXPECT_EQ(tgweapons::recoilBytes(0), kZero);
  EXPECT_EQ(tgweapons::recoilBytes(1), kFill[1]) << "another kind of record";
  EXPECT_EQ(tgweapons::recoilBytes(2), kZero);
  EXPECT_EQ(tgweapons::recoilBytes(3), kZero);
  // Records 0, 2 and 3 are zeroed and counted; record 1 is skipped for its kind.
  EXPECT_EQ(wmods::recordedRecoilRecords(), 3u);
  tick();
  EXPECT_EQ(wmods::recordedRecoilRecords(), 3u) << "each record once";
  expectGame(kPistol, "spread untouched");
  wmods::noRecoil = false;
  tick();
  for (int r = 0; r < 4; ++r) EXPECT_EQ(tgweapons::recoilBytes(r), kFill[r]) << r;
  EXPECT_EQ(wmods::recordedRecoilRecords(), 0u);
  // Unloading while it is on writes them back too, spread included.
  wmods::noRecoil = true;
  wmods::spreadPercent = 25;
  tick();
  EXPECT_EQ(tgweapons::recoilBytes(2), kZero);
  onGame([] { wmods::shutdown(); });
  for (int r = 0; r < 4; ++r) EXPECT_EQ(tgweapons::recoilBytes(r), kFill[r]) << r;
  expectGame(kPistol, "after shutdown");
}

// A record's original bytes have to be kept before the write starts, because the write can stop
// halfway and still leave changed bytes behind.
TEST_F(Gunplay, AHalfWrittenRecordIsPutBack) {
  set("gunplay-ped-field", "60107");
  set("gunplay-readonly", "1");
  wmods::noRecoil = true;
  tick();
  // The last record's first 16 bytes took the zeroes, its last 16 are read-only.
  EXPECT_EQ(tgweapons::recoilBytes(3), std::string(32, '0') + std::string(32, '4'));
  wmods::noRecoil = false;
  tick();
  EXPECT_EQ(tgweapons::recoilBytes(3), kFill[3]);
  EXPECT_EQ(tgweapons::recoilBytes(0), kFill[0]);
}

// Same steps as the No Recoil test with a different ped field value: nothing is recorded and no
// byte changes.
TEST_F(Gunplay, APedFieldOfAnotherFormReachesNoWeaponObject) {
  set("gunplay-ped-field", "40107");
  wmods::noRecoil = true;
  tick();
  EXPECT_EQ(wmods::recordedRecoilRecords(), 0u);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(tgweapons::recoilBytes(r), kFill[r]) << r;
}

TEST_F(Gunplay, AFaultingRoutineTurnsGunplayOffOnceAndPutsBackWhatChanged) {
  set("gunplay-ped-field", "60107");
  set("gunplay-fault", "1");
  wmods::noRecoil = true;
  wmods::spreadPercent = 50;
  tick();
  EXPECT_EQ(logLines("wmods: the game's weapon holder lookup faulted: gunplay is off for this session"), 1);
  expectGame(kPistol, "put back at the fault");
  // Eight passes are two seconds on the clock, well past the quarter-second wait, so a second
  // attempt would have had time to log again.
  for (int i = 0; i < 8; ++i) tick();
  EXPECT_EQ(logLines("faulted"), 1) << "not tried again";
  expectGame(kPistol, "off");
  EXPECT_EQ(wmods::recordedSpreadBlocks(), 0u);
}

TEST_F(Gunplay, AnotherBuildIsLeftAlone) {
  // The first two rows differ in the header alone. The third keeps the known stamp and size and
  // changes one byte, five past the start of the lookup at RVA 00081790, so a matching header is
  // not enough.
  struct Case {
    const char* what;
    uint32_t stamp, size;
    const char* changed;
  } cases[] = {
      {"another stamp", 0x12345678, 0x0B06D000, nullptr},
      {"another size", 0x6AF783D4, 0x0B06E000, nullptr},
      {"the lookup's bytes changed", 0x6AF783D4, 0x0B06D000, "00081795"},
  };
  for (const Case& c : cases) {
    // Each row starts from unchanged data and a fresh gunplay state; otherwise a lock from the row
    // before could hide a missing check.
    tgweapons::reset();
    wmods::resetGunplayForTests();
    gameimage::setImageForTests((uint8_t*)GetModuleHandleW(nullptr), weaponsfx::header(c.stamp, c.size));
    if (c.changed) set("fixed-byte", c.changed);
    set("gunplay-ped-field", "60107");
    wmods::spreadPercent = 50;
    wmods::noRecoil = true;
    tick();
    tick();
    expectGame(kPistol, c.what);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(tgweapons::recoilBytes(r), kFill[r]) << c.what;
    EXPECT_EQ(wmods::recordedSpreadBlocks(), 0u) << c.what;
  }
  // Six passes over three rows leave this line once, so the second pass on the changed bytes does
  // not repeat it.
  EXPECT_EQ(logLines("wmods: gunplay locked: the bytes at RVA 00081790 don't match"), 1);
}
