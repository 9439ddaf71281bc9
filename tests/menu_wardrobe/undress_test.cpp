// Undressing on the stand-in's clothing routines, the wardrobe tick run step
// by step at a clock the test sets: a chosen ped and the player kept
// undressed while the game puts clothes back, the give-up after 100 returns
// in a minute, Take Off Everything and Put Clothes Back.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "ui/menu.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;  // look 0: shirt, pants, shoes

struct Undress : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetBodyLayers();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  }
  void TearDown() override {
    drainJobs();
    dataFile(L"outfits.ini", "");  // a stripped look's mark
    Fixture::TearDown();
  }
};

void tickAt(double now) {
  worldtest::onGame([&] { wardrobe::tick(now); });
}
std::string labelOf(const game::Entity& ped) {
  std::string label;
  worldtest::onGame([&] { label = wardrobe::pedLabel(ped); });
  return label;
}

// A chosen ped with its own Stay Undressed: a check every 0.4 s, 100 passes
// in a minute, the 101st switches it off; a quiet minute starts again.
TEST_F(Undress, ChosenPedKeptUndressed) {
  const game::Entity ped = pedOf(kModel);
  const std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(ped));
  const std::string label = labelOf(ped);
  worldtest::onGame([&] {
    wardrobe::setClothingTarget(ped);
    wardrobe::pedRecord(ped).stayUndressed = true;
  });
  wardrobe::clothingTargetRecord().stayUndressed = true;
  const std::string line = "wardrobe: stay undressed (" + label + "): ";
  double now = 1000.0;
  tickAt(now);
  EXPECT_EQ(logCount(line), 1);
  EXPECT_EQ(logCount(line + "3 back [shirts pants shoes], taken off"), 1);
  EXPECT_FALSE(wears(ped, h("tg_shirts_a")));
  // Back within 0.4 s of the check: left until the next one.
  tgclothing::setPieces(w(ped), dressed);
  tickAt(now + 0.2);
  EXPECT_EQ(logCount(line), 1);
  EXPECT_TRUE(wears(ped, h("tg_shirts_a")));
  // A waiting job holds every removal.
  worldtest::onGame([] { jobs::enqueue("job", [] {}); });
  tickAt(now += 0.5);
  EXPECT_EQ(logCount(line), 1) << "a job waits";
  drainJobs();
  tickAt(now += 0.01);
  EXPECT_EQ(logCount(line), 2);
  // Nothing came back: no pass counted.
  tickAt(now += 0.5);
  EXPECT_EQ(logCount(line), 2);
  // 98 more returns inside the minute, then the 101st.
  for (int i = 3; i <= 100; ++i) {
    tgclothing::setPieces(w(ped), dressed);
    tickAt(now += 0.5);
  }
  EXPECT_EQ(logCount(line), 100);
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->stayUndressed);
  tgclothing::setPieces(w(ped), dressed);
  tickAt(now += 0.5);
  EXPECT_EQ(logCount(line), 100) << "the 101st return is left on";
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed off for " + label + ": the game keeps putting them back"));
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  EXPECT_FALSE(wardrobe::clothingTargetRecord().stayUndressed) << "the page's toggle follows its ped";
  // On again: more than 60 s after the window began, the count starts from 0.
  wardrobe::findPedRecord(ped)->stayUndressed = true;
  for (int i = 1; i <= 100; ++i) {
    tgclothing::setPieces(w(ped), dressed);
    tickAt(now += (i == 1 ? 61.0 : 0.5));
  }
  EXPECT_EQ(logCount(line), 200);
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->stayUndressed);
}

// Experimental Options off during play: Stay Undressed keeps no one
// undressed (what the game puts back stays on); the switches stay on, and on
// again what came back comes off.
TEST_F(Undress, ExperimentalOptionsOffKeepNoOneUndressed) {
  struct Case {
    const char* who;
    bool player;
    const char* piece;  // one it wears
  };
  const Case cases[] = {{"the player", true, "tg_pants_a"}, {"a chosen ped", false, "tg_shirts_a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    SetUp();
    const game::Entity ped = c.player ? worldtest::me() : pedOf(kModel);
    const std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(ped));
    const uint32_t piece = h(c.piece);
    ASSERT_TRUE(wears(ped, piece));
    const auto on = [&] {
      return c.player ? wardrobe::stayUndressed() : wardrobe::findPedRecord(ped)->stayUndressed;
    };
    if (c.player) {
      wardrobe::stayUndressed() = true;
    } else {
      worldtest::onGame([&] {
        wardrobe::setClothingTarget(ped);
        wardrobe::pedRecord(ped).stayUndressed = true;
      });
      wardrobe::clothingTargetRecord().stayUndressed = true;
    }
    double now = 3000.0;
    tickAt(now);
    ASSERT_FALSE(wears(ped, piece));

    ui::experimentalOptions = false;
    tgclothing::setPieces(w(ped), dressed);
    for (int i = 0; i < 8; ++i) tickAt(now += 0.5);
    EXPECT_TRUE(wears(ped, piece)) << "left on while they are off";
    EXPECT_TRUE(on()) << "the switch stays on";

    ui::experimentalOptions = true;
    tickAt(now += 0.5);
    drainJobs();
    EXPECT_FALSE(wears(ped, piece)) << "taken off again";
    TearDown();
  }
}

TEST_F(Undress, AGonePedLosesItsStayUndressed) {
  game::Entity ped = pedOf(kModel);
  worldtest::onGame([&] { wardrobe::pedRecord(ped).stayUndressed = true; });
  worldtest::setState(ped, [](entities::State& s) { s.dead = true; s.health = 0; });
  tickAt(5.0);
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->stayUndressed);
  EXPECT_EQ(logCount("wardrobe: stay undressed ("), 0);
}

// The player as Jason: direct removals, the third return of a window as a
// job that strips so that it stays, the 101st switches it off.
TEST_F(Undress, PlayerKeptUndressed) {
  const game::Entity me = worldtest::me();
  const std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(me));
  wardrobe::stayUndressed() = true;
  double now = 2000.0;
  tickAt(now);
  EXPECT_EQ(logCount("wardrobe: stay undressed: 4 back [shirts pants shoes hats], taken off"), 1);
  EXPECT_FALSE(wears(me, h("tg_pants_a")));
  tgclothing::setPieces(w(me), dressed);
  tickAt(now += 0.5);
  EXPECT_EQ(logCount("wardrobe: stay undressed: "), 2);
  tgclothing::setPieces(w(me), dressed);
  tickAt(now += 0.5);
  EXPECT_EQ(logCount("wardrobe: stay undressed: "), 2) << "the third return goes to a job";
  ASSERT_EQ(jobs::waitingNames(), std::vector<std::string>{"Taking clothes off"});
  // While it waits, nothing is removed however long.
  for (int i = 0; i < 5; ++i) tickAt(now += 0.5);
  EXPECT_EQ(logCount("wardrobe: stay undressed: "), 2);
  EXPECT_TRUE(wears(me, h("tg_pants_a")));
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: Jason: 4 categories the game put back [shirts pants shoes hats]: "), 1);
  EXPECT_FALSE(wears(me, h("tg_pants_a")));
  for (int i = 4; i <= 100; ++i) {
    tgclothing::setPieces(w(me), dressed);
    tickAt(now += 0.5);
  }
  EXPECT_EQ(logCount("wardrobe: stay undressed: "), 99);
  EXPECT_TRUE(wardrobe::stayUndressed());
  tgclothing::setPieces(w(me), dressed);
  tickAt(now += 0.5);
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: the game keeps putting them back"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed off: the game keeps putting them back"));
  // Off: the tick leaves the clothes alone.
  tickAt(now += 0.5);
  EXPECT_TRUE(wears(me, h("tg_pants_a")));
}

TEST_F(Undress, MetapedOffSwitchesItOff) {
  wardrobe::stayUndressed() = true;
  setting("clothing-fault", "resolve");
  tickAt(10.0);
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: the game's clothing code switched off"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed off: the game's clothing code switched off"));
  // Switching it on again while MetaPed is off leaves it off.
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::toggleStayUndressed(); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed: switched off after a fault this session (Torvalen.log)"));
  EXPECT_EQ(jobs::queued(), 0u);
}

TEST_F(Undress, ToggleOnTakesEverythingOff) {
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::toggleStayUndressed(); });
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed on: clothes that come back are taken off again"));
  EXPECT_EQ(jobs::queued(), 1u);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: take off everything on Jason: ran"), 1);
  wardrobe::stayUndressed() = false;
  worldtest::onGame([] { wardrobe::toggleStayUndressed(); });
  EXPECT_TRUE(worldtest::hasNotice("Stay Undressed off: Put Clothes Back dresses you"));
  // Stopping tells once.
  worldtest::onGame([] { wardrobe::stopStayUndressed("you put something on"); });
  EXPECT_EQ(logCount("wardrobe: stay undressed off: "), 0) << "already off";
}

TEST_F(Undress, TakeOffEverythingOnAPed) {
  const game::Entity ped = pedOf(kModel);
  const std::string label = labelOf(ped);
  onGameLong([&] { wardrobe::takeOffEverything(ped, label); });
  EXPECT_EQ(logCount("wardrobe: take off everything on " + label +
                     ": ran; body layers there; asked 3 [shirts pants shoes], off 3, back 0, left on 0 []"),
            1);
  EXPECT_TRUE(worldtest::hasNotice(label + ": 3 pieces off"));
  EXPECT_FALSE(wears(ped, h("tg_shoes_a")));
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->ownRemembered);
  EXPECT_TRUE(std::any_of(r->own.begin(), r->own.end(),
                          [](const wardrobe::WornPiece& p) { return p.item == h("tg_shoes_a"); }))
      << "remembered before the strip";
  // Again: nothing left that comes off.
  onGameLong([&] { wardrobe::takeOffEverything(ped, label); });
  EXPECT_TRUE(worldtest::hasNotice(label + " isn't wearing anything that comes off"));
  onGameLong([&] { wardrobe::takeOffEverything(game::Entity{}, "Nobody"); });
  EXPECT_TRUE(worldtest::hasNotice("Nobody is gone"));
}

TEST_F(Undress, PutClothesBackPieceByPiece) {
  const game::Entity ped = pedOf(kModel);
  const std::string label = labelOf(ped);
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_TRUE(worldtest::hasNotice(label + " is in its own clothes: Lumicade hasn't changed them"));
  EXPECT_EQ(logCount("wardrobe: put clothes back on "), 0);
  // Changed twice: the hat on, then the shirt off; the own clothes are the first ones.
  onGameLong([&] {
    wardrobe::putOnPiece(ped, label, h("tg_hats_a"), "Test Cap", true, 0);
    wardrobe::takeOffPiece(ped, label, h("tg_shirts_a"), h("shirts"), "Test Shirt", true);
  });
  ASSERT_TRUE(wears(ped, h("tg_hats_a")));
  ASSERT_FALSE(wears(ped, h("tg_shirts_a")));
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_EQ(logCount("wardrobe: put clothes back on " + label + ": 1 off, 1 of 1 back on, 0 didn't load, 0 without a key"),
            1);
  EXPECT_TRUE(worldtest::hasNotice(label + " is back in its own clothes"));
  EXPECT_TRUE(wears(ped, h("tg_shirts_a")));
  EXPECT_FALSE(wears(ped, h("tg_hats_a")));
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->added.empty());
  // The second time takes nothing off and puts nothing on.
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_EQ(logCount("wardrobe: put clothes back on " + label + ": 0 off, 0 of 0 back on, 0 didn't load, 0 without a key"),
            1);
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->ownRemembered);
}

// An own piece of the extra-pieces table whose row has no pack gets the
// default pack's key; the stand-in shows it only under that pack.
TEST_F(Undress, PutClothesBackAnExtraPieceOfNoPack) {
  const game::Entity ped = pedOf(0x1112);
  const std::string label = labelOf(ped);
  uint32_t item = 0;
  worldtest::onGame([&] {
    for (size_t i = 1; i < wardrobe::extraRowCount() && !item; ++i)
      if (wardrobe::extraRow(i).pack == 0 && wardrobe::extraRow(i).kind == 1) item = wardrobe::extraRow(i).item;
  });
  ASSERT_NE(item, 0u);
  setting("clothing-extra", util::format("%08X:%08X:shirts:1", item, wardrobe::kDefaultPack));
  std::vector<tgclothing::Piece> own = tgclothing::worn(w(ped));
  own.push_back({item, h("shirts")});
  tgclothing::setPieces(w(ped), own);
  worldtest::onGame([&] { wardrobe::rememberOwnClothes(ped); });
  std::vector<tgclothing::Piece> without;
  for (const tgclothing::Piece& p : own)
    if (p.item != item) without.push_back(p);
  tgclothing::setPieces(w(ped), without);
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_EQ(logCount("0 off, 1 of 1 back on, 0 didn't load, 0 without a key"), 1);
  EXPECT_TRUE(wears(ped, item));
}

// Own pieces without keys on a model with looks: its known look goes on, an
// unknown look is left to Character Looks.
TEST_F(Undress, PutClothesBackKeylessPieces) {
  const game::Entity ped = pedOf(kModel);
  const std::string label = labelOf(ped);
  std::vector<tgclothing::Piece> own = tgclothing::worn(w(ped));
  own.push_back({0x0BADF00D, h("shirts")});
  tgclothing::setPieces(w(ped), own);
  worldtest::onGame([&] { wardrobe::rememberOwnClothes(ped); });
  tgclothing::setPieces(w(ped), tgclothing::worn(w(pedOf(0x1112))));
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_EQ(logCount("wardrobe: put clothes back on " + label +
                     ": 1 of its own pieces have no key and its look isn't known"),
            1);
  EXPECT_TRUE(worldtest::hasNotice(label + "'s own clothes can't be put back piece by piece: put on the look it wore in "
                                           "Character Looks"));
  wardrobe::findPedRecord(ped)->ownLook = 1;
  onGameLong([&] { wardrobe::putClothesBack(ped, label); });
  EXPECT_EQ(logCount("wardrobe: put clothes back on " + label + ": its own look 1; look "), 1);
  EXPECT_TRUE(worldtest::hasNotice(label + " is back in its own clothes (look 1)"));
  EXPECT_TRUE(wears(ped, h("tg_jackets_a")));
  EXPECT_EQ(wardrobe::findPedRecord(ped)->putOnLook, 1);
}

TEST_F(Undress, StoryRequestsOnThePlayer) {
  setting("inv-wardrobes", "0");
  worldtest::onGame([] { wardrobe::takeOffEverythingOnPlayer(); });
  ASSERT_EQ(jobs::queued(), 1u);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: take off everything on Jason: ran"), 1);
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::putStoryClothesBack(); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you asked for the clothes back"), 1);
  drainJobs();
  // No wardrobe in the game here: the dressing says why.
  const std::vector<std::string> said = worldtest::notices();
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& n) { return n.rfind("Jason: couldn't dress the character: ", 0) == 0; }),
            1)
      << ::testing::PrintToString(said);
}
}  // namespace
