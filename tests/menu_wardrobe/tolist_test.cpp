// Dressing to a list on the stand-in's clothing routines: exact lists (worn
// already, a piece that never loads, a hairstyle that fails, kept-off body
// layers), the story character dressed in place, looks put on, and outfit
// slots put on the Clothing pages' ped.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "player/bodyguards.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/dressing.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;  // look 0: shirt, pants, shoes; look 1: jacket, pants b, cap

// The wardrobe code keeps state that outlives a test, so SetUp clears the records, dressing,
// undress, story, body layer and list state, and TearDown undoes the files, guards and player
// changes a test may leave.
struct ToList : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetBodyLayers();
    wardrobe::resetToList();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  }
  void TearDown() override {
    // Waiting jobs run first, while the files, guards and peds they may use are still there.
    drainJobs();
    bodyguards::guards().clear();
    dataFile(L"outfits.ini", "");
    dataFile(L"body_layers.ini", "");
    setting("inv-wardrobes", "0");
    // A rebuilt character leaves the story records and the player changed.
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

std::vector<metaped::Worn> wornNow(const game::Entity& ped) {
  std::vector<metaped::Worn> out;
  worldtest::onGame([&] { out = wardrobe::wornPieces(ped); });
  return out;
}
metaped::Worn unkeyed(uint32_t item, const char* category) {
  metaped::Worn p;
  p.item = item;
  p.category = h(category);
  return p;
}
// Finds part of a notice, for those that end in a reason the test doesn't fix, such as "look 7
// didn't go on: ".
bool noticeWith(const std::string& text) {
  for (const std::string& n : worldtest::notices())
    if (n.find(text) != std::string::npos) return true;
  return false;
}
bool listed(const std::vector<metaped::Worn>& list, uint32_t item) {
  return std::any_of(list.begin(), list.end(), [&](const metaped::Worn& p) { return p.item == item; });
}

TEST_F(ToList, ExactListAlreadyWorn) {
  const game::Entity ped = pedOf(kModel);
  const std::vector<metaped::Worn> wanted = wornNow(ped);
  ASSERT_FALSE(wanted.empty());
  bool same = false;
  // Starts with a hat in it, so an empty diff afterwards shows that wearPiecesExactly cleared the
  // list and didn't just leave it untouched.
  std::vector<metaped::Worn> diff{unkeyed(1, "hats")};
  onGameLong([&] { same = wardrobe::wearPiecesExactly(ped, wanted, "Them", &diff); });
  EXPECT_TRUE(same);
  EXPECT_TRUE(diff.empty());
  EXPECT_EQ(logCount("1:1 (pass"), 0);
  EXPECT_EQ(logCount(util::format("wardrobe: Them wears exactly the saved %zu pieces", wanted.size())), 1);
}

TEST_F(ToList, ExactListPutsOnAndTakesOff) {
  const game::Entity ped = pedOf(kModel);
  // The ped's shirt, pants and shoes become a list of shirt, pants and hat, so one call has to
  // take a piece off and put another on.
  std::vector<metaped::Worn> wanted = wornNow(ped);
  wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                              [](const metaped::Worn& p) { return p.item == h("tg_shoes_a"); }),
               wanted.end());
  wanted.push_back(unkeyed(h("tg_hats_a"), "hats"));
  bool same = false;
  onGameLong([&] { same = wardrobe::wearPiecesExactly(ped, wanted, "Them", nullptr); });
  EXPECT_TRUE(same);
  EXPECT_TRUE(wears(ped, h("tg_hats_a")));
  EXPECT_FALSE(wears(ped, h("tg_shoes_a")));
  EXPECT_EQ(logCount("wardrobe: Them, 1:1 (pass 1): off "), 1);
  EXPECT_EQ(logCount("1:1 (pass 2)"), 0) << "done in one pass";
}

TEST_F(ToList, APieceThatNeverLoadsIsTriedOnce) {
  const game::Entity ped = pedOf(kModel);
  // So many frames before the clothing files are there that the hat can't arrive in the time the
  // dressing waits.
  setting("clothing-files-frames", "100000");
  std::vector<metaped::Worn> wanted = wornNow(ped);
  wanted.push_back(unkeyed(h("tg_hats_a"), "hats"));
  bool same = true;
  std::vector<metaped::Worn> diff;
  onGameLong([&] { same = wardrobe::wearPiecesExactly(ped, wanted, "Them", &diff); });
  EXPECT_FALSE(same);
  EXPECT_EQ(logCount("wardrobe: Them, 1:1 (pass 1)"), 1);
  EXPECT_EQ(logCount("1:1 (pass 2)"), 0) << "tried in pass 1 only";
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].item, h("tg_hats_a"));
  EXPECT_EQ(logCount("wardrobe: Them differs from the saved outfit in 1 piece: "), 1);
}

TEST_F(ToList, AFailingHairstyleKeepsTheOldOne) {
  const game::Entity ped = pedOf(kModel);
  worldtest::onGame([&] {
    tgclothing::setPieces(w(ped), {{h("tg_heads_a"), h("heads")}, {h("tg_hair_a"), h("hair")},
                                   {h("tg_shirts_a"), h("shirts")}});
  });
  setting("clothing-files-frames", "100000");
  const std::vector<metaped::Worn> wanted = {unkeyed(h("tg_heads_a"), "heads"), unkeyed(h("tg_hair_b"), "hair"),
                                             unkeyed(h("tg_shirts_a"), "shirts")};
  bool same = true;
  std::vector<metaped::Worn> diff;
  onGameLong([&] { same = wardrobe::wearPiecesExactly(ped, wanted, "Them", &diff); });
  EXPECT_FALSE(same);
  EXPECT_TRUE(wears(ped, h("tg_hair_a"))) << "not a bare head";
  EXPECT_FALSE(wears(ped, h("tg_hair_b")));
  // The diff goes both ways: hair b is wanted but not on, hair a is on but not wanted. Hair b
  // never loaded, so hair a was left in place.
  EXPECT_TRUE(listed(diff, h("tg_hair_b")));
  EXPECT_TRUE(listed(diff, h("tg_hair_a")));
}

TEST_F(ToList, KeptOffBodyLayersAreNeitherPutOnNorMissing) {
  const game::Entity me = worldtest::me();
  uint64_t model = 0;
  worldtest::onGame([&] { model = game::entityModel(me); });
  ASSERT_NE(model, 0u);
  const uint32_t layer = h("tg_basetops_a");
  worldtest::onGame([&] {
    std::vector<tgclothing::Piece> pieces;
    // The layer has to be off the ped beforehand; otherwise wornNow would already have it in the
    // list and a match would prove nothing.
    for (const tgclothing::Piece& p : tgclothing::worn(w(me)))
      if (p.item != layer) pieces.push_back(p);
    tgclothing::setPieces(w(me), pieces);
  });
  dataFile(L"body_layers.ini", util::format("%016llX.%08X=%08X 0 0 -1 0\n", (unsigned long long)model,
                                            (unsigned)layer, (unsigned)h("basetops")));
  worldtest::onGame([] { wardrobe::loadBodyLayers(); });
  // Guards the rest of the test: had the entry not been read, the layer would be an ordinary
  // missing piece and be put on.
  ASSERT_EQ(wardrobe::keptBodyLayers().size(), 1u);
  std::vector<metaped::Worn> wanted = wornNow(me);
  wanted.push_back(unkeyed(layer, "basetops"));
  bool same = false;
  std::vector<metaped::Worn> diff;
  onGameLong([&] { same = wardrobe::wearPiecesExactly(me, wanted, "Jason", &diff); });
  // The list asks for the layer and the ped lacks it, yet the result is a match: kept-off layers
  // are left out of both the dressing and the comparison.
  EXPECT_TRUE(same);
  EXPECT_FALSE(listed(diff, layer));
  EXPECT_FALSE(wears(me, layer));
  EXPECT_EQ(logCount("1:1 (pass"), 0);
}

TEST_F(ToList, TakeOffInPlaceOfNothing) {
  bool notFound = false;
  std::vector<uint32_t> removed{1};
  // An empty request isn't a failed one: notFound stays false. It turns true below, where an item
  // was asked for and the ped doesn't wear it. Both return an empty list, so a caller needs the
  // flag to tell them apart.
  worldtest::onGame([&] { removed = wardrobe::takeOffInPlace(worldtest::me(), {}, &notFound); });
  EXPECT_TRUE(removed.empty());
  EXPECT_FALSE(notFound);
  // An item the ped doesn't wear in any of its categories.
  onGameLong([&] { removed = wardrobe::takeOffInPlace(worldtest::me(), {h("tg_shades_a")}, &notFound); });
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(notFound);
}

TEST_F(ToList, InPlaceOffItemsOnlyNeedNoDressing) {
  setting("inv-wardrobes", "1");
  const game::Entity me = worldtest::me();
  ASSERT_TRUE(wears(me, h("tg_shoes_a")));
  const int dressings = tgclothing::calls("dressing");
  int result = -1;
  // The second argument lists items to put on, the third items to take off. With nothing to put
  // on, the shoes come off directly.
  onGameLong([&] { result = wardrobe::dressStoryInPlace(false, {}, {h("tg_shoes_a")}); });
  EXPECT_EQ(result, wardrobe::kInPlaceDone);
  EXPECT_FALSE(wears(me, h("tg_shoes_a")));
  EXPECT_EQ(tgclothing::calls("dressing"), dressings) << "the game's dressing not run";
  EXPECT_EQ(logCount("wardrobe: took off in place [shoes]"), 1);
}

TEST_F(ToList, InPlaceDressesFromTheWardrobe) {
  setting("inv-wardrobes", "1");
  const game::Entity me = worldtest::me();
  int result = -1;
  ASSERT_FALSE(wears(me, h("tg_jackets_a")));
  onGameLong([&] { result = wardrobe::dressStoryInPlace(false, {h("tg_jackets_a")}, {}); });
  EXPECT_EQ(result, wardrobe::kInPlaceDone) << wardrobe::dressingReason();
  EXPECT_TRUE(wears(me, h("tg_jackets_a")));
  EXPECT_EQ(logCount("wardrobe: dress Jason in place: "), 1);
  EXPECT_GT(wardrobe::lastInPlaceDressing(), 0.0);
}

TEST_F(ToList, PutALookOnAPed) {
  const game::Entity ped = pedOf(kModel);
  bool on = false;
  onGameLong([&] { on = wardrobe::putLook(ped, "Them", 1, false); });
  EXPECT_TRUE(on);
  EXPECT_TRUE(wears(ped, h("tg_jackets_a")));
  EXPECT_TRUE(worldtest::hasNotice("Them is in look 1"));
  EXPECT_EQ(logCount("wardrobe: Them in look 1 after "), 1);
  ASSERT_NE(wardrobe::findPedRecord(ped), nullptr);
  EXPECT_EQ(wardrobe::findPedRecord(ped)->putOnLook, 1);
  // A look the model doesn't have, and a ped that is gone.
  onGameLong([&] { on = wardrobe::putLook(ped, "Them", 7, false); });
  EXPECT_FALSE(on);
  EXPECT_EQ(logCount("wardrobe: look 7 on Them: "), 1);
  EXPECT_TRUE(noticeWith("Them: look 7 didn't go on: "));
  // A default entity counts as a ped that is gone: putLook returns false and says so.
  onGameLong([&] { on = wardrobe::putLook(game::Entity{}, "Gone", 0, false); });
  EXPECT_FALSE(on);
  EXPECT_TRUE(worldtest::hasNotice("Gone is gone"));
}

TEST_F(ToList, OutfitSlots) {
  const game::Entity ped = pedOf(kModel);
  // Each slot is model|outfit text. Slots 1 and 2 fit the ped's model, 3 is for another one, and 4
  // has a model but no outfit, which counts as empty just like slot 9, which isn't in the file.
  dataFile(L"outfits.ini", "slot.1=0x1111|look:1\nslot.2=0x1111|look:0\nslot.3=0x1112|look:0\nslot.4=0x1111|\n");
  wardrobe::clothingTargetRecord().mode = 1;
  wardrobe::clothingTargetRecord().ped = ped;
  worldtest::onGame([] { wardrobe::wearOutfit(4); });
  EXPECT_TRUE(worldtest::hasNotice("Outfit 4 is empty"));
  worldtest::onGame([] { wardrobe::wearOutfit(9); });
  EXPECT_TRUE(worldtest::hasNotice("Outfit 9 is empty"));
  EXPECT_EQ(jobs::queued(), 0u);
  // Two picked quickly: only the second dresses.
  worldtest::onGame([&] {
    // The flag is held twice, in the ped's record and in the clothing target. wearOutfit clears
    // both at once, before its job runs; left on, Stay Undressed could take the new outfit off
    // again.
    wardrobe::pedRecord(ped).stayUndressed = true;
    wardrobe::clothingTargetRecord().stayUndressed = true;
    wardrobe::wearOutfit(1);
    wardrobe::wearOutfit(2);
  });
  // Both picks are queued; picking again doesn't remove the first job. When the jobs run, the
  // first gives way to the later pick and dresses no one, so outfit 1 gets no log line.
  EXPECT_EQ(jobs::queued(), 2u);
  EXPECT_FALSE(wardrobe::clothingTargetRecord().stayUndressed);
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  drainJobs();
  EXPECT_EQ(logCount(" in outfit 1: look "), 0);
  EXPECT_EQ(logCount(" in outfit 2: look 0, "), 1);
  // Another model's outfit on a bodyguard is refused.
  bodyguards::Guard g;
  g.ped = ped;
  // Being in this list is what makes the ped a bodyguard. Slot 3 is for 0x1112 and the ped is
  // 0x1111, so the request is turned down before any job is queued.
  bodyguards::guards().push_back(g);
  worldtest::onGame([] { wardrobe::wearOutfit(3); });
  EXPECT_TRUE(noticeWith(" can't be swapped for another model: pick an outfit of its own model"));
  EXPECT_EQ(jobs::queued(), 0u);
  // The player's own ped: its Stay Undressed goes off, the player becomes the model.
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  wardrobe::stayUndressed() = true;
  worldtest::onGame([] { wardrobe::wearOutfit(3); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you changed into an outfit"), 1);
  EXPECT_EQ(jobs::queued(), 1u);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: became "), 1);
  uint64_t model = 0;
  // Asks for the player's ped again, since the job may have replaced it.
  menufx::onGame([&] { model = game::entityModel(game::playerPed()); });
  EXPECT_EQ(model, 0x1112u);
}

TEST_F(ToList, InPlaceRefusedUnderStayUndressed) {
  setting("inv-wardrobes", "1");
  wardrobe::stayUndressed() = true;
  // A leftover reason, to show that dressStoryInPlace clears it even when it refuses to dress.
  wardrobe::dressingReason() = "the previous dressing's reason";
  int result = -1;
  onGameLong([&] { result = wardrobe::dressStoryInPlace(false, {h("tg_jackets_a")}, {}); });
  EXPECT_EQ(result, wardrobe::kInPlaceUndressed);
  EXPECT_FALSE(wears(worldtest::me(), h("tg_jackets_a")));
  EXPECT_EQ(wardrobe::dressingReason(), "") << "each dressing starts without a reason";
}

// Last: the rebuild changes the story characters.
TEST_F(ToList, InPlaceRespawnsWithoutMetaped) {
  setting("inv-wardrobes", "1");
  // Makes the live clothing routines unavailable, so dressing in place falls back to rebuilding
  // the character, which has its own result value.
  setting("clothing-fault", "resolve");
  int result = -1;
  onGameLong([&] { result = wardrobe::dressStoryInPlace(false, {h("tg_jackets_a")}, {}); });
  EXPECT_EQ(result, wardrobe::kInPlaceRebuilt);
  // The message is checked in two parts because the reason between them isn't fixed.
  EXPECT_EQ(logCount("wardrobe: no live dressing ("), 1);
  EXPECT_EQ(logCount("): respawning"), 1);
}

// One '=' token anywhere in the text is enough, with or without a look before it. Keyed pieces
// such as 5A000001:FF0F0010 and taken-off ones don't make an outfit exact.
TEST(SavedOneToOne, ByItsTokens) {
  const struct {
    const char* text;
    bool exact;
  } cases[] = {
      {"=0A0B0C0D:11223344", true},
      {"look:2,=0A0B0C0D:11223344:0000000000000001:FF0F0010:1", true},
      {"look:2", false},
      {"look:2,5A000001:FF0F0010,-0A0B0C0D", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wardrobe::isSavedOneToOne(c.text), c.exact) << c.text;
}

}  // namespace
