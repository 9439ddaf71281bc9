// Costume heads and pieces over a look, in-process over the stand-in: a
// costume's head on and off with the pieces it displaced, a costume of no
// row, and a ped dressed piece by piece.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "peds_fixture.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pieces.h"
#include "wearlook_fixture.h"

using namespace wearlooktest;

namespace {
constexpr uint32_t kCostume = 0x1A63CD8E, kHead = 0xF253EF95, kBase = 0x44E21C90;
struct Costumes : Fixture {
  game::Entity ped;
  void SetUp() override {
    Fixture::SetUp();
    ped = pedstest::pedOf(0x1111);
    std::vector<tgclothing::Piece> pieces = tgclothing::worn({ped.a, ped.b});
    pieces.push_back(piece("tg_hats_a"));
    tgclothing::setPieces({ped.a, ped.b}, pieces);
  }
};

TEST_F(Costumes, TheCostumesHeadGoesOnAndOffWithIt) {
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Ped", kCostume, "Mascot Suit A", true, kBase); });
  ASSERT_TRUE(on);
  std::set<uint32_t> worn = wornItems(ped);
  EXPECT_TRUE(worn.count(kCostume));
  EXPECT_TRUE(worn.count(kHead));
  EXPECT_FALSE(worn.count(item("tg_hats_a")));
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->costumeItem, kCostume);
  EXPECT_EQ(r->costumeHead, kHead);
  ASSERT_EQ(r->displaced.size(), 1u);
  EXPECT_EQ(r->displaced[0].item, item("tg_hats_a"));
  EXPECT_EQ(logCount("wardrobe: costume 1A63CD8E on Ped: its head F253EF95 went on too; 1 piece(s) off its place, 1 kept "
                     "to put back"),
            1);
  // Off again: the head goes, the hat comes back.
  onGameLong([&] {
    if (wardrobe::takeOffPiece(ped, "Ped", kCostume, util::joaat("costume"), "Mascot Suit A", true))
      wardrobe::takeCostumeHeadOff(ped, "Ped", kCostume);
  });
  worn = wornItems(ped);
  EXPECT_FALSE(worn.count(kCostume));
  EXPECT_FALSE(worn.count(kHead));
  EXPECT_TRUE(worn.count(item("tg_hats_a")));
  EXPECT_EQ(r->costumeItem, 0u);
  EXPECT_TRUE(r->displaced.empty());
  EXPECT_EQ(logCount("wardrobe: costume 1A63CD8E off Ped: its head off too, 1 of 1 piece(s) it had replaced back"), 1);
}

TEST_F(Costumes, AnotherWordMatchesNoRow) {
  bool on = false;
  onGameLong([&] { on = wardrobe::putOnPiece(ped, "Ped", kCostume, "Mascot Suit A", true, kBase); });
  ASSERT_TRUE(on);
  // The same costume under another word: no head of its own, the old head
  // off and the hat it had replaced back.
  const wardrobe::ExtraRow other{kCostume, 0x12345678, -1, 0, 0, 1, 4};
  bool head = true;
  onGameLong([&] { head = wardrobe::putCostumeHead(ped, "Ped", kCostume, &other); });
  EXPECT_FALSE(head);
  const std::set<uint32_t> worn = wornItems(ped);
  EXPECT_FALSE(worn.count(kHead));
  EXPECT_TRUE(worn.count(item("tg_hats_a")));
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->costumeItem, kCostume);
  EXPECT_EQ(r->costumeHead, 0u);
  EXPECT_EQ(logCount("wardrobe: costume 1A63CD8E on Ped: no head of its own; 1 old head(s) off, 1 piece(s) it had "
                     "replaced back"),
            1);
  // Taking off only the head keeps the costume noted; then the head "wasn't on".
  onGameLong([&] { on = wardrobe::putCostumeHead(ped, "Ped", kCostume, wardrobe::findExtraPiece(kCostume, kBase)); });
  ASSERT_TRUE(on);
  onGameLong([&] {
    if (wardrobe::takeOffPiece(ped, "Ped", kHead, util::joaat("heads"), "Mascot Head A", true))
      wardrobe::takeCostumeHeadOff(ped, "Ped", kHead);
  });
  EXPECT_EQ(r->costumeItem, kCostume);
  EXPECT_EQ(r->costumeHead, 0u);
  onGameLong([&] {
    if (wardrobe::takeOffPiece(ped, "Ped", kCostume, util::joaat("costume"), "Mascot Suit A", true))
      wardrobe::takeCostumeHeadOff(ped, "Ped", kCostume);
  });
  EXPECT_EQ(logCount("wardrobe: costume 1A63CD8E off Ped: its head wasn't on, 1 of 1 piece(s) it had replaced back"), 1);
}

TEST_F(Costumes, DressingInPiecesKeepsHairAndBodyAndRebuildsAWornLookOnce) {
  // An NPC: shirt and pants wanted; the hat and shoes go, hair and body stay.
  const std::vector<metaped::Worn> wanted = [] {
    std::vector<metaped::Worn> out(2);
    out[0].item = item("tg_shirts_b");
    out[0].category = util::joaat("shirts");
    out[1].item = item("tg_watches_a");
    out[1].category = util::joaat("watches");
    return out;
  }();
  int failed = -2;
  onGameLong([&] { failed = wardrobe::dressPedInPieces(ped, wanted, "a test"); });
  EXPECT_EQ(failed, 0);
  std::set<uint32_t> worn = wornItems(ped);
  for (const char* n : {"tg_shirts_b", "tg_watches_a", "tg_hair_a", "tg_heads_a", "tg_basetops_a", "tg_basebottoms_a"})
    EXPECT_TRUE(worn.count(item(n))) << n;
  for (const char* n : {"tg_hats_a", "tg_shoes_a", "tg_pants_a"}) EXPECT_FALSE(worn.count(item(n))) << n;
  // Jason in a look: the look is built again once, after all the pieces.
  std::string reason;
  ASSERT_EQ(wear(key("tg_wl_sailor_00"), 0, &reason), 1) << reason;
  const int before = logCount("wear look: Jason: the look built again as a whole");
  onGameLong([&] { failed = wardrobe::dressPedInPieces(me(), wanted, "a test"); });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(logCount("wear look: Jason: the look built again as a whole"), before + 1);
  EXPECT_EQ(logCount("wardrobe: a test over the look of Jason: "), 1);
  worn = wornItems(me());
  EXPECT_TRUE(worn.count(item("tg_hair_c")));
  EXPECT_TRUE(worn.count(item("tg_heads_c")));
}
}  // namespace
