// The story character's clothes: the clash rules, the list of what it wears
// with its sources, and the wait for an entry's equipped state.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/story.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/world_custody.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }

// Settings, the cached wardrobe, the ped records and the character selector all outlive a single
// test. SetUp therefore drops the caches after the base fixture is up, and TearDown returns each
// setting and the selector to 0 before the base goes down. A test that changes other shared state
// has to put it back itself.
struct StoryClothes : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetStoryWardrobe();
    wardrobe::clearPedRecords();
  }
  void TearDown() override {
    setting("inv-equip-frames", "0");
    setting("inv-equip-never", "0");
    setting("inv-wardrobes", "0");
    wardrobe::characterOverride() = 0;
    Fixture::TearDown();
  }
};

// The index goes into two fields and the rest is fixed, so two rows made from the same index are
// identical. The shoes and glasses cases use this to set a category against itself.
wardrobe::CatalogRow fitting(uint16_t index) { return {1, index, 0, 0, 0, 0, index}; }

TEST(Clashes, FittingCategoriesAndSlots) {
  enum : uint16_t { kTop = 0, kShirt = 1, kJacket = 4, kBra = 6, kBody = 7, kDress = 8, kPants = 10, kShoes = 15,
                    kHat = 17, kHelmet = 18, kGlasses = 20, kTattoo = 38 };
  // The order of the pair matters: piece is what goes on, entry is what is already there. A bra
  // over a top clashes because the bra clears slot 1, while a top over a bra does not, since the
  // top leaves slot 16 alone.
  struct Case {
    uint16_t piece, entry;
    bool clash;
  } cases[] = {
      {kTop, kDress, true},      // the top clears slot 1, which the dress fills
      {kBra, kTop, true},        // the bra clears 16 and 1
      {kTop, kBra, false},       // the top clears only 1; the bra fills 16
      {kDress, kPants, true},    // the dress clears 1 and 2
      {kPants, kShirt, false},   //
      {kShirt, kTop, true},      // one slot
      {kJacket, kTop, false},    //
      {kHat, kHelmet, true},     //
      {kBody, kBra, true},       // a bodysuit clears 1, 2 and 16
      {kShoes, kShoes, true},    // the same fitting category
      {kGlasses, kGlasses, true},
      {kGlasses, kHat, false},   // outside the table: only the same category
      {kTattoo, kTop, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wardrobe::clashesWith(fitting(c.piece), fitting(c.entry)), c.clash) << c.piece << " over " << c.entry;
  // Two 32-bit slot masks share one 64-bit value. Slots are single bits, so the dress's 3 is slots
  // 1 and 2 together, and the shoes have 32 alone. The ull suffix is needed because shifting a
  // 32-bit value by 32 is undefined.
  EXPECT_EQ(wardrobe::clashBits(h("tg_dress_a")), (3ull << 32) | 3);
  EXPECT_EQ(wardrobe::clashBits(h("tg_shoes_a")), (32ull << 32) | 32);
  // A tattoo has no fitting slots and the next hash is in no table; both give 0, so a caller can't
  // tell the two apart by this value.
  EXPECT_EQ(wardrobe::clashBits(h("tg_tattoo_a")), 0u);
  EXPECT_EQ(wardrobe::clashBits(0x0BADF00D), 0u);
}

TEST_F(StoryClothes, WearingListsEachItemOnceWithItsFirstSource) {
  setting("inv-wardrobes", "1");
  const game::Entity me = worldtest::me();
  const uint32_t hat = h("tg_hats_a"), gone = h("tg_shades_a");
  std::vector<wardrobe::WornEntry> list;
  menufx::onGame([&] {
    ASSERT_TRUE(wardrobe::readCharacterWardrobe()) << wardrobe::lastWardrobeError();
    std::vector<tgclothing::Piece> pieces = tgclothing::worn(w(me));
    pieces.push_back({hat, h("hats")});
    // These items end up both on the ped and equipped in the wardrobe, so the list can reach them
    // by two routes. The set of seen items below checks that each still comes out once.
    for (const wardrobe::WardrobeEntry& e : wardrobe::cachedWardrobe().entries)
      if (e.equipped && wardrobe::catalogueEntry(e.item)) pieces.push_back({e.item, h("shirts")});
    tgclothing::setPieces(w(me), pieces);
    wardrobe::PedRecord& r = wardrobe::pedRecord(wardrobe::storyCharacterPedOrPlayer());
    r.added = {hat, gone};  // the shades were put on but are no longer worn
    list = wardrobe::storyWearing(me, nullptr);
  });
  // An ASSERT inside the lambda leaves only the lambda. The list is then still empty, and this
  // check ends the test before list[0] is read.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].item, hat);
  EXPECT_EQ(list[0].source, 1u);
  std::set<uint32_t> seen;
  int rank = 0;
  for (const wardrobe::WornEntry& e : list) {
    EXPECT_TRUE(seen.insert(e.item).second) << std::hex << e.item << " listed twice";
    EXPECT_NE(e.item, gone);
    // Sources 1 and 0 swap places and higher ones keep their number, so 1, 0, 2, 3 become ranks 0,
    // 1, 2, 3. Equal neighbours pass; a live piece after a wardrobe entry gives 0 after 1 and
    // fails.
    const int r = e.source == 1 ? 0 : e.source == 0 ? 1 : (int)e.source;  // live, wardrobe, other, unknown
    EXPECT_GE(r, rank) << "sources in order";
    rank = r;
  }
  const bool wardrobeListed = std::any_of(list.begin(), list.end(), [](const wardrobe::WornEntry& e) { return e.source == 0; });
  EXPECT_TRUE(wardrobeListed) << "the equipped wardrobe entries";
}

// Only an outfit the game holds for the played character (Jason here) hides
// the wardrobe's clothing; one held for the other character does not.
TEST_F(StoryClothes, OnlyThePlayedCharactersHeldOutfitCounts) {
  setting("inv-wardrobes", "1");
  const game::Entity me = worldtest::me();
  constexpr uint32_t kHeld = 0x5A0F0001;
  struct Case {
    const char* what;
    uint32_t jason, lucia;
    bool wears;
  } cases[] = {
      {"none held", 0, 0, true},
      {"Lucia holds one", 0, kHeld, true},
      {"Jason holds one", kHeld, 0, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a lambda that stops early at its ASSERT
    // can't pass by accident.
    bool wears = !c.wears;
    std::string text;
    menufx::onGame([&] {
      ASSERT_TRUE(wardrobe::readCharacterWardrobe()) << wardrobe::lastWardrobeError();
      std::vector<tgclothing::Piece> pieces = tgclothing::worn(w(me));
      for (const wardrobe::WardrobeEntry& e : wardrobe::cachedWardrobe().entries)
        if (e.equipped) pieces.push_back({e.item, h("shirts")});
      tgclothing::setPieces(w(me), pieces);
      wardrobe::setStoryOutfitOverride(game::kJasonId, c.jason);
      wardrobe::setStoryOutfitOverride(game::kLuciaId, c.lucia);
      wears = wardrobe::wearsWardrobeClothing(me, &text);
      // The fixture's TearDown doesn't touch held outfits, so they are cleared here, after the
      // answer was taken.
      wardrobe::setStoryOutfitOverride(game::kJasonId, 0);
      wardrobe::setStoryOutfitOverride(game::kLuciaId, 0);
    });
    EXPECT_EQ(wears, c.wears) << c.what << ": " << text;
  }
}

// A live top on Lucia unequips the dress of her wardrobe, not her shoes.
TEST_F(StoryClothes, ALiveTopUnequipsTheDress) {
  setting("inv-wardrobes", "1");
  custody::bringIn(custody::kLucia);
  wardrobe::characterOverride() = 2;
  std::vector<wardrobe::WardrobeEntry> off;
  const wardrobe::WardrobeEntry *dress = nullptr, *shoes = nullptr;
  menufx::onGame([&] {
    ASSERT_TRUE(wardrobe::readCharacterWardrobe()) << wardrobe::lastWardrobeError();
    // The result means something only if the dress starts out equipped.
    ASSERT_TRUE(wardrobe::wardrobeEntryOf(h("tg_dress_a")) && wardrobe::wardrobeEntryOf(h("tg_dress_a"))->equipped);
    // A top takes slot 1, which is part of the dress's mask 3 but not of the shoes' 32, so one
    // entry goes and the other stays.
    off = wardrobe::unequipClashing(h("tg_shirts_a"));
    // The lookups below go by the last read, so the wardrobe is read again before they are made.
    wardrobe::readCharacterWardrobe();
    dress = wardrobe::wardrobeEntryOf(h("tg_dress_a"));
    shoes = wardrobe::wardrobeEntryOf(h("tg_shoes_a"));
    ASSERT_NE(dress, nullptr);
    ASSERT_NE(shoes, nullptr);
    EXPECT_FALSE(dress->equipped);
    EXPECT_TRUE(shoes->equipped);
  });
  wardrobe::characterOverride() = 0;
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].item, h("tg_dress_a"));
}

TEST_F(StoryClothes, WaitingForAnEquippedState) {
  bool got = true;
  double took = 0;
  onGameLong([&] {
    const double t0 = util::now();
    // No entry has this hash, so the wait for true can't be met and runs its full time. The wait
    // for false further down is met from the start and returns early.
    got = wardrobe::waitForEquipped(0x0BADF00D, true);
    took = util::now() - t0;
  });
  EXPECT_FALSE(got);
  // The lower bound sits just under the wait's length of about 1.5 s; the upper one leaves room
  // for a slow run.
  EXPECT_GE(took, 1.4);
  EXPECT_LT(took, 5.0);
  onGameLong([&] {
    const double t0 = util::now();
    got = wardrobe::waitForEquipped(0x0BADF00D, false);
    took = util::now() - t0;
  });
  EXPECT_TRUE(got) << "a missing entry is not equipped";
  EXPECT_LT(took, 1.0);
}

// The game lands an unequip frames later: still equipped right after the
// call, and the wait sees it land; an unequip that never lands: false after
// about 1.5 s, the entry still equipped.
TEST_F(StoryClothes, UnequipsLandingLaterOrNever) {
  const uint32_t dress = h("tg_dress_a");
  struct Case {
    const char* frames;
    bool never;
  } cases[] = {{"40", false}, {"0", true}};
  for (const Case& c : cases) {
    setting("inv-wardrobes", "1");
    setting("inv-equip-frames", c.frames);
    // This setting takes the hash of the item whose unequip must not land, and 0 for none.
    setting("inv-equip-never", c.never ? util::format("0x%08X", (unsigned)dress) : "0");
    custody::bringIn(custody::kLucia);
    wardrobe::characterOverride() = 2;
    bool right = false, got = !c.never, after = false;
    double took = 0;
    size_t off = 0;
    onGameLong([&] {
      ASSERT_TRUE(wardrobe::readCharacterWardrobe()) << wardrobe::lastWardrobeError();
      off = wardrobe::unequipClashing(h("tg_shirts_a")).size();
      // Read straight after the call, before the wait, so that right holds the state while the
      // unequip is still pending.
      wardrobe::readCharacterWardrobe();
      right = wardrobe::wardrobeEntryOf(dress) && wardrobe::wardrobeEntryOf(dress)->equipped;
      const double t0 = util::now();
      got = wardrobe::waitForEquipped(dress, false);
      took = util::now() - t0;
      // The test makes no new read here: once the wait is over, the lookup must already show what
      // landed.
      after = wardrobe::wardrobeEntryOf(dress) && wardrobe::wardrobeEntryOf(dress)->equipped;
    });
    // One entry in both cases: the returned list holds what was asked to come off, even when the
    // unequip never lands.
    EXPECT_EQ(off, 1u) << c.frames;
    EXPECT_TRUE(right) << "not landed yet, " << c.frames;
    EXPECT_EQ(got, !c.never) << c.frames;
    EXPECT_EQ(after, c.never) << c.frames;
    if (c.never) {
      EXPECT_GE(took, 1.4);
      EXPECT_LT(took, 5.0);
    } else {
      // Shorter than the full wait, which proves it ended on the change and not on its time limit.
      EXPECT_LT(took, 1.4) << "seen as soon as it landed";
    }
  }
}

}  // namespace
