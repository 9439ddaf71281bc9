// Keeping a worn look on, in-process over the stand-in, the test clock driving
// the per-frame step: a redress undone, the pause after the game keeps
// redressing, Keep It On off, a look saved as on put back after a load, and
// the wardrobe's changes kept with the look.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "peds/metaped.h"
#include "peds_fixture.h"
#include "player/weatherfix.h"
#include "wardrobe/dressing.h"
#include "wearlook_fixture.h"

using namespace wearlooktest;

namespace {
struct KeepOn : Fixture {
  double t = 0;
  void SetUp() override {
    Fixture::SetUp();
    t = util::now();
  }
  // One step of the per-frame step a few seconds on, its put-back run.
  void step(double seconds = 5.0) {
    t += seconds;
    worldtest::onGame([&] { wearlook::tick(t); });
    drain();
  }
  bool stillOn() {
    bool on = false;
    worldtest::onGame([&] { on = wearlook::lookStillOn(wearlook::kJason, me()); });
    return on;
  }
  // Jason in the sailor's look.
  void wearSailor(int look = 0) {
    std::string reason;
    ASSERT_EQ(wear(key("tg_wl_sailor_00"), look, &reason), 1) << reason;
    ASSERT_TRUE(stillOn());
  }
};

TEST_F(KeepOn, ARedressByTheGameIsUndone) {
  wearSailor();
  step();  // the player ped seen
  const int64_t at = ::world::frame() + 3;
  setting("clothing-redress-at", std::to_string(at));
  pedstest::onGameLong([&] {
    while (::world::frame() <= at + 1) hookapi::scriptWait(0);
  });
  ASSERT_FALSE(stillOn());
  step();
  EXPECT_TRUE(stillOn());
  EXPECT_EQ(logCount("wear look: Jason's look came off: "), 1);
  EXPECT_EQ(logCount("head/body/hair pieces kept watch on, its head "), 2);
  EXPECT_EQ(logCount(", put back"), 1);
  EXPECT_EQ(wearlook::session().putBacks, 1);
}

TEST_F(KeepOn, TheSixthPutBackInAMinutePauses) {
  wearSailor();
  step();
  for (int i = 0; i < 5; ++i) {
    redress();
    step();
    ASSERT_TRUE(stillOn()) << i;
  }
  redress();
  step();
  EXPECT_FALSE(stillOn());
  EXPECT_TRUE(wearlook::lookWatch(wearlook::kJason).keepPaused);
  EXPECT_EQ(logCount("wear look: the game put Jason's own look back 5 times in a minute: paused"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Wear Their Look paused: the game keeps dressing Jason itself (a mission outfit?). "
                                   "Wear Again in Model Changer > Wear Their Look"));
  std::string status;
  worldtest::onGame([&] { status = wearlook::statusText(); });
  EXPECT_EQ(status, "Jason as " + title(key("tg_wl_sailor_00")) + " (paused)");
  step();  // paused: nothing is put back
  EXPECT_FALSE(stillOn());
  // Wear Again puts it back and watches again.
  worldtest::onGame([] { wearlook::wearAgain(); });
  drain();
  EXPECT_TRUE(stillOn());
  EXPECT_FALSE(wearlook::lookWatch(wearlook::kJason).keepPaused);
  EXPECT_EQ(wearlook::session().putBacks, 0);
}

// A mission that ends without redressing him: the first check after its end
// finds the look on, and a pick made long after is kept as a pick.
TEST_F(KeepOn, APickLongAfterAMissionWithoutARedressIsKept) {
  const auto redressWith = [](const char* extra) {
    redress();
    std::vector<tgclothing::Piece> pieces = tgclothing::worn(::world::player());
    pieces.push_back(piece(extra));
    tgclothing::setPieces(::world::player(), pieces);
  };
  wearSailor();
  step();
  ASSERT_EQ(missionAfterFrames("mission-at"), 1);
  redressWith("tg_helmets_a");  // the mission's outfit
  step();
  ASSERT_TRUE(stillOn());
  ASSERT_EQ(logCount(": a mission, not taken as picked"), 1);
  ASSERT_EQ(missionAfterFrames("mission-end-at"), 0);
  step();  // the first check after the mission: the look is still on
  ASSERT_TRUE(stillOn());
  redressWith("tg_watches_a");  // an hour later, picked in the game's wardrobe
  step(3600);
  EXPECT_TRUE(stillOn());
  EXPECT_EQ(logCount(": a mission's end, not taken as picked"), 0);
  EXPECT_EQ(logCount("picked in the game (weapon wheel or wardrobe): on watches:"), 1);
  const std::vector<metaped::Worn>& kept = wearlook::lookChanges(wearlook::kJason).keptOn;
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(),
                          [](const metaped::Worn& p) { return p.item == item("tg_watches_a"); }));
}

TEST_F(KeepOn, WithKeepItOnOffTheStepRunsButPutsNothingBack) {
  wearSailor();
  *wearlook::keepItOnOption() = false;
  step();
  redress();
  const double before = wearlook::session().nextKeepCheck;
  step();
  EXPECT_GT(wearlook::session().nextKeepCheck, before);
  EXPECT_FALSE(stillOn());
  EXPECT_EQ(wearlook::session().putBacks, 0);
  EXPECT_EQ(logCount(", put back"), 0);
}

TEST_F(KeepOn, ALookSavedAsOnGoesBackOnAfterALoad) {
  wearSailor();
  // The menu loaded again: the file says on, nothing was built since.
  wearlook::resetState();
  redress();
  step();  // the player ped seen
  step();
  EXPECT_TRUE(stillOn());
  EXPECT_EQ(logCount("look came off"), 0);
  EXPECT_EQ(wearlook::session().putBacks, 1);
}

TEST_F(KeepOn, PiecesTakenOffAndPutOnOverTheLook) {
  wearSailor(1);  // jackets, pants, shades
  const game::Entity ped = me();
  const uint32_t watch = item("tg_watches_a"), shades = item("tg_shades_a");
  const wearlook::LookChanges& ch = wearlook::lookChanges(wearlook::kJason);
  bool ok = false;
  // A piece put on over the look is kept on; taken off again it is simply gone.
  onGameLong([&] { ok = wardrobe::putOnPiece(ped, "Jason", watch, "Watch", true, 0); });
  ASSERT_TRUE(ok);
  ASSERT_EQ(ch.keptOn.size(), 1u);
  EXPECT_EQ(ch.keptOn[0].item, watch);
  onGameLong([&] { ok = wardrobe::takeOffPiece(ped, "Jason", watch, util::joaat("watches"), "Watch", true); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ch.keptOn.empty());
  EXPECT_TRUE(ch.keptOff.empty());
  // A piece of the look taken off is kept off, once.
  onGameLong([&] { ok = wardrobe::takeOffPiece(ped, "Jason", shades, util::joaat("shades"), "Shades", true); });
  ASSERT_TRUE(ok);
  worldtest::onGame([&] { wearlook::takeOff(ped, shades); });
  EXPECT_EQ(ch.keptOff, std::vector<uint32_t>{shades});
  // Put on again, it is no longer kept off.
  onGameLong([&] { ok = wardrobe::putOnPiece(ped, "Jason", shades, "Shades", true, 0); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ch.keptOff.empty());
  // While a build runs nothing is kept.
  wearlook::session().building = true;
  worldtest::onGame([&] { wearlook::takeOff(ped, shades); });
  wearlook::session().building = false;
  EXPECT_TRUE(ch.keptOff.empty());
  // Saved as they changed.
  wearlook::resetState();
  wearlook::load();
  EXPECT_EQ(wearlook::lookChanges(wearlook::kJason).keptOn.size(), 1u);
}

TEST_F(KeepOn, OwnItemsWithoutALookAreCappedTheOldestGoing) {
  wearlook::load();
  std::vector<uint32_t>& own = wearlook::wayBack(wearlook::kJason).ownItems;
  for (uint32_t i = 1; i <= 399; ++i) own.push_back(0x10000 + i);
  worldtest::onGame([&] { wearlook::noteOwnPieces(me()); });
  // Jason wears shirt, pants, shoes, hat and hair of his own.
  ASSERT_EQ(own.size(), 400u);
  EXPECT_EQ(own.front(), 0x10000u + 5);
  EXPECT_EQ(std::count(own.begin(), own.end(), item("tg_hats_a")), 1);
  EXPECT_EQ(std::count(own.begin(), own.end(), item("tg_heads_a")), 0);  // a body layer
  // With a look on nothing is noted.
  wearSailor();
  const std::vector<uint32_t> before = own;
  worldtest::onGame([&] { wearlook::noteOwnPieces(me()); });
  EXPECT_EQ(own, before);
}
}  // namespace
