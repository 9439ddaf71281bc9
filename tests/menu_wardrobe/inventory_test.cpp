// The story wardrobe in the game inventory: the walk's limits and answers,
// the cache's index, the held outfit and the game's stored outfits, and kit pins.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/outfits.h"
#include "testgame/world_custody.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

// Clears the cached wardrobe, the kit pins and the ped records before a test, and puts the
// inventory settings back after it.
struct Inventory : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetStoryWardrobe();
    wardrobe::clearPedRecords();
  }
  void TearDown() override {
    // A test may end with these still set: the last row of Walk leaves 10000 wardrobe entries
    // behind. They go back to 0 while the base fixture is still up.
    for (const char* k : {"inv-wardrobes", "inv-root-children", "inv-wardrobe-entries"}) setting(k, "0");
    dataFile(L"outfits.ini", "");  // a stripped look's mark
    Fixture::TearDown();
  }
};

// Brings Lucia into the world and copies the two words of her world entity into the game's entity
// type, which the wardrobe calls take.
game::Entity lucia() {
  const ::world::Entity p = custody::bringIn(custody::kLucia);
  return {p.a, p.b};
}

// Each row sets up an inventory, asks for a wardrobe and compares the answer. A ped outside the
// story is tried last, since it is refused with a reason of its own.
TEST_F(Inventory, Walk) {
  const game::Entity stranger = pedOf(0x1111);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    bool lucia;
    // Which character's wardrobe to look for: 0 is Lucia, 1 is Jason, and -1 takes the character
    // from the ped. It is a preference: with one wardrobe in Lucia's inventory, asking for 1 still
    // gives hers, character 0.
    int wanted;
    bool found;
    const char* why;
    // The rows that expect no wardrobe leave this and the entry count out. Both are then zero, and
    // the loop moves on before it compares them.
    int character;
    size_t entries;
  };
  const Case cases[] = {
      {"no wardrobes under the nodes", {}, false, -1, false, "no character wardrobe found"},
      {"no wardrobe item at all", {{"inv-no-wardrobe", "1"}}, false, -1, false,
       "no wardrobe in this character's inventory"},
      {"Jason's own", {{"inv-wardrobes", "1"}}, false, -1, true, "", 1, 7},
      {"two nodes, Jason asked", {{"inv-wardrobes", "2"}}, false, 1, true, "", 1, 7},
      {"two nodes, Lucia asked", {{"inv-wardrobes", "2"}}, false, 0, true, "", 0, 2},
      {"two nodes, from the ped", {{"inv-wardrobes", "2"}}, false, -1, true, "", 1, 7},
      {"Lucia's inventory", {{"inv-wardrobes", "1"}}, true, -1, true, "", 0, 3},
      {"Lucia's, Jason asked: the first", {{"inv-wardrobes", "1"}}, true, 1, true, "", 0, 3},
      {"a wardrobe past the 64th root child", {{"inv-root-children", "100"}}, false, 1, false,
       "no character wardrobe found"},
      {"a wardrobe within the 64", {{"inv-root-children", "50"}}, false, 1, true, "", 1, 2},
      {"10000 entries", {{"inv-wardrobes", "1"}, {"inv-wardrobe-entries", "10000"}}, false, 1, true, "", 1, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings carry over from row to row. Without this the second row's missing wardrobe item
    // would make the later rows fail too.
    for (const char* k : {"inv-no-wardrobe", "inv-wardrobes", "inv-root-children", "inv-wardrobe-entries"})
      setting(k, "0");
    for (const auto& s : c.settings) setting(s.first, s.second);
    const game::Entity ped = c.lucia ? lucia() : worldtest::me();
    wardrobe::CharacterWardrobe got;
    // A marker rather than an empty string: it shows that a successful search doesn't write to the
    // reason at all, not even to clear it.
    std::string why = "untouched";
    bool found = false;
    menufx::onGame([&] { found = wardrobe::findCharacterWardrobe(ped, got, &why, c.wanted); });
    EXPECT_EQ(found, c.found);
    if (!c.found) {
      EXPECT_EQ(why, c.why);
      continue;
    }
    EXPECT_EQ(why, "untouched") << "left alone on success";
    EXPECT_EQ(got.character, c.character);
    EXPECT_EQ(got.entries.size(), c.entries);
    // The id follows the ped and not the wanted character. Asking for Jason on Lucia's ped still
    // reads inventory 8.
    EXPECT_EQ(got.inventoryId, c.lucia ? 8u : 7u);
  }
  wardrobe::CharacterWardrobe got;
  std::string why;
  // The record is a fresh one, so the id of all ones checked below is what a caller finds when the
  // ped was refused.
  menufx::onGame([&] { EXPECT_FALSE(wardrobe::findCharacterWardrobe(stranger, got, &why, -1)); });
  EXPECT_EQ(why, "this ped has no wardrobe (only the story characters do)");
  EXPECT_EQ(got.inventoryId, 0xFFFFFFFFu);
}

// Reads the wardrobe into the cache, looks items up in it by hash, then makes a second read fail
// to see that nothing of the first is left.
TEST_F(Inventory, CacheIndexAndWornItems) {
  setting("inv-wardrobes", "1");
  std::vector<uint32_t> worn;
  bool read = false;
  menufx::onGame([&] {
    // An ASSERT inside the lambda leaves just the lambda. The test then goes on with read still
    // false and worn empty, so the checks after the call fail as well.
    ASSERT_TRUE(wardrobe::readCharacterWardrobe());
    const wardrobe::WardrobeEntry* hat = wardrobe::wardrobeEntryOf(h("tg_hats_a"));
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(hat->equipped) << "the equipped second copy wins";
    const wardrobe::WardrobeEntry* jacket = wardrobe::wardrobeEntryOf(h("tg_jackets_a"));
    ASSERT_NE(jacket, nullptr);
    EXPECT_FALSE(jacket->equipped);
    EXPECT_EQ(wardrobe::wardrobeEntryOf(0x12345678), nullptr);
    worn = wardrobe::wornStoryItems(&read);
  });
  EXPECT_TRUE(read);
  EXPECT_EQ(worn, (std::vector<uint32_t>{h("tg_shirts_a"), h("tg_pants_a"), h("tg_shoes_a"), h("tg_hats_a")}))
      << "equipped, in entry order, without the body item";

  setting("inv-wardrobes", "0");
  menufx::onGame([&] {
    EXPECT_FALSE(wardrobe::readCharacterWardrobe());
    EXPECT_EQ(wardrobe::lastWardrobeError(), "no character wardrobe found");
    EXPECT_EQ(wardrobe::wardrobeEntryOf(h("tg_hats_a")), nullptr) << "a failed read leaves the cache empty";
  });
}

// The argument true lets a save go on again and takes one hold away; false adds one. The count
// runs 0, 0 (a release too many), 1, 2, 1, 0, so a stray release can't push it below zero and
// cancel a later hold.
TEST_F(Inventory, HoldsAndHeldOutfit) {
  wardrobe::holdStoryOutfitSave(true);
  EXPECT_EQ(wardrobe::storyOutfitHolds(), 0);
  wardrobe::holdStoryOutfitSave(false);
  wardrobe::holdStoryOutfitSave(false);
  wardrobe::holdStoryOutfitSave(true);
  EXPECT_EQ(wardrobe::storyOutfitHolds(), 1);
  wardrobe::holdStoryOutfitSave(true);
  EXPECT_EQ(wardrobe::storyOutfitHolds(), 0);
  // The override is kept per character: setting Jason's leaves Lucia's at 0, which stands for
  // none.
  menufx::onGame([&] {
    wardrobe::setStoryOutfitOverride(game::kJasonId, 0xABCD0001);
    EXPECT_EQ(wardrobe::storyOutfitOverride(game::kJasonId), 0xABCD0001u);
    EXPECT_EQ(wardrobe::storyOutfitOverride(game::kLuciaId), 0u);
  });
}

// Goes through four calls: a look that is kept, one with no current outfit, one where storing
// faults, and one without a ped.
TEST_F(Inventory, KeepLookAsGameOutfit) {
  const game::Entity me = worldtest::me();
  std::string why;
  bool kept = false;
  menufx::onGame([&] { kept = wardrobe::keepLookAsGameOutfit(me, game::kJasonId, &why); });
  EXPECT_TRUE(kept) << why;
  EXPECT_EQ(logCount("look kept as the outfits the game holds for Jason: outfit 0F7F0001, filled 1 / 1, kept 1 / 1, "
                     "last step 9"),
            1);
  std::vector<uint32_t> items;
  // The look has to be in the game under two ids: a fixed one and the character's current outfit,
  // 0F7F0001, which the log line names.
  ASSERT_TRUE(tgoutfits::stored(game::kJasonId, 0x3DB5F65A, &items));
  EXPECT_FALSE(items.empty());
  EXPECT_TRUE(tgoutfits::stored(game::kJasonId, 0x0F7F0001, &items));

  // With no current outfit the first store still answers 1 but the second answers -2. One of two
  // isn't enough, so the call reports failure.
  setting("outfit-current", "0");
  menufx::onGame([&] { kept = wardrobe::keepLookAsGameOutfit(me, game::kJasonId, &why); });
  EXPECT_FALSE(kept);
  EXPECT_EQ(why, "the game didn't take it");
  EXPECT_EQ(logCount("outfit 00000000, filled 1 / 1, kept 1 / -2, last step 9, NOT kept"), 1);

  // A faulting set native: the hook's native gate catches it and answers 0,
  // so the look is not kept and the calls stay on.
  setting("outfit-current", "0F7F0001");
  setting("outfit-store-fault", "1");
  menufx::onGame([&] { kept = wardrobe::keepLookAsGameOutfit(me, game::kJasonId, &why); });
  // Cleared before the checks, so the fault covers this one call and not the one with the empty
  // entity.
  setting("outfit-store-fault", "0");
  EXPECT_FALSE(kept);
  EXPECT_EQ(logCount("filled 1 / 1, kept 0 / 0, last step 9, NOT kept"), 1);

  menufx::onGame([&] { kept = wardrobe::keepLookAsGameOutfit(game::Entity{}, game::kJasonId, &why); });
  EXPECT_FALSE(kept);
  EXPECT_EQ(why, "the character isn't here");
}

// Takes the shirt off, has the game put it back once, and expects a second removal to last. A held
// outfit is set first so that there is one to clear.
TEST_F(Inventory, UndressToStay) {
  const game::Entity me = worldtest::me();
  setting("outfit-held", "0AB0C0D0");
  // The game puts the shirt back at the first read after the first removal.
  tgclothing::setComeBack({{1, 1}});
  bool stayed = false;
  std::string report;
  onGameLong([&] { stayed = wardrobe::undressToStay(me, "Jason", {h("shirts")}, &report); });
  EXPECT_TRUE(stayed) << report;
  EXPECT_EQ(report, "held outfit 0AB0C0D0 cleared, kept outfit written without them, 0 of 1 still back");
  EXPECT_EQ(tgoutfits::held(game::kJasonId), 0u);
  // Character 1 is Jason. TearDown empties outfits.ini because this mark would otherwise reach the
  // next test.
  EXPECT_TRUE(wardrobe::strippedLook(1));
  EXPECT_EQ(logCount("wardrobe: Jason: 1 categories the game put back [shirts]"), 1);
  EXPECT_EQ(tgclothing::removals(), 2) << "taken off again after it came back";
}

TEST_F(Inventory, KitPins) {
  // 24 pins; the 25th evicts the least recently worn.
  for (int i = 0; i < 24; ++i) wardrobe::pinKit(0x1000 + i, 0x500 + i, i == 5 ? 1.0 : 10.0 + i);
  // Model 0x1005 was worn at 1.0 and the other pins between 10.0 and 33.0, so it is the one to go,
  // though five pins were made before it.
  wardrobe::pinKit(0x2000, 0x600, 50.0);
  ASSERT_EQ(wardrobe::kitPins().size(), 24u);
  for (const wardrobe::KitPin& p : wardrobe::kitPins()) EXPECT_NE(p.model, 0x1005u);
  EXPECT_EQ(wardrobe::kitPins().back().model, 0x2000u);
  // A pin is due for a refresh 3 s after it was worn: 50.0 + 3.0.
  EXPECT_DOUBLE_EQ(wardrobe::kitPins().back().nextRefresh, 53.0);

  // One pin's 65th item drops its first.
  wardrobe::resetStoryWardrobe();
  for (uint32_t i = 0; i < 65; ++i) wardrobe::pinKit(0x3000, 0x700 + i, 1.0);
  // The last item is pinned again. It must not be added twice, or the full list would drop 0x701
  // as well; just the time of wear moves on to 2.0.
  wardrobe::pinKit(0x3000, 0x700 + 64, 2.0);
  ASSERT_EQ(wardrobe::kitPins().size(), 1u);
  ASSERT_EQ(wardrobe::kitPins()[0].items.size(), 64u);
  EXPECT_EQ(wardrobe::kitPins()[0].items.front(), 0x701u);
  EXPECT_DOUBLE_EQ(wardrobe::kitPins()[0].lastWorn, 2.0);

  // Unworn for 120 s lets go; a worn piece keeps its pin.
  wardrobe::resetStoryWardrobe();
  std::vector<uint32_t> worn;
  menufx::onGame([&] { worn = wardrobe::wornItemHashes(worldtest::me()); });
  ASSERT_FALSE(worn.empty());
  wardrobe::pinKit(0x4000, 0xDEAD0001, 100.0);
  wardrobe::pinKit(0x4001, worn[0], 100.0);
  // The first pass, at 150, finds 0xDEAD0001 unworn for 50 s and keeps it, and notes the worn
  // piece as seen at 150.
  menufx::onGame([&] { wardrobe::releaseUnwornKitPins(150.0); });
  EXPECT_EQ(wardrobe::kitPins().size(), 2u);
  menufx::onGame([&] { wardrobe::releaseUnwornKitPins(155.0); });
  EXPECT_EQ(wardrobe::kitPins().size(), 2u) << "paced at 10 s";
  // 220 - 100 is exactly 120 s, so the limit itself already lets go. The other pin's time of wear
  // moves to 220 because its piece is on the ped.
  menufx::onGame([&] { wardrobe::releaseUnwornKitPins(220.0); });
  ASSERT_EQ(wardrobe::kitPins().size(), 1u);
  EXPECT_EQ(wardrobe::kitPins()[0].model, 0x4001u);
  EXPECT_DOUBLE_EQ(wardrobe::kitPins()[0].lastWorn, 220.0);
  EXPECT_EQ(logCount("kit pin for model 0000000000004000 let go: none of its 1 piece worn for 120 s"), 1);
}

TEST_F(Inventory, TakeablePieces) {
  const game::Entity ped = pedOf(0x1111);
  // Four pieces on the ped, two of them takeable: the head is part of the body, and the last
  // tattoo has an item hash the catalogue doesn't know. The result keeps the order they are worn
  // in.
  tgclothing::setPieces({ped.a, ped.b}, {{h("tg_heads_a"), h("heads")},
                                          {h("tg_shirts_a"), h("shirts")},
                                          {h("tg_tattoo_a"), h("tattoos")},
                                          {0x0BADF00D, h("tattoos")}});
  std::vector<metaped::Worn> out;
  menufx::onGame([&] { out = wardrobe::takeablePieces(ped); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].item, h("tg_shirts_a"));
  EXPECT_EQ(out[1].item, h("tg_tattoo_a"));
}
TEST_F(Inventory, KitPinRefresh) {
  // A model with a look of its own keeps its pin; one the game doesn't list lets go.
  wardrobe::pinKit(0xFBF1DAE41545B75Dull, 0x701, 10.0);
  wardrobe::pinKit(0x0DDBA11ull, 0x702, 10.0);
  menufx::onGame([] { wardrobe::refreshKitPins(12.0); });
  EXPECT_EQ(wardrobe::kitPins().size(), 2u) << "not due before 3 s";
  // Both pins were worn at 10.0, so they fall due at exactly 13.0. The one that stays gets its
  // next refresh at 16.0.
  menufx::onGame([] { wardrobe::refreshKitPins(13.0); });
  ASSERT_EQ(wardrobe::kitPins().size(), 1u);
  EXPECT_EQ(wardrobe::kitPins()[0].model, 0xFBF1DAE41545B75Dull);
  EXPECT_DOUBLE_EQ(wardrobe::kitPins()[0].nextRefresh, 16.0);
  EXPECT_EQ(logCount("wardrobe: kit pin for model 0000000000DDBA11 let go: that model isn't in the game's model list"),
            1);
  // The model lookup gone: every pin lets go.
  wardrobe::pinKit(0x0DDBA12ull, 0x703, 13.0);
  setting("clothing-fault", "model-lookup");
  // At 16.0 both pins are due: the kept one from its last refresh, the new one from being pinned
  // at 13.0. A pin that wasn't due would stay and hide the result.
  menufx::onGame([] { wardrobe::refreshKitPins(16.0); });
  setting("clothing-fault", "none");
  EXPECT_TRUE(wardrobe::kitPins().empty());
}
}  // namespace
