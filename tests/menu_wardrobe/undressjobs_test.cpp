// Take Off Everything and Put Clothes Back on the player: a model without a
// body, a change of character before the job, the record of what came off
// (twice in a row, a change in between), the Character selector, and Jason
// in a look of Wear Their Look (only accessories come off).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "peds/wearlook.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/outfits.h"
#include "testgame/world_custody.h"
#include "wardrobe/dressing.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/undressrecord.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }

struct UndressJobs : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetUndressRecords();
    setting("inv-wardrobes", "1");
    dataFile(L"wear_look.ini", "");
    wearlook::resetState();
  }
  void TearDown() override {
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    wearlook::resetState();
    dataFile(L"wear_look.ini", "");
    wardrobe::characterOverride() = 0;
    wardrobe::resetUndressRecords();
    setting("inv-wardrobes", "0");
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

int timesWorn(const game::Entity& ped, uint32_t item) {
  int n = 0;
  for (const tgclothing::Piece& p : tgclothing::worn(w(ped))) n += p.item == item;
  return n;
}
void takeOff(const game::Entity& ped, const std::string& name) {
  uint64_t model = 0;
  worldtest::onGame([&] { model = game::entityModel(ped); });
  onGameLong([&] { wardrobe::runTakeOffEverything(ped, model, name); });
}
void putBack(int character, const std::string& name) {
  onGameLong([&] { wardrobe::runPutClothesBack(character, name); });
}

// A model with no body under its clothes: only the accessories come off.
TEST_F(UndressJobs, AModelWithoutABody) {
  const game::Entity ped = pedOf(0x1112);
  tgclothing::setPieces(w(ped), {{h("tg_shirts_a"), h("shirts")}, {h("tg_pants_a"), h("pants")},
                                 {h("tg_shades_a"), h("shades")}});
  ::world::setPlayer(w(ped));
  std::string name;
  worldtest::onGame([&] { name = wardrobe::pedName(ped); });
  takeOff(ped, name);
  EXPECT_TRUE(worldtest::hasNotice(name + ": 1 piece off (accessories only: this model has no body under its clothes)"))
      << (worldtest::notices().empty() ? "" : worldtest::notices().back());
  EXPECT_EQ(timesWorn(ped, h("tg_shades_a")), 0);
  EXPECT_EQ(timesWorn(ped, h("tg_shirts_a")), 1);
}

TEST_F(UndressJobs, ChangedCharacterBeforeTheJob) {
  const game::Entity me = worldtest::me();
  uint64_t model = 0;
  worldtest::onGame([&] { model = game::entityModel(me); });
  onGameLong([&] { wardrobe::runTakeOffEverything(me, model + 1, "Jason"); });
  EXPECT_TRUE(worldtest::hasNotice("You changed character before the clothes came off"));
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 1);
}

// Twice in a row: the record keeps one entry per item; Put Clothes Back
// dresses from the wardrobe and puts back the shades once, then the record
// is gone.
TEST_F(UndressJobs, TwiceThenPutBackOnce) {
  const game::Entity me = worldtest::me();
  std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(me));
  dressed.push_back({h("tg_shades_a"), h("shades")});
  tgclothing::setPieces(w(me), dressed);
  takeOff(me, "Jason");
  ASSERT_EQ(timesWorn(me, h("tg_shades_a")), 0);
  ASSERT_EQ(timesWorn(me, h("tg_shirts_a")), 0);
  const wardrobe::UndressRecord* first = wardrobe::undressRecord(1);
  ASSERT_NE(first, nullptr);
  const size_t pieces = first->pieces.size();
  takeOff(me, "Jason");
  const wardrobe::UndressRecord* second = wardrobe::undressRecord(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->pieces.size(), pieces) << "nothing new, nothing twice";
  putBack(1, "Jason");
  EXPECT_TRUE(worldtest::hasNotice("Jason is dressed again"));
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 1) << "from the wardrobe";
  EXPECT_EQ(timesWorn(me, h("tg_shades_a")), 1) << "the extra piece, once";
  EXPECT_EQ(wardrobe::undressRecord(1), nullptr);
  // Used up: the next Put Clothes Back dresses from the wardrobe only.
  std::vector<tgclothing::Piece> noShades = tgclothing::worn(w(me));
  noShades.erase(std::remove_if(noShades.begin(), noShades.end(),
                                [](const tgclothing::Piece& p) { return p.item == h("tg_shades_a"); }),
                 noShades.end());
  tgclothing::setPieces(w(me), noShades);
  putBack(1, "Jason");
  EXPECT_EQ(timesWorn(me, h("tg_shades_a")), 0);
}

// Something changed between the two: only the wardrobe dressing runs.
TEST_F(UndressJobs, AChangeInBetweenSkipsTheExtras) {
  const game::Entity me = worldtest::me();
  std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(me));
  dressed.push_back({h("tg_shades_a"), h("shades")});
  tgclothing::setPieces(w(me), dressed);
  takeOff(me, "Jason");
  std::vector<tgclothing::Piece> now = tgclothing::worn(w(me));
  now.push_back({h("tg_watches_a"), h("watches")});
  tgclothing::setPieces(w(me), now);
  putBack(1, "Jason");
  EXPECT_TRUE(worldtest::hasNotice("Jason is dressed again"));
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 1);
  EXPECT_EQ(timesWorn(me, h("tg_shades_a")), 0);
}

// The selector on Lucia while Jason plays: the job dresses Jason and the
// selector reads Lucia again afterwards.
TEST_F(UndressJobs, PutBackKeepsTheSelector) {
  const game::Entity me = worldtest::me();
  takeOff(me, "Jason");
  ASSERT_EQ(timesWorn(me, h("tg_shirts_a")), 0);
  wardrobe::characterOverride() = 2;
  putBack(1, "Jason");
  EXPECT_TRUE(worldtest::hasNotice("Jason is dressed again"));
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 1);
  EXPECT_EQ(wardrobe::characterOverride(), 2);
}
// The game puts the clothes back twice during the strip: they are taken off
// so that they stay, and count as off; Put Clothes Back then keeps the
// dressed look as the game's outfit.
TEST_F(UndressJobs, ClothesTheGamePutsBackStayOff) {
  const game::Entity me = worldtest::me();
  tgclothing::setComeBack({{1, 1}, {2, 2}});
  takeOff(me, "Jason");
  EXPECT_GE(logCount(" categories the game put back ["), 1);
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 0);
  const std::vector<std::string> said = worldtest::notices();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().find("put back by the game"), std::string::npos) << said.back();
  EXPECT_EQ(said.back().rfind("Jason: ", 0), 0u) << said.back();
  EXPECT_NE(said.back().find(" pieces off"), std::string::npos) << said.back();
  EXPECT_TRUE(wardrobe::strippedLook(1)) << "the held outfit had to go";
  putBack(1, "Jason");
  EXPECT_TRUE(worldtest::hasNotice("Jason is dressed again"));
  EXPECT_EQ(timesWorn(me, h("tg_shirts_a")), 1);
  EXPECT_FALSE(wardrobe::strippedLook(1)) << "the dressed look kept as the game's outfit";
}

// Stay Undressed keeps the stripped look as Jason's outfit; the next
// dressing action keeps the dressed look instead, also after a restart.
TEST_F(UndressJobs, DressingAgainKeepsTheDressedLookAsTheGamesOutfit) {
  const game::Entity me = worldtest::me();
  const auto stored = [](uint32_t item) {
    std::vector<uint32_t> items;
    if (!tgoutfits::stored(game::kJasonId, 0x3DB5F65A, &items)) return -1;
    return (int)std::count(items.begin(), items.end(), item);
  };
  std::string dressed;
  onGameLong([&] {
    wardrobe::readCharacterWardrobe();
    dressed = wardrobe::storyOutfitText();
  });
  ASSERT_FALSE(dressed.empty());
  const struct Case {
    const char* what;
    bool restart;
    std::function<void()> dress;  // on the game thread
    const char* item;             // on him again, and in the game's outfit
  } cases[] = {
      {"an outfit worn", false, [dressed] { wardrobe::changeIntoOutfit(dressed, "Outfit 1"); }, "tg_shirts_a"},
      {"a piece put on", false, [] { wardrobe::toggleStoryPiece(h("tg_jackets_a"), "Test Jacket", true); },
       "tg_jackets_a"},
      {"Put Clothes Back after a restart", true,
       [] { jobs::enqueue("back", [] { wardrobe::runPutClothesBack(1, "Jason"); }); }, "tg_shirts_a"},
  };
  const std::vector<tgclothing::Piece> own = tgclothing::worn(w(me));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dataFile(L"outfits.ini", "");
    tgclothing::setPieces(w(me), own);
    // Stay Undressed through three rounds of the game putting his clothes back.
    wardrobe::resetUndress();
    wardrobe::stayUndressed() = true;
    for (int round = 0; round < 3; ++round) {
      tgclothing::setPieces(w(me), own);
      const double t = 1000 + round;
      worldtest::onGame([t] { wardrobe::tick(t); });
    }
    drainJobs();
    ASSERT_EQ(timesWorn(me, h("tg_shirts_a")), 0);
    ASSERT_EQ(stored(h("tg_shirts_a")), 0) << "the stripped look kept as the game's outfit";
    if (c.restart) {
      wardrobe::resetStoryWardrobe();
      wardrobe::resetUndress();
    }
    worldtest::onGame([&] { c.dress(); });
    drainJobs();
    EXPECT_EQ(timesWorn(me, h(c.item)), 1);
    EXPECT_EQ(stored(h(c.item)), 1) << "the dressed look is the game's outfit";
    EXPECT_FALSE(wardrobe::strippedLook(1));
  }
  wardrobe::stayUndressed() = false;
  dataFile(L"outfits.ini", "");
}

// Jason in the sailor's look of Wear Their Look: Take Off Everything takes
// only the accessories off (and off the look too); the look's clothes, body,
// head and hair stay.
TEST_F(UndressJobs, OverAWornLookOnlyAccessoriesComeOff) {
  struct Case {
    const char* what;
    int look;                          // the sailor's look 0 or 1 (1 wears shades)
    std::vector<const char*> extra;    // put on over the look
    std::vector<const char*> off;      // what comes off
    const char* categories;            // the accessory categories taken off
  };
  const Case cases[] = {
      {"shades in the look", 1, {}, {"tg_shades_a"}, "shades"},
      {"and a watch over it", 1, {"tg_watches_a"}, {"tg_shades_a", "tg_watches_a"}, "shades watches"},
      {"no accessory", 0, {}, {}, ""},
  };
  const uint64_t sailor = util::nameHash("tg_wl_sailor_00");
  for (const Case& c : cases) {
    // Jason afresh in his own clothes, no look chosen.
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    tgclothing::reset();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndressRecords();
    wearlook::resetState();
    dataFile(L"wear_look.ini", "");
    models::load();
    int worn = -2;
    std::string reason;
    onGameLong([&] { worn = wearlook::wear(sailor, c.look, &reason); });
    ASSERT_EQ(worn, 1) << c.what << ": " << reason;
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    const game::Entity me = worldtest::me();
    std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(me));
    for (const char* item : c.extra) {
      const std::string name(item);
      dressed.push_back({h(item), h(name.substr(3, name.rfind('_') - 3).c_str())});
    }
    tgclothing::setPieces(w(me), dressed);
    bool on = false;
    std::string name;
    worldtest::onGame([&] {
      on = wearlook::isOnPlayer();
      name = wardrobe::pedName(me);
    });
    ASSERT_TRUE(on) << c.what;
    ASSERT_EQ(name, "Jason") << c.what;
    const int strips = logCount("wardrobe: take off everything on Jason had [");
    const size_t seen = worldtest::notices().size();
    takeOff(me, name);

    std::vector<uint32_t> expected;
    for (const tgclothing::Piece& p : dressed)
      if (std::none_of(c.off.begin(), c.off.end(), [&](const char* i) { return h(i) == p.item; }))
        expected.push_back(p.item);
    std::vector<uint32_t> now;
    for (const tgclothing::Piece& p : tgclothing::worn(w(me))) now.push_back(p.item);
    std::sort(expected.begin(), expected.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, expected) << c.what << ": the look's clothes, body, head and hair stay";
    EXPECT_GE(expected.size(), 6u) << c.what;
    EXPECT_EQ(logCount("wardrobe: take off everything on Jason had ["), strips) << c.what << ": no strip";
    EXPECT_EQ(logCount(util::format("wardrobe: take off everything on Jason in a look: accessories only [%s], %zu off",
                                    c.categories, c.off.size())),
              1)
        << c.what;
    const std::string said = util::format("Jason: %zu accessor%s off. On a look from Wear Their Look its clothes stay: "
                                          "its body was built for them",
                                          c.off.size(), c.off.size() == 1 ? "y" : "ies");
    ASSERT_GT(worldtest::notices().size(), seen) << c.what;
    EXPECT_EQ(worldtest::notices().back(), said) << c.what;
    // Taken off the look too, so that keeping it on doesn't put them back.
    std::vector<uint32_t> keptOff = wearlook::lookChanges(wearlook::kJason).keptOff;
    std::vector<uint32_t> wanted;
    for (const char* i : c.off) wanted.push_back(h(i));
    std::sort(keptOff.begin(), keptOff.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(keptOff, wanted) << c.what;
    EXPECT_EQ(wardrobe::undressRecord(1), nullptr) << c.what << ": nothing to put back beyond the look";
  }
}
}  // namespace
