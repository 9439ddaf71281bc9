// Jason changed into a story outfit: two picked quickly, the wardrobe
// switched and one build, an outfit already on (by its exact pieces, and
// dressing in place), items outside the catalogue and the wardrobe, and a
// look for a character who isn't alive.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "peds/metaped.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/dressing.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/requests.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
using Names = std::vector<std::string>;

struct OutfitChange : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetToList();
    wardrobe::resetOutfitChange();
    wardrobe::characterOverride() = 0;
    setting("inv-wardrobes", "1");  // Jason: shirt, pants, shoes, a cap worn; a jacket and a cap not
  }
  void TearDown() override {
    drainJobs();
    setting("inv-wardrobes", "0");
    setting("inv-give-never", "0");
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
  static void change(const std::string& text, const std::string& name) {
    worldtest::onGame([&] { wardrobe::changeIntoOutfit(text, name); });
    drainJobs();
  }
};

std::string items(std::initializer_list<const char*> names) {
  std::string out;
  for (const char* n : names) out += util::format(out.empty() ? "%08X" : ",%08X", (unsigned)h(n));
  return out;
}
bool equipped(uint32_t item) {
  bool on = false;
  worldtest::onGame([&] {
    wardrobe::readCharacterWardrobe();
    const wardrobe::WardrobeEntry* e = wardrobe::wardrobeEntryOf(item);
    on = e && e->equipped;
  });
  return on;
}
const std::string kWorn = items({"tg_shirts_a", "tg_pants_a", "tg_shoes_a", "tg_hats_a"});

// Two outfits picked quickly: the first job finds a newer change and does nothing.
TEST_F(OutfitChange, OnlyTheLastPickRuns) {
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] {
    wardrobe::changeIntoOutfit(items({"tg_shirts_a", "tg_pants_a", "tg_shoes_a", "tg_jackets_a"}), "outfit 1");
    wardrobe::changeIntoOutfit(kWorn, "outfit 2");
  });
  EXPECT_EQ(jobs::waitingNames(), (Names{"Changing into outfit 1", "Changing into outfit 2"}));
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you changed into an outfit"), 1);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: outfit 1 skipped: another outfit was picked after it"), 1);
  EXPECT_EQ(logCount("wardrobe: outfit 2 skipped"), 0);
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 1"), 0);
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 2: "), 1);
  EXPECT_FALSE(equipped(h("tg_jackets_a"))) << "the first outfit's jacket stays off";
}

// The wardrobe switched (one item off, one on), then one build.
TEST_F(OutfitChange, TheWardrobeSwitchedAndOneBuild) {
  const game::Entity me = worldtest::me();
  change(items({"tg_shirts_a", "tg_pants_a", "tg_shoes_a", "tg_jackets_a"}), "outfit 4");
  EXPECT_TRUE(equipped(h("tg_jackets_a")));
  EXPECT_FALSE(equipped(h("tg_hats_a")));
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 4: 1 off, 1 on in the wardrobe; one build, "), 1);
  EXPECT_EQ(logCount("wardrobe: Jason in one build: 4 pieces (+0 outside the catalog, by hand), 4 taken by the build"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Jason: outfit 4, exactly as saved"));
  EXPECT_TRUE(wears(me, h("tg_jackets_a")));
  EXPECT_FALSE(wears(me, h("tg_hats_a")));
}

// A live piece outside the catalogue: the build takes the wardrobe's items,
// the piece goes on by hand after it and is kept as one of Jason's live pieces.
TEST_F(OutfitChange, APieceOutsideTheCatalogueAfterTheBuild) {
  const uint32_t extra = 0x00EAF759;  // Casual Tank Top 1, its own pack
  setting("clothing-extra", "00EAF759:5C65B9F9:tanktops:1");
  const game::Entity me = worldtest::me();
  change(kWorn + ",live:00EAF759", "outfit 9");
  EXPECT_EQ(logCount("wardrobe: Jason in one build: 4 pieces (+1 outside the catalog, by hand), 4 taken by the build, 1 "
                     "put on by hand after it, 0 didn't go on"),
            1);
  EXPECT_TRUE(worldtest::hasNotice("Jason: outfit 9, exactly as saved"));
  EXPECT_TRUE(wears(me, extra));
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(me);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::count(r->added.begin(), r->added.end(), extra), 1);
  // An outfit without it, dressed without a build: the live-look rounds take it off.
  setting("clothing-changed-byte", "start-build");
  metaped::resetState();
  change(kWorn, "outfit 10");
  EXPECT_FALSE(wears(me, extra));
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 10: 0 off, 0 on in the wardrobe (already showing: no build); live "
                     "look: 0 of 0 on (0 put on, 1 taken off, 0 rounds)"),
            1);
  EXPECT_TRUE(worldtest::hasNotice("Jason: outfit 10 (1 item changed)"));
}

// An outfit already on: by its exact pieces before any build, and, without
// live dressing, the wardrobe's clothing showing (no build).
TEST_F(OutfitChange, AlreadyOn) {
  const game::Entity me = worldtest::me();
  std::string exact;
  worldtest::onGame([&] { exact = wardrobe::piecesText(wardrobe::wornPieces(me)); });
  ASSERT_FALSE(exact.empty());
  change(kWorn + exact, "outfit 5");
  EXPECT_TRUE(worldtest::hasNotice("Jason is already in outfit 5"));
  EXPECT_EQ(logCount("wardrobe: Jason in one build"), 0) << "no build";
  setting("clothing-changed-byte", "start-build");  // no live dressing
  metaped::resetState();
  change(kWorn, "outfit 6");
  EXPECT_TRUE(worldtest::hasNotice("Jason is already in outfit 6"));
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 6: 0 off, 0 on in the wardrobe (already showing: no build); live "
                     "look: 0 of 0 on"),
            1);
}

// Without live dressing: an item outside catalogue and wardrobe is dropped;
// a catalogue item the wardrobe lacks that the game wouldn't add is worn live.
TEST_F(OutfitChange, ItemsOutsideTheWardrobe) {
  setting("clothing-changed-byte", "start-build");
  setting("inv-give-never", util::format("0x%08X", h("tg_shades_a")));  // the game won't add it
  change(kWorn + ",0BADF00D," + items({"tg_shades_a"}), "outfit 7");
  EXPECT_EQ(wardrobe::refusedItems().count(h("tg_shades_a")), 1u);
  EXPECT_EQ(wardrobe::refusedItems().count(0x0BADF00D), 0u) << "dropped";
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 7: 0 off, 0 on in the wardrobe (already showing: no build); live look: "
                     "1 of 1 on (1 put on"),
            1);
  EXPECT_TRUE(worldtest::hasNotice("Jason: outfit 7 (1 item changed)"));
  EXPECT_TRUE(wears(worldtest::me(), h("tg_shades_a")));
}

// Live dressing puts an item the wardrobe lacks on without asking the game:
// picked on its page afterwards, the game is asked to add it.
TEST_F(OutfitChange, AnItemWornLiveIsNotRefused) {
  const uint32_t shades = h("tg_shades_a");
  bool live = false;
  worldtest::onGame([&] { live = metaped::dressingAvailable(); });
  ASSERT_TRUE(live);
  change(kWorn + "," + items({"tg_shades_a"}), "outfit 9");
  ASSERT_TRUE(wears(worldtest::me(), shades));
  EXPECT_EQ(wardrobe::refusedItems().count(shades), 0u) << "never asked";
  onGameLong([&] { wardrobe::runPieceChange(shades, "Test Shades", true); });
  bool entry = false;
  worldtest::onGame([&] {
    wardrobe::readCharacterWardrobe();
    entry = wardrobe::wardrobeEntryOf(shades) != nullptr;
  });
  EXPECT_TRUE(entry) << "given into the wardrobe";
  EXPECT_EQ(logCount(util::format("wardrobe: the game wouldn't add %08X", (unsigned)shades)), 0);
}

// A look for a character who isn't alive: the wardrobe changed, the look not shown.
TEST_F(OutfitChange, ALookWithTheCharacterDead) {
  worldtest::setState(worldtest::me(), [](entities::State& s) {
    s.dead = true;
    s.health = 0;
  });
  change("look:1", "outfit 3");
  EXPECT_TRUE(worldtest::hasNotice(
      "Jason: outfit 3 saved in the wardrobe (4), but it couldn't be shown: Jason isn't here to put the look on"));
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 3: 4 off, 0 on in the wardrobe; live look not checked (0 pieces): the "
                     "character wasn't dressed"),
            1);
}

// The wardrobe can't be read: nothing changes.
TEST_F(OutfitChange, NoWardrobe) {
  setting("inv-wardrobes", "0");
  setting("inv-no-wardrobe", "1");
  change(kWorn, "outfit 8");
  bool said = false;
  for (const std::string& n : worldtest::notices()) said = said || n.rfind("Wardrobe unavailable: ", 0) == 0;
  EXPECT_TRUE(said);
  EXPECT_EQ(logCount("wardrobe: Jason into outfit 8"), 0);
}

}  // namespace
