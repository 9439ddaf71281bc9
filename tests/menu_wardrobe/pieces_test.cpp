// Piece lists: the text form over its edge cases, the lists read from a ped,
// the waits, the per-ped record, and whom the wardrobe dresses.
#include <gtest/gtest.h>

#include "core/hash.h"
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

struct Token {
  const char* text;
  bool read;
  int appended;
  uint32_t item, category;
  uint64_t key;
  uint32_t extra;
  int variant, keySlot;
};

TEST(PieceText, TokensOverTheEdgeCases) {
  const Token cases[] = {
      {"", false, 0},
      {"12345678:9ABCDEF0", false, 0},
      {"=", true, 0},
      {"=1234ABCD", true, 0},
      {"=1234ABCD:00000010", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234abcd:0x10:", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234ABCD:10:00000001234ABCD:FF000001", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234ABCD:10:AB0000001234ABCD:FF000011:1", true, 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull, 0xFF000011, 1, 0},
      {"=1234ABCD:10:AB0000001234ABCD:FF000011:1:anything", true, 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull,
       0xFF000011, 1, 0},
      {"=1234ABCD:10:0:FF000011:1", true, 1, 0x1234ABCD, 0x10, 0, 0xFF000011, 1, -1},
      {"=0:10:AB0000001234ABCD:FF000011:1", true, 0},
      {"=zz:10", true, 0},
      {"= 0X1F:-1", true, 1, 0x1F, 0xFFFFFFFF, 0, 0, -1, -1},
      {"=-2:12xyz", true, 1, 0xFFFFFFFE, 0x12, 0, 0, -1, -1},
      {"=123456789:1", true, 1, 0xFFFFFFFF, 1, 0, 0, -1, -1},
      {"=1:2:1FFFFFFFFFFFFFFFF:3:-1", true, 1, 1, 2, ~0ull, 3, -1, 0},
      {"=1:2:3:4: -7x", true, 1, 1, 2, 3, 4, -7, 0},
      {"=1:2:3:4:", true, 1, 1, 2, 3, 4, 0, 0},
  };
  for (const Token& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<metaped::Worn> out;
    EXPECT_EQ(wardrobe::readPieceToken(c.text, &out), c.read);
    ASSERT_EQ((int)out.size(), c.appended);
    if (!c.appended) continue;
    EXPECT_EQ(out[0].item, c.item);
    EXPECT_EQ(out[0].category, c.category);
    EXPECT_EQ(out[0].key, c.key);
    EXPECT_EQ(out[0].keyExtra, c.extra);
    EXPECT_EQ(out[0].variant, c.variant);
    EXPECT_EQ(out[0].keySlot, c.keySlot);
    EXPECT_EQ(out[0].component, 0u);
  }
}

TEST(PieceText, WritesAndReadsBack) {
  EXPECT_EQ(wardrobe::piecesText({}), "");
  metaped::Worn keyed;
  keyed.item = 0xA;
  keyed.category = 0xB;
  keyed.key = 0x12;
  keyed.keyExtra = 0xFF000010;
  keyed.variant = 1;
  keyed.keySlot = 12;
  keyed.component = 0x1234;
  metaped::Worn plain;
  plain.item = 0xC;
  plain.category = 0xD;
  plain.key = 0x99;  // no key slot: written without it
  const std::string text = wardrobe::piecesText({keyed, plain, plain});
  EXPECT_EQ(text, ",=0000000A:0000000B:0000000000000012:FF000010:1,=0000000C:0000000D,=0000000C:0000000D");
  std::vector<metaped::Worn> back;
  for (const std::string& t : {std::string("=0000000A:0000000B:0000000000000012:FF000010:1"),
                               std::string("=0000000C:0000000D"), std::string("=0000000C:0000000D")})
    wardrobe::readPieceToken(t, &back);
  ASSERT_EQ(back.size(), 3u) << "a repeated item is read twice";
  EXPECT_EQ(back[0].keySlot, 0);
  EXPECT_EQ(back[0].component, 0u);
  EXPECT_EQ(back[1].keySlot, -1);
  EXPECT_EQ(back[1].variant, -1);
  EXPECT_EQ(wardrobe::piecesText(back), text);
}

TEST(PieceText, SmallListHelpers) {
  EXPECT_EQ(wardrobe::uniqueHashes({5, 1, 5, 0xFFFFFFFF, 1}), (std::vector<uint32_t>{1, 5, 0xFFFFFFFF}));
  EXPECT_EQ(wardrobe::itemKeysItems({{0xAB00000012345678ull, 0, 0}, {0x99ull, 0, 0}}),
            (std::vector<uint32_t>{0x12345678, 0x99}));
  EXPECT_EQ(wardrobe::piecesLogText({}), "none");
  metaped::Worn a, b;
  a.item = 1, a.category = 0x00C0FFEE, b.item = 2, b.category = 0x00C0FFEE;
  EXPECT_EQ(wardrobe::piecesLogText({a, b}), "00C0FFEE:00000001 00C0FFEE:00000002");
}

TEST(OutfitText, WritesAndReads) {
  wardrobe::Outfit o;
  o.look = 2;
  o.keyed = {{0xAB00000012345678ull, 0xFF000011, -1}};
  o.takenOff = {0x11};
  o.unsure = {0x22};
  metaped::Worn w;
  w.item = 0x33, w.category = 0x44;
  o.exact = {w};
  const std::string text = wardrobe::outfitText(o);
  EXPECT_EQ(text, "look:2,AB00000012345678:FF000011,-00000011,?00000022,=00000033:00000044");
  const wardrobe::Outfit back = wardrobe::parseOutfit(" look:2 ,, AB00000012345678:FF000011,-00000011,?00000022,"
                                                      "=00000033:00000044\r\n");
  EXPECT_EQ(wardrobe::outfitText(back), text);
  wardrobe::Outfit only;
  only.exact = {w};
  EXPECT_EQ(wardrobe::outfitText(only), "=00000033:00000044") << "no comma before the first token";
  EXPECT_EQ(wardrobe::outfitText(wardrobe::Outfit{}), "");
  EXPECT_EQ(wardrobe::parseOutfit("look:-1,-0,?zz").look, -1);
  EXPECT_TRUE(wardrobe::parseOutfit("-0,?zz,0:5").takenOff.empty());
}

struct Pieces : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
  }
};

// The player's ped wears the given pieces.
void wear(const game::Entity& ped, std::vector<tgclothing::Piece> pieces) { tgclothing::setPieces(w(ped), pieces); }

TEST_F(Pieces, ListsReadFromAPed) {
  const game::Entity ped = pedOf(0x1111);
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
  std::vector<wardrobe::WornPiece> worn;
  menufx::onGame([&] { worn = wardrobe::clothingWorn(ped); });
  ASSERT_EQ(worn.size(), 3u) << "the unkeyed item, the shirt once, the catalogue tattoo";
  EXPECT_EQ(worn[0].item, 0x5EEDBEEFu);
  EXPECT_FALSE(worn[0].keyed);
  EXPECT_EQ(worn[1].item, shirt);
  EXPECT_EQ(worn[1].category, h("shirts"));
  EXPECT_TRUE(worn[1].keyed);
  EXPECT_EQ(worn[1].key.key, tgclothing::itemKey(shirt));
  EXPECT_EQ(worn[2].item, tattoo);

  int layers = -1;
  std::vector<wardrobe::WornPiece> other;
  menufx::onGame([&] { other = wardrobe::otherPiecesWorn(ped, &layers); });
  EXPECT_EQ(layers, 3) << "every body-layer component, repeated ones too";
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].item, mark);

  // An item the wardrobe put on counts as clothing.
  menufx::onGame([&] { wardrobe::pedRecord(ped).added.push_back(mark); });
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
  EXPECT_EQ(all.size(), 6u) << "each item once, item 0 dropped";
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  EXPECT_EQ(sorted.size(), all.size());

  std::string why;
  menufx::onGame([&] { worn = wardrobe::clothingWorn(game::Entity{}, &why); });
  EXPECT_TRUE(worn.empty());
  EXPECT_FALSE(why.empty()) << "the reader's reason";
}

TEST_F(Pieces, RecordResetsOnAModelChange) {
  const game::Entity ped = pedOf(0x1111);
  menufx::onGame([&] {
    wardrobe::PedRecord& r = wardrobe::pedRecord(ped);
    r.added.push_back(7);
    r.putOnLook = 2;
    r.costumeItem = 9;
    r.displaced.push_back(metaped::Worn{});
  });
  menufx::onGame([&] { EXPECT_EQ(wardrobe::pedRecord(ped).added.size(), 1u) << "same ped, same model"; });
  menufx::onGame([&] {
    wardrobe::forgetCostume(ped);
    wardrobe::forgetPutOnLook(ped);
    EXPECT_EQ(wardrobe::pedRecord(ped).costumeItem, 0u);
    EXPECT_TRUE(wardrobe::pedRecord(ped).displaced.empty());
    EXPECT_EQ(wardrobe::pedRecord(ped).putOnLook, -1);
  });
  worldtest::setState(ped, [](entities::State& s) { s.model = 0x1112; });
  menufx::onGame([&] {
    const wardrobe::PedRecord& r = wardrobe::pedRecord(ped);
    EXPECT_TRUE(r.added.empty()) << "a new model, a new record";
    EXPECT_EQ(r.model, 0x1112u);
  });
  // forgetCostume makes no record.
  const game::Entity other = pedOf(0x1111);
  menufx::onGame([&] { wardrobe::forgetCostume(other); });
  menufx::onGame([&] { EXPECT_EQ(wardrobe::findPedRecord(other), nullptr); });
}

TEST_F(Pieces, Waits) {
  const game::Entity ped = pedOf(0x1111);
  bool settled = true;
  onGameLong([&] { settled = wardrobe::waitUntilSettled(ped, 3); });
  EXPECT_FALSE(settled) << "3 samples can never make a run of 4";
  onGameLong([&] { settled = wardrobe::waitUntilSettled(ped, 10); });
  EXPECT_TRUE(settled);
  onGameLong([&] { settled = wardrobe::waitUntilSettled(game::Entity{}, 10); });
  EXPECT_FALSE(settled) << "no ped at the first sample";

  std::vector<metaped::Component> before, now;
  menufx::onGame([&] { ASSERT_TRUE(metaped::readComponents(ped, &before)); });
  bool changed = true;
  onGameLong([&] { changed = wardrobe::waitForChange(ped, before, &now); });
  EXPECT_FALSE(changed) << "15 unchanged samples";
  EXPECT_FALSE(metaped::componentsDiffer(now, before));

  // The list changes at the third sample and then holds.
  atFrame(400, [&] { wear(ped, {{h("tg_heads_a"), h("heads")}, {h("tg_hats_a"), h("hats")}}); });
  onGameLong([&] { changed = wardrobe::waitForChange(ped, before, &now); });
  EXPECT_TRUE(changed);
  EXPECT_EQ(now.size(), 2u);

  // The ped goes mid-wait.
  const game::Entity gone = pedOf(0x1111);
  menufx::onGame([&] { ASSERT_TRUE(metaped::readComponents(gone, &before)); });
  atFrame(50, [&] { entities::remove(w(gone)); });
  onGameLong([&] { settled = wardrobe::waitUntilSettled(gone, 20); });
  EXPECT_FALSE(settled);
}

TEST_F(Pieces, SubjectsAndLabels) {
  const game::Entity player = worldtest::me();
  const game::Entity npc = pedOf(0x1111);
  menufx::onGame([&] {
    ASSERT_EQ(game::storyCharacter(), 1) << "the fixture plays Jason";
    EXPECT_EQ(wardrobe::isJason(), 1);
    wardrobe::characterOverride() = 2;
    EXPECT_EQ(wardrobe::isJason(), 0) << "the override holds whoever is played";
    EXPECT_EQ(wardrobe::storyCharacterName(), "Lucia");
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
    wardrobe::clothingTargetRecord().mode = 0;
    EXPECT_EQ(wardrobe::targetPed(), player);
    wardrobe::clothingTargetRecord().mode = 2;
    EXPECT_EQ(wardrobe::targetPed(), player);
    wardrobe::clothingTargetRecord().mode = 1;
    wardrobe::clothingTargetRecord().ped = game::Entity{};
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
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  });
  EXPECT_TRUE(worldtest::hasNotice("No ped to dress: select one first"));
}
TEST_F(Pieces, SwapModel) {
  const game::Entity ped = pedOf(0x1111);
  onGameLong([&] { wardrobe::swapModel(ped, 0x4A534E4F55544631ull, wardrobe::Outfit{}, "outfit 3"); });
  EXPECT_FALSE(worldtest::exists(ped)) << "the old ped is gone; notices: " << ::testing::PrintToString(worldtest::notices());
  const game::Entity made = wardrobe::clothingTargetRecord().ped;
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  ASSERT_TRUE(worldtest::exists(made));
  menufx::onGame([&] { EXPECT_EQ(game::entityModel(made), 0x4A534E4F55544631ull); });
  EXPECT_EQ(logCount("wardrobe: swapped "), 1);
  EXPECT_EQ(logCount(" for outfit 3"), 1);

  menufx::onGame([&] { wardrobe::swapModel(game::Entity{}, 0x1111, wardrobe::Outfit{}, "x"); });
  EXPECT_TRUE(worldtest::hasNotice("none is gone"));
  onGameLong([&] { wardrobe::swapModel(made, 0xDEADBEEF, wardrobe::Outfit{}, "x"); });
  EXPECT_TRUE(worldtest::exists(made)) << "not a ped model: nothing changed";
  EXPECT_EQ(logCount("wardrobe: swapped "), 1);
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
}
}  // namespace
