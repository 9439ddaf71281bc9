// The dressing engine on the stand-in's clothing routines: a piece already
// worn, one put on and taken off, one that never loads, a newer pick, the
// quick list apply and the game categories of a catalogue piece.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/clothing.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;  // look 0: shirt, pants, shoes

struct Dressing : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
  }
};

TEST_F(Dressing, AlreadyWornChangesNothing) {
  const game::Entity ped = pedOf(kModel);
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", h("tg_shirts_a"), "Test Shirt", false, 0); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(worldtest::hasNotice("Them is already wearing Test Shirt"));
  EXPECT_EQ(logCount("wardrobe: Test Shirt on Them: already on (item "), 1);
  EXPECT_EQ(wardrobe::findPedRecord(ped), nullptr) << "own clothes not remembered";
  EXPECT_EQ(logCount("wardrobe: saved the look of "), 0);
}

TEST_F(Dressing, OnAndOffAgain) {
  const game::Entity ped = pedOf(kModel);
  const uint32_t hat = h("tg_hats_a");
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", hat, "Test Cap", false, 0); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(wears(ped, hat));
  EXPECT_TRUE(worldtest::hasNotice("Them: Test Cap"));
  EXPECT_EQ(logCount(", changed"), 1);
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->ownRemembered);
  EXPECT_FALSE(r->own.empty());
  EXPECT_EQ(r->added, std::vector<uint32_t>{hat});
  // Off by its item.
  bool off = false;
  onGameLong([&] { off = wardrobe::takeOffPiece(ped, "Them", hat, h("hats"), "Test Cap", false); });
  EXPECT_TRUE(off);
  EXPECT_FALSE(wears(ped, hat));
  EXPECT_TRUE(worldtest::hasNotice("Them took off Test Cap"));
  EXPECT_EQ(logCount("off Them by its item: look "), 1);
  EXPECT_TRUE(wardrobe::findPedRecord(ped)->added.empty());
  // Nobody there.
  onGameLong([&] { on = wardrobe::putOnPiece(game::Entity{}, "Gone", hat, "Test Cap", false, 0); });
  EXPECT_FALSE(on);
  EXPECT_TRUE(worldtest::hasNotice("Gone is gone"));
  // No key: an item the game doesn't know, in neither table.
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", 0x0BADF00D, "Odd", true, 0); });
  EXPECT_FALSE(on);
  EXPECT_EQ(logCount("wardrobe: Odd on Them: no key: "), 1);
  EXPECT_FALSE(worldtest::hasNotice("Them: Odd can't go on: ")) << "quiet";
}

TEST_F(Dressing, APieceThatNeverLoads) {
  const game::Entity ped = pedOf(kModel);
  setting("clothing-files-frames", "100000");
  bool on = true;
  const double t0 = worldtest::clock();
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", h("tg_hats_a"), "Test Cap", false, 0); });
  (void)t0;
  EXPECT_FALSE(on);
  EXPECT_TRUE(worldtest::hasNotice("Them: the game didn't load Test Cap"));
  EXPECT_EQ(logCount("wardrobe: Test Cap on Them: not loaded after "), 1);
  EXPECT_FALSE(wears(ped, h("tg_hats_a")));
}

TEST_F(Dressing, ANewerPickGivesUp) {
  const game::Entity ped = pedOf(kModel);
  setting("clothing-files-frames", "100000");
  wardrobe::newestPick() = 1;
  wardrobe::pickInProgress() = 1;
  atFrame(5, [] { wardrobe::newestPick() = 2; });
  bool on = true;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", h("tg_hats_a"), "Test Cap", false, 0); });
  EXPECT_FALSE(on);
  EXPECT_EQ(logCount("for a newer pick"), 1);
  EXPECT_EQ(logCount("not loaded after"), 0);
}

// Extra pieces: the one item two packs hold, known under one alias; its own
// item is taken and changes nothing, the alias shows.
TEST_F(Dressing, AliasCandidates) {
  const game::Entity ped = pedOf(kModel);
  const uint32_t own = 0x0003458D, alias = 0x74FD6A36, pack = 0x6FA34840;
  setting("clothing-extra", util::format("%08X:%08X:tanktops:0", own, pack));
  setting("clothing-extra", util::format("%08X:%08X:tanktops:1", alias, pack));
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", own, "Cargo Pants", false, 0); });
  EXPECT_TRUE(on);
  EXPECT_EQ(logCount("taken but nothing changed: trying its next item"), 1) << "kind 4: its own item first";
  EXPECT_TRUE(wears(ped, alias));
  EXPECT_FALSE(wears(ped, own));
  EXPECT_TRUE(worldtest::hasNotice("Them: Cargo Pants"));
  // Asked again: already on through its alias.
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", own, "Cargo Pants", false, 0); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(worldtest::hasNotice("Them is already wearing Cargo Pants"));
  // Off, then on again: the alias that worked comes first.
  onGameLong([&] { wardrobe::takeOffPiece(ped, "Them", alias, 0, "Cargo Pants", true); });
  ASSERT_FALSE(wears(ped, alias));
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", own, "Cargo Pants", true, 0); });
  EXPECT_TRUE(on);
  EXPECT_EQ(logCount("taken but nothing changed: trying its next item"), 1) << "no second try of its own item";
  EXPECT_TRUE(wears(ped, alias));
}

// Story outfit pieces (kind 1) and kit pieces (kind 2) try their aliases
// before their own item; every candidate shows here, so the first tried wins.
TEST_F(Dressing, KindsOneAndTwoTryTheirAliasesFirst) {
  for (size_t index : {size_t(1), size_t(50)}) {
    const wardrobe::ExtraRow& row = wardrobe::extraRow(index);
    ASSERT_TRUE(row.kind == 1 || row.kind == 2) << index;
    const std::vector<uint32_t> aliases = wardrobe::pieceAliases(row.item, row.pack);
    ASSERT_FALSE(aliases.empty()) << index;
    const uint32_t pack = row.pack ? row.pack : wardrobe::kDefaultPack;
    setting("clothing-extra", util::format("%08X:%08X:tanktops:1", row.item, pack));
    for (uint32_t a : aliases) setting("clothing-extra", util::format("%08X:%08X:tanktops:1", a, pack));
    const game::Entity ped = pedOf(kModel);
    bool on = false;
    onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", row.item, "Story Piece", true, 0); });
    EXPECT_TRUE(on) << index;
    EXPECT_TRUE(wears(ped, aliases.front())) << index;
    EXPECT_FALSE(wears(ped, row.item)) << "its own item comes last, row " << index;
  }
}

// The last candidate changes nothing: on, true, "it may not fit this body".
TEST_F(Dressing, NothingChangedOnTheLastCandidate) {
  const game::Entity ped = pedOf(kModel);
  const uint32_t own = 0x0003458D, pack = 0xB8CCC339, alias = 0x74FD6A36;
  setting("clothing-extra", util::format("%08X:%08X:tanktops:0", own, pack));
  setting("clothing-extra", util::format("%08X:%08X:tanktops:0", alias, pack));
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", own, "Cargo Pants", false, pack); });
  EXPECT_TRUE(on);
  EXPECT_EQ(logCount("taken but nothing changed: trying its next item"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Them: Cargo Pants was put on, but nothing changed on screen (it may not fit this body)"));
  EXPECT_EQ(logCount(", UNCHANGED"), 1);
}

// An extra piece that never loads: waited for once, then not again.
TEST_F(Dressing, AnExtraPieceThatNeverLoads) {
  const game::Entity ped = pedOf(kModel);
  setting("clothing-files-frames", "100000");
  // The game knows the piece and its alias (no kit to register), but their files never come.
  setting("clothing-extra", "0003458D:6FA34840:tanktops:1");
  setting("clothing-extra", "74FD6A36:6FA34840:tanktops:1");
  bool on = true;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", 0x0003458D, "Cargo Pants", false, 0); });
  EXPECT_FALSE(on);
  EXPECT_TRUE(worldtest::hasNotice("Them: the game didn't load Cargo Pants"));
  double took = 0;
  onGameLong([&] {
    const double t0 = util::now();
    on = wardrobe::putOnPiece(ped, "Them", 0x0003458D, "Cargo Pants", false, 0);
    took = util::now() - t0;
  });
  EXPECT_FALSE(on);
  EXPECT_TRUE(worldtest::hasNotice("Them: the game didn't load Cargo Pants earlier, so it isn't waited for again"));
  EXPECT_LT(took, 1.0);
}

// New shoes replace the old pair on a story character; on a ped without a
// whole base body the old pair stays.
TEST_F(Dressing, NewShoesReplaceTheOldPair) {
  const uint32_t shoes = h("tg_shoes_a"), fresh = 0x0003458D;
  setting("clothing-extra", util::format("%08X:%08X:shoes:1", fresh, 0x6FA34840u));
  const game::Entity jason = worldtest::me(), other = pedOf(kModel);
  std::vector<tgclothing::Piece> mine = tgclothing::worn(w(jason));
  if (!wears(jason, shoes)) mine.push_back({shoes, h("shoes")});
  tgclothing::setPieces(w(jason), mine);
  tgclothing::setPieces(w(other), {{h("tg_shirts_a"), h("shirts")}, {shoes, h("shoes")}});
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(jason, "Jason", fresh, "New Shoes", true, 0); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(wears(jason, fresh));
  EXPECT_FALSE(wears(jason, shoes)) << "the old pair came off";
  EXPECT_EQ(logCount(util::format("replaced [%08X]", shoes)), 1);
  onGameLong([&] { on = wardrobe::putOnPiece(other, "Them", fresh, "New Shoes", true, 0); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(wears(other, fresh));
  EXPECT_TRUE(wears(other, shoes)) << "no base body: clothing of the category stays";
  EXPECT_EQ(logCount("replaced []"), 1);
}

// The ped changes model while the put-on waits for what it replaced to come
// off, and the 2 s sweep drops its record (another action makes a new one):
// the put-on writes nothing into the dropped record, nor into the new one
// (which the freed memory of the old one may well hold).
TEST_F(Dressing, TheRecordIsSweptDuringTheWait) {
  const uint32_t shoes = h("tg_shoes_a"), fresh = 0x0003458D;
  setting("clothing-extra", util::format("%08X:%08X:shoes:1", fresh, 0x6FA34840u));
  const game::Entity ped = pedOf(kModel);
  tgclothing::setPieces(w(ped), {{h("tg_basetops_a"), h("basetops")}, {h("tg_basebottoms_a"), h("basebottoms")},
                                 {shoes, h("shoes")}});
  bool swept = false;
  const std::function<void()> frame = fixture::onFrame;
  fixture::onFrame = [&] {
    frame();
    // The new pair is on and the old one off: the wait for the replaced pieces runs.
    if (swept || !wears(ped, fresh) || wears(ped, shoes)) return;
    swept = true;
    worldtest::setState(ped, [](entities::State& s) { s.model = 0x1112; });
    wardrobe::dropStaleRecords();
    ASSERT_EQ(wardrobe::findPedRecord(ped), nullptr) << "swept";
    wardrobe::pedRecord(ped).model = 0x1112;
  };
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Them", fresh, "New Shoes", true, 0); });
  fixture::onFrame = frame;
  ASSERT_TRUE(swept);
  EXPECT_TRUE(on);
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->model, 0x1112u);
  EXPECT_TRUE(r->added.empty()) << "the piece went on the model before";
}

// A take-off by item that changes nothing falls back to the category, unless
// another piece is in it.
TEST_F(Dressing, TakeOffFallsBackToTheCategory) {
  const game::Entity ped = pedOf(kModel);
  const uint32_t hat = h("tg_hats_a"), cap = 0x00C0FFEE;
  setting("clothing-stuck", util::format("%08X", hat));
  tgclothing::setPieces(w(ped), {{h("tg_shirts_a"), h("shirts")}, {hat, h("hats")}, {cap, h("hats")}});
  bool off = true;
  onGameLong([&] { off = wardrobe::takeOffPiece(ped, "Them", hat, h("hats"), "Test Cap", false); });
  EXPECT_FALSE(off);
  EXPECT_TRUE(worldtest::hasNotice("Them: the game keeps Test Cap on"));
  EXPECT_TRUE(wears(ped, cap)) << "the other piece of the category stays";
  tgclothing::setPieces(w(ped), {{h("tg_shirts_a"), h("shirts")}, {hat, h("hats")}});
  onGameLong([&] { off = wardrobe::takeOffPiece(ped, "Them", hat, h("hats"), "Test Cap", false); });
  EXPECT_TRUE(off);
  EXPECT_FALSE(wears(ped, hat));
  EXPECT_EQ(logCount("off Them by its category: look "), 1);
  EXPECT_TRUE(worldtest::hasNotice("Them took off Test Cap"));
}

TEST_F(Dressing, ListsAndCategories) {
  const game::Entity ped = pedOf(kModel);
  std::vector<uint32_t> notOn;
  int count = -1;
  metaped::Piece hat, odd;
  onGameLong([&] {
    ASSERT_TRUE(metaped::itemKey(ped, h("tg_hats_a"), &hat));
    odd = hat;
    odd.key = (hat.key & 0xFFFFFFFF00000000ull) | 0x0BADF00D;
    count = wardrobe::applyPieces(ped, {hat, odd}, &notOn);
  });
  EXPECT_EQ(count, 1);
  EXPECT_EQ(notOn, std::vector<uint32_t>{0x0BADF00D});
  EXPECT_TRUE(wears(ped, h("tg_hats_a")));

  EXPECT_EQ(wardrobe::gameCategoriesOf(h("tg_shoes_a")),
            (std::vector<uint32_t>{h("shoes"), h("altshoes"), h("proxyshoes"), h("boots"), h("altboots"),
                                   h("proxyboots")}));
  EXPECT_TRUE(wardrobe::gameCategoriesOf(h("tg_tattoo_a")).empty()) << "a category outside the table";
  EXPECT_TRUE(wardrobe::gameCategoriesOf(0x0BADF00D).empty());
}

}  // namespace
