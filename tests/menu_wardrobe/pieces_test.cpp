// Piece lists: the text form over its edge cases, the lists read from a ped,
// the waits, the per-ped record, and whom the wardrobe dresses.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/hash.h"
#include "core/made.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pieces.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
uint32_t h(const char* name) { return util::joaat(name); }


// Clearing the per-ped records here means that what a test finds in added, displaced or putOnLook
// was put there by that test.
struct Pieces : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
  }
};

// The player's ped wears the given pieces.
void wear(const game::Entity& ped, std::vector<tgclothing::Piece> pieces) { tgclothing::setPieces(w(ped), pieces); }

// Ten components go on the ped, and the four readers each cut that list differently: clothing,
// other pieces, all pieces, and sorted hashes.
TEST_F(Pieces, ListsReadFromAPed) {
  const game::Entity ped = pedOf(0x1111);
  // The shirt and the tattoo are catalogue items; the mark isn't. It shares the tattoos category
  // with the tattoo, so the split between clothing and other pieces has to come from the item, not
  // the category.
  const uint32_t shirt = h("tg_shirts_a"), tattoo = h("tg_tattoo_a"), mark = 0x0BADF00D;
  // The shirt first without a key (an item the stand-in doesn't know has none), then with one.
  wear(ped, {{h("tg_heads_a"), h("heads")},
             {h("tg_basetops_a"), h("basetops")},
             {0x5EEDBEEF, h("shirts")},
             {shirt, h("shirts")},
             {shirt, h("jackets")},
             {tattoo, h("tattoos")},
             {mark, h("tattoos")},
             {mark, h("tattoos")},
             {0, h("hats")},
             {h("tg_heads_a"), h("heads")}});
  // The list keeps the order of the ped's components, which is why the checks below can go by
  // index: unkeyed item, shirt, tattoo. Head and body base are left out.
  std::vector<wardrobe::WornPiece> worn;
  menufx::onGame([&] { worn = wardrobe::clothingWorn(ped); });
  ASSERT_EQ(worn.size(), 3u) << "the unkeyed item, the shirt once, the catalogue tattoo";
  EXPECT_EQ(worn[0].item, 0x5EEDBEEFu);
  EXPECT_FALSE(worn[0].keyed);
  EXPECT_EQ(worn[1].item, shirt);
  // The shirt is worn under shirts and then under jackets; the first category met is the one kept.
  EXPECT_EQ(worn[1].category, h("shirts"));
  EXPECT_TRUE(worn[1].keyed);
  EXPECT_EQ(worn[1].key.key, tgclothing::itemKey(shirt));
  EXPECT_EQ(worn[2].item, tattoo);

  // Starting at -1 shows that the reader filled the count in. The tattoo and the two marks make 3
  // layers, while the list itself holds the mark once.
  int layers = -1;
  std::vector<wardrobe::WornPiece> other;
  menufx::onGame([&] { other = wardrobe::otherPiecesWorn(ped, &layers); });
  EXPECT_EQ(layers, 3) << "every body-layer component, repeated ones too";
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].item, mark);

  // An item the wardrobe put on counts as clothing.
  menufx::onGame([&] { wardrobe::pedRecord(ped).added.push_back(mark); });
  // With the mark in the record's added list it moves from one list to the other: clothing grows
  // from 3 to 4, and the other pieces drop from 1 to none.
  menufx::onGame([&] {
    worn = wardrobe::clothingWorn(ped);
    other = wardrobe::otherPiecesWorn(ped);
  });
  EXPECT_EQ(worn.size(), 4u);
  EXPECT_TRUE(other.empty());

  std::vector<metaped::Worn> all;
  std::vector<uint32_t> sorted;
  menufx::onGame([&] {
    all = wardrobe::wornPieces(ped);
    sorted = wardrobe::wornItemHashes(ped);
  });
  // The ten components hold seven different items: head, body base, unkeyed item, shirt, tattoo,
  // mark and 0. Without 0 that leaves 6.
  EXPECT_EQ(all.size(), 6u) << "each item once, item 0 dropped";
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  EXPECT_EQ(sorted.size(), all.size());

  std::string why;
  // An empty entity gives an empty list, so the reason string is what tells a failed read from a
  // ped that wears nothing.
  menufx::onGame([&] { worn = wardrobe::clothingWorn(game::Entity{}, &why); });
  EXPECT_TRUE(worn.empty());
  EXPECT_FALSE(why.empty()) << "the reader's reason";
}

TEST_F(Pieces, RecordResetsOnAModelChange) {
  const game::Entity ped = pedOf(0x1111);
  // The record is filled in one game call and looked up again in the next, so it has to outlive
  // the call that made it.
  menufx::onGame([&] {
    wardrobe::PedRecord& r = wardrobe::pedRecord(ped);
    r.added.push_back(7);
    r.putOnLook = 2;
    r.costumeItem = 9;
    r.displaced.push_back(metaped::Worn{});
  });
  menufx::onGame([&] { EXPECT_EQ(wardrobe::pedRecord(ped).added.size(), 1u) << "same ped, same model"; });
  // Between them the two calls put the costume item back to 0, empty the displaced list and set
  // the put-on look back to -1.
  menufx::onGame([&] {
    wardrobe::forgetCostume(ped);
    wardrobe::forgetPutOnLook(ped);
    EXPECT_EQ(wardrobe::pedRecord(ped).costumeItem, 0u);
    EXPECT_TRUE(wardrobe::pedRecord(ped).displaced.empty());
    EXPECT_EQ(wardrobe::pedRecord(ped).putOnLook, -1);
  });
  // The entity stays the same and just its model changes, so finding the record by entity alone
  // would bring back the old one.
  worldtest::setState(ped, [](entities::State& s) { s.model = 0x1112; });
  menufx::onGame([&] {
    const wardrobe::PedRecord& r = wardrobe::pedRecord(ped);
    EXPECT_TRUE(r.added.empty()) << "a new model, a new record";
    EXPECT_EQ(r.model, 0x1112u);
  });
  // forgetCostume makes no record.
  const game::Entity other = pedOf(0x1111);
  menufx::onGame([&] { wardrobe::forgetCostume(other); });
  // The check uses findPedRecord, since pedRecord would make the very record that must not be
  // there.
  menufx::onGame([&] { EXPECT_EQ(wardrobe::findPedRecord(other), nullptr); });
}

// The waits run over many frames, so they go through onGameLong. Each result variable starts at
// the opposite of the expected answer, so a call that did nothing would fail the check.
TEST_F(Pieces, Waits) {
  const game::Entity ped = pedOf(0x1111);
  bool settled = true;
  onGameLong([&] { settled = wardrobe::waitUntilSettled(ped, 3); });
  EXPECT_FALSE(settled) << "3 samples can never make a run of 4";
  // Nothing changes the ped's list here, so ten samples leave ample room for a run of 4 equal
  // ones.
  onGameLong([&] { settled = wardrobe::waitUntilSettled(ped, 10); });
  EXPECT_TRUE(settled);
  onGameLong([&] { settled = wardrobe::waitUntilSettled(game::Entity{}, 10); });
  EXPECT_FALSE(settled) << "no ped at the first sample";

  std::vector<metaped::Component> before, now;
  // This reading is the baseline for both waits below: one where nothing changes and one where the
  // list is replaced.
  menufx::onGame([&] { ASSERT_TRUE(metaped::readComponents(ped, &before)); });
  bool changed = true;
  onGameLong([&] { changed = wardrobe::waitForChange(ped, before, &now); });
  EXPECT_FALSE(changed) << "15 unchanged samples";
  EXPECT_FALSE(metaped::componentsDiffer(now, before));

  // The list changes at about the third sample and then holds: beside the
  // wait, by its own real time, however fast frames come.
  bool waiting = false, worn = false;
  // The job writes the start time and the callback beside it reads it, so the delay counts from
  // the start of the wait and not from when the callback was set.
  double since = 0;
  menufx::besideTheJob([&] {
    // If the wait starts at 100.0, a call at 100.4 returns and one at 100.5 changes the list. The
    // worn flag makes it a single change, so the list can settle afterwards.
    if (!waiting || worn || util::now() - since < 0.45) return;
    worn = true;
    wear(ped, {{h("tg_heads_a"), h("heads")}, {h("tg_hats_a"), h("hats")}});
  });
  onGameLong([&] {
    waiting = true, since = util::now();
    changed = wardrobe::waitForChange(ped, before, &now);
  });
  // The callback holds references to locals of this test, so it is taken off before they go out of
  // scope.
  menufx::besideTheJob(nullptr);
  EXPECT_TRUE(worn);
  EXPECT_TRUE(changed);
  // Two pieces, the new head and hat, show that the wait hands back the changed list and not the
  // baseline.
  EXPECT_EQ(now.size(), 2u);

  // The ped goes mid-wait.
  const game::Entity gone = pedOf(0x1111);
  menufx::onGame([&] { ASSERT_TRUE(metaped::readComponents(gone, &before)); });
  // Gone in the first wait, after the first sample (the job reads it before it waits).
  bool reading = false, removed = false;
  menufx::besideTheJob([&] {
    // The comma joins both actions under the one condition, so the flag is set and the ped removed
    // together, once.
    if (reading && !removed) removed = true, entities::remove(w(gone));
  });
  onGameLong([&] {
    reading = true;
    // Twenty samples would be plenty for a ped that stays, so a false result comes from the ped
    // going and not from running out of samples.
    settled = wardrobe::waitUntilSettled(gone, 20);
  });
  menufx::besideTheJob(nullptr);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(settled);
}

TEST_F(Pieces, SubjectsAndLabels) {
  const game::Entity player = worldtest::me();
  const game::Entity npc = pedOf(0x1111);
  menufx::onGame([&] {
    // A failed ASSERT leaves the lambda, so the checks below, which count on Jason being played,
    // are skipped.
    ASSERT_EQ(game::storyCharacter(), 1) << "the fixture plays Jason";
    EXPECT_EQ(wardrobe::isJason(), 1);
    wardrobe::characterOverride() = 2;
    EXPECT_EQ(wardrobe::isJason(), 0) << "the override holds whoever is played";
    EXPECT_EQ(wardrobe::storyCharacterName(), "Lucia");
    // An override of 0 goes back to the character being played; left at 2, the names below would
    // be Lucia's.
    wardrobe::characterOverride() = 0;
    EXPECT_EQ(wardrobe::pedName(player), "Jason");
    EXPECT_TRUE(wardrobe::isStoryCharacter(player));
    EXPECT_FALSE(wardrobe::isStoryCharacter(npc));
    EXPECT_EQ(wardrobe::pedLabel(game::Entity{}), "none");
    EXPECT_EQ(wardrobe::pedLabel(player), "Jason");
    EXPECT_EQ(wardrobe::characterPed(), player);
    EXPECT_EQ(wardrobe::storyCharacterPedOrPlayer(), player);

    wardrobe::setClothingTarget(npc);
    EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
    EXPECT_EQ(wardrobe::targetPed(), npc);
    // Just the mode changes here and the npc stays in the record, so modes 0 and 2 give the player
    // whatever ped is stored.
    wardrobe::clothingTargetRecord().mode = 0;
    EXPECT_EQ(wardrobe::targetPed(), player);
    wardrobe::clothingTargetRecord().mode = 2;
    EXPECT_EQ(wardrobe::targetPed(), player);
    wardrobe::clothingTargetRecord().mode = 1;
    wardrobe::clothingTargetRecord().ped = game::Entity{};
    // Mode 1 with an empty ped doesn't fall back to the player. The body gets its defaults, men
    // and variant -1, and clothingTarget returns false.
    const wardrobe::Body none = wardrobe::targetBody();
    EXPECT_TRUE(none.men);
    EXPECT_EQ(none.variant, -1);
    game::Entity who;
    std::string label;
    EXPECT_FALSE(wardrobe::clothingTarget(&who, &label));
    wardrobe::setClothingTarget(npc);
    EXPECT_TRUE(wardrobe::clothingTarget(&who, &label));
    EXPECT_EQ(who, npc);
    EXPECT_FALSE(label.empty());
    // The target record is shared state, so it goes back to its defaults before the next test.
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  });
  EXPECT_TRUE(worldtest::hasNotice("No ped to dress: select one first"));
}
TEST_F(Pieces, SwapModel) {
  const game::Entity ped = pedOf(0x1111);
  onGameLong([&] { wardrobe::swapModel(ped, 0x4A534E4F55544631ull, wardrobe::Outfit{}, "outfit 3"); });
  EXPECT_FALSE(worldtest::exists(ped)) << "the old ped is gone; notices: " << ::testing::PrintToString(worldtest::notices());
  // The new ped is found through the clothing target: a swap points the target at the ped it made,
  // in mode 1.
  const game::Entity made = wardrobe::clothingTargetRecord().ped;
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  ASSERT_TRUE(worldtest::exists(made));
  menufx::onGame([&] { EXPECT_EQ(game::entityModel(made), 0x4A534E4F55544631ull); });
  EXPECT_EQ(logCount("wardrobe: swapped "), 1);
  EXPECT_EQ(logCount(" for outfit 3"), 1);
  // A reload's chain hands the swapped ped to the game, as the ped it stands
  // in for was the game's.
  const auto mission = [](const game::Entity& e) {
    bool on = false;
    entities::with({e.a, e.b}, [&](entities::State& s) { on = s.mission; });
    return on;
  };
  ASSERT_TRUE(mission(made));
  menufx::onGame([] { ::made::saveBeforeUnload(); });
  // Existence is checked before the flag, so that a cleared flag can't simply mean that the ped is
  // gone.
  EXPECT_TRUE(worldtest::exists(made));
  EXPECT_FALSE(mission(made));
  ::made::resetForTests();

  // An empty entity is labelled "none", as pedLabel shows above, which gives the notice its odd
  // wording.
  menufx::onGame([&] { wardrobe::swapModel(game::Entity{}, 0x1111, wardrobe::Outfit{}, "x"); });
  EXPECT_TRUE(worldtest::hasNotice("none is gone"));
  // The ped made by the first swap is still there after a bad model, so the old ped must not be
  // removed until the new model is known to work. The log count below stays at 1.
  onGameLong([&] { wardrobe::swapModel(made, 0xDEADBEEF, wardrobe::Outfit{}, "x"); });
  EXPECT_TRUE(worldtest::exists(made)) << "not a ped model: nothing changed";
  EXPECT_EQ(logCount("wardrobe: swapped "), 1);
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
}
}  // namespace
