// One story wardrobe piece on or off Jason or Lucia: what stays off after a
// change, the categories cleared first, when a piece goes on in one build,
// and the job over the stand-in's wardrobe (gives landing as entries, equips
// landing frames later, dressing in place from the equipped entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/format.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/story.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "wardrobe/outfitchange.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/piecechange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Items and clothing categories are both compared as hashes of their names, so a misspelt name
// still compiles and simply matches nothing.
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }

// The wardrobe modules keep their state outside the fixture, so each test starts by resetting it
// and ends by undoing the settings it may have changed. The base SetUp runs first and the base
// TearDown last, so these steps run inside the world that the base provides.
struct PieceChange : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetPieceChange();
    wardrobe::resetSavedNpcs();
    dataFile(L"look_items.ini", "");
    setting("inv-wardrobes", "1");
  }
  void TearDown() override {
    // Jobs are finished before anything else is reset, since one still running would work on
    // entities and wardrobe state that the lines below take away.
    drainJobs();
    wardrobe::stayUndressed() = false;
    wardrobe::characterOverride() = 0;
    // These are the inv- settings that tests here change; a test that sets another has to add it
    // to this list, or its value stays for the tests after it.
    for (const char* k : {"inv-wardrobes", "inv-equip-frames", "inv-give-never"}) setting(k, "0");
    dataFile(L"look_items.ini", "");
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

// Jason as the stand-in dresses him, his hairstyle a catalogue piece (his own
// isn't one, and a piece of a kind the wardrobe doesn't know keeps a new
// piece from going on in one build).
std::vector<tgclothing::Piece> inWardrobeHair(const game::Entity& ped) {
  // Works on a copy and changes one item hash, keeping the categories and the order. The ped
  // itself is unchanged until a caller hands the list to setPieces.
  std::vector<tgclothing::Piece> out = tgclothing::worn(w(ped));
  for (tgclothing::Piece& p : out)
    if (p.item == h("tg_hair_a")) p.item = h("tg_hair_b");
  return out;
}
// The entry of the item in the current character's wardrobe: -1 none, else equipped.
int entryState(uint32_t item) {
  // The wardrobe is read again before the lookup, so the answer reflects what a change has just
  // done. Which character it belongs to follows characterOverride; state stays -1 when the lookup
  // finds no entry.
  int state = -1;
  worldtest::onGame([&] {
    wardrobe::readCharacterWardrobe();
    if (const wardrobe::WardrobeEntry* e = wardrobe::wardrobeEntryOf(item)) state = e->equipped ? 1 : 0;
  });
  return state;
}
// Goes through onGameLong because a change can span frames while gives and equips land. The checks
// after a call therefore see the finished result; label is the text that turns up in the notices.
void change(uint32_t item, const char* label, bool on) {
  onGameLong([&] { wardrobe::runPieceChange(item, label, on); });
}
// Only the item and category are filled in, and the other fields keep their defaults. This builds
// a single piece; tgclothing::worn, used elsewhere here, lists what a ped wears.
metaped::Worn worn(uint32_t item, const char* category) {
  metaped::Worn p;
  p.item = item;
  p.category = h(category);
  return p;
}

TEST(KeepOffAfterChange, Rules) {
  // Builds a change that puts a piece on, filling the row and categories from the catalogue by
  // item. The type needs its wardrobe:: prefix, since plain PieceChange is the fixture here.
  const auto putOn = [](const char* item) {
    wardrobe::PieceChange c;
    c.item = h(item);
    c.row = wardrobe::catalogueEntry(c.item);
    c.categories = wardrobe::gameCategoriesOf(c.item);
    return c;
  };
  wardrobe::PieceChange hat = putOn("tg_hats_a");
  // Both lists keep a piece off whatever its category. The look's item 0x0B0C0001 stays off
  // although it is a mask, while the unlisted mask 0x0B0C0005 may come back under the same hat.
  hat.takenOff = {h("tg_shades_a")};
  hat.lookItems = {0x0B0C0001};
  wardrobe::PieceChange off;  // taking a piece off: no row
  off.item = h("tg_shoes_a");
  // Several cases pair one piece with different changes to show that the new piece decides: the
  // shirt stays off under a dress or a bra but not under a jacket, and hair 0x0B0C0006 stays off
  // under a hairstyle but not under a hat.
  const struct Case {
    const char* what;
    wardrobe::PieceChange change;
    metaped::Worn piece;
    bool keptOff;
  } cases[] = {
      {"the changed item", hat, worn(h("tg_hats_a"), "hats"), true},
      {"taken off", hat, worn(h("tg_shades_a"), "shades"), true},
      {"a look's item", hat, worn(0x0B0C0001, "masks"), true},
      {"taking off: nothing else", off, worn(0x0B0C0002, "hats"), false},
      {"a game category of the hat", hat, worn(0x0B0C0003, "hats"), true},
      {"a helmet outside the catalogue under a hat", hat, worn(0x0B0C0004, "althelmets"), true},
      {"a mask under a hat", hat, worn(0x0B0C0005, "masks"), false},
      {"a shirt under a dress", putOn("tg_dress_a"), worn(h("tg_shirts_a"), "shirts"), true},
      {"a shirt under a bra", putOn("tg_bras_a"), worn(h("tg_shirts_a"), "shirts"), true},
      {"a shirt under a jacket", putOn("tg_jackets_a"), worn(h("tg_shirts_a"), "shirts"), false},
      {"hair under a hairstyle", putOn("tg_hair_b"), worn(0x0B0C0006, "hair"), true},
      {"hair under a hat", hat, worn(0x0B0C0006, "hair"), false},
      {"a watch under shoes", putOn("tg_shoes_a"), worn(h("tg_watches_a"), "watches"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(wardrobe::keepOffAfterChange(c.change, c.piece), c.keptOff) << c.what;
}

TEST_F(PieceChange, CategoriesToClear) {
  const game::Entity me = worldtest::me();
  // Sets exactly six pieces, so each expected list can be traced: shirts are worn, so a new shirt
  // clears them, but no shades are, so new shades clear nothing.
  tgclothing::setPieces(w(me), {{h("tg_basetops_a"), h("basetops")}, {h("tg_basebottoms_a"), h("basebottoms")},
                                {h("tg_heads_a"), h("heads")}, {h("tg_hair_a"), h("hair")},
                                {h("tg_shirts_a"), h("shirts")}, {h("tg_pants_a"), h("pants")}});
  const struct Case {
    const char* item;
    game::Entity ped;
    std::vector<uint32_t> cleared;
  } cases[] = {
      {"tg_shirts_b", me, {h("shirts")}},
      {"tg_hair_b", me, {h("hair")}},   // hair is cleared though no strip takes it
      {"tg_shades_a", me, {}},          // nothing of the kind worn
      {"tg_tattoo_a", me, {}},          // no game categories
      {"tg_shirts_b", {0x7FFF, 0}, {}}, // categories unreadable
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that one case's result can't pass for the next one's. The whole
    // list is compared, so an extra category fails as well as a missing one.
    std::vector<uint32_t> got;
    worldtest::onGame([&] { got = wardrobe::categoriesToClear(c.ped, h(c.item), true); });
    EXPECT_EQ(got, c.cleared) << c.item;
  }
}

TEST_F(PieceChange, WhenAPieceGoesOnInOneBuild) {
  const game::Entity me = worldtest::me();
  // Taken before the loop, because setPieces replaces his clothes for every case.
  const std::vector<tgclothing::Piece> own = inWardrobeHair(me);
  // Adds one piece to a copy of own, so the cases don't pile up on each other.
  const auto plus = [&](tgclothing::Piece p) {
    std::vector<tgclothing::Piece> out = own;
    out.push_back(p);
    return out;
  };
  // The second case reads his clothes while the table is built, before any setPieces, so it still
  // has the hairstyle from outside the catalogue. The two cap cases wear the same unknown hat:
  // shades would leave it in place, which rules out the one build, while a new hat replaces it and
  // allows it.
  const struct Case {
    const char* what;
    std::vector<tgclothing::Piece> pieces;
    const char* item;
    bool stayUndressed, wholeLook, live;
  } cases[] = {
      {"wardrobe clothes", own, "tg_shades_a", false, false, true},
      {"its own hairstyle, outside the catalogue", tgclothing::worn(w(me)), "tg_shades_a", false, false, false},
      {"Stay Undressed", own, "tg_shades_a", true, false, false},
      {"a whole learned look", own, "tg_shades_a", false, true, false},
      {"a mission cap the shades leave", plus({0x0B0C0010, h("hats")}), "tg_shades_a", false, false, false},
      {"a mission cap a cap covers", plus({0x0B0C0010, h("hats")}), "tg_hats_a", false, false, true},
      {"a body layer", plus({0x0B0C0011, h("brows")}), "tg_shades_a", false, false, true},
  };
  for (const Case& c : cases) {
    tgclothing::setPieces(w(me), c.pieces);
    wardrobe::stayUndressed() = c.stayUndressed;
    // Starts as the opposite of the expected answer, so a case whose job never ran fails instead
    // of passing by chance.
    bool live = !c.live;
    onGameLong([&] {
      // Clears what the previous case recorded about the ped. It has to come before the whole-look
      // setup, which writes to that same record.
      wardrobe::clearPedRecords();
      if (c.wholeLook) {
        wardrobe::learnLookFromPed(me, 0);
        wardrobe::pedRecord(me).putOnLook = 0;
      }
      live = wardrobe::takesLivePath(me, h(c.item));
    });
    EXPECT_EQ(live, c.live) << c.what;
  }
}

// A bra over the worn shirt: the bra is given (it lands a few frames later),
// the shirt's entry is unequipped, and the shirt stays off.
TEST_F(PieceChange, BraOverAWornShirt) {
  // Equips land three frames late, so the change has to cope with a wardrobe that doesn't show its
  // result at once.
  setting("inv-equip-frames", "3");
  const game::Entity me = worldtest::me();
  // Without the shirt on him and the bra absent from his wardrobe, the checks below could pass
  // with nothing having happened.
  ASSERT_TRUE(wears(me, h("tg_shirts_a")));
  ASSERT_EQ(entryState(h("tg_bras_a")), -1) << "not in the wardrobe yet";
  change(h("tg_bras_a"), "Test Bra", true);
  EXPECT_TRUE(worldtest::hasNotice("Jason: Test Bra"));
  EXPECT_EQ(entryState(h("tg_bras_a")), 1);
  // The shirt's entry is still there but unequipped: 0, not -1. The pants are the control, a piece
  // that the bra must leave alone both in the wardrobe and on him.
  EXPECT_EQ(entryState(h("tg_shirts_a")), 0);
  EXPECT_EQ(entryState(h("tg_pants_a")), 1);
  EXPECT_TRUE(wears(me, h("tg_bras_a")));
  EXPECT_FALSE(wears(me, h("tg_shirts_a")));
  EXPECT_TRUE(wears(me, h("tg_pants_a")));
  bool given = false;
  worldtest::onGame([&] { given = wardrobe::isGivenItem(h("tg_bras_a")); });
  EXPECT_TRUE(given);
}

// The game never adds the shades: a live piece each time, given only once.
TEST_F(PieceChange, ARefusedItemGoesOnLive) {
  const uint32_t shades = h("tg_shades_a");
  // The setting takes the item as hex with a 0x prefix, while the log lines matched below print it
  // without one.
  setting("inv-give-never", util::format("0x%08X", (unsigned)shades));
  // With his own hairstyle the shades couldn't go on in one build, so it is swapped for the
  // catalogue one first.
  tgclothing::setPieces(w(worldtest::me()), inWardrobeHair(worldtest::me()));
  const std::string line = util::format(
      "wardrobe: the game wouldn't add %08X to Jason's wardrobe: it goes on as a live piece", (unsigned)shades);
  // Stops at the arrow, so the count covers every give of this item whatever its outcome.
  const std::string give = util::format("wardrobe: give %08X -> ", (unsigned)shades);
  change(shades, "Test Shades", true);
  EXPECT_EQ(logCount(line), 1);
  EXPECT_EQ(logCount(give), 1);
  EXPECT_TRUE(wears(worldtest::me(), shades));
  // He wears the shades, yet the wardrobe has no entry for them: a live piece exists only on the
  // ped.
  EXPECT_EQ(entryState(shades), -1);
  tgclothing::setPieces(w(worldtest::me()), inWardrobeHair(worldtest::me()));
  change(shades, "Test Shades", true);
  // The counts run over the whole test, so 2 here means one new line for this attempt, and the
  // give count staying at 1 means no second give.
  EXPECT_EQ(logCount(line), 2) << "once per attempt";
  EXPECT_EQ(logCount(give), 1) << "the next attempt skips the give";
  EXPECT_TRUE(wears(worldtest::me(), shades));
}

TEST_F(PieceChange, TakingOffAndItsNotices) {
  const game::Entity me = worldtest::me();
  // Not equipped: nothing else changes.
  change(h("tg_jackets_a"), "Test Jacket", false);
  EXPECT_TRUE(worldtest::hasNotice("Jason isn't wearing Test Jacket"));
  // Also the starting point for the next step, which takes off these same shoes.
  EXPECT_EQ(entryState(h("tg_shoes_a")), 1);
  // Taken off where he stands.
  change(h("tg_shoes_a"), "Test Shoes", false);
  EXPECT_TRUE(worldtest::hasNotice("Jason took off Test Shoes"));
  EXPECT_EQ(entryState(h("tg_shoes_a")), 0);
  EXPECT_FALSE(wears(me, h("tg_shoes_a")));
  // Stay Undressed: the wardrobe changes, nothing is dressed.
  wardrobe::stayUndressed() = true;
  change(h("tg_pants_a"), "Test Pants", false);
  EXPECT_TRUE(worldtest::hasNotice("Jason: Test Pants is off in the wardrobe (Stay Undressed is on)"));
  EXPECT_EQ(entryState(h("tg_pants_a")), 0);
  // The entry is off but the pants are still on the ped, which shows that the wardrobe and the
  // clothes are changed separately.
  EXPECT_TRUE(wears(me, h("tg_pants_a")));
}

// Lucia's wardrobe read while she isn't there: the entry changes, she is
// dressed the next time she appears.
TEST_F(PieceChange, TheCharactersPedMissing) {
  // With 2, Lucia's wardrobe can be read while Jason plays; the override then makes entryState and
  // the change work on hers.
  setting("inv-wardrobes", "2");
  wardrobe::characterOverride() = 2;
  ASSERT_EQ(entryState(h("tg_dress_a")), 1);
  change(h("tg_dress_a"), "Test Dress", false);
  EXPECT_TRUE(worldtest::hasNotice("Lucia: Test Dress is off in the wardrobe; worn the next time Lucia appears"));
  EXPECT_EQ(entryState(h("tg_dress_a")), 0);
}

// Lucia's wardrobe while she isn't in the world and Jason plays: nothing of
// it reaches Jason's wardrobe or clothes, whether her wardrobe can be read
// from his inventory (2) or not (1).
TEST_F(PieceChange, TheOtherCharacterAwayLeavesThePlayedOneAlone) {
  const game::Entity me = worldtest::me();
  // Asks for Jason's wardrobe through his ped, because readCharacterWardrobe would follow the
  // override to Lucia. Inside the lambda, the local w hides the helper of that name. If the
  // wardrobe isn't found the list is empty, which the ASSERT before the cases catches.
  const auto jasonsWardrobe = [&] {
    std::vector<std::pair<uint32_t, bool>> out;
    worldtest::onGame([&] {
      wardrobe::CharacterWardrobe w;
      if (wardrobe::findCharacterWardrobe(me, w, nullptr, 1))
        for (const wardrobe::WardrobeEntry& e : w.entries) out.push_back({e.item, e.equipped});
    });
    return out;
  };
  // Keeps the order as worn, so a reordering counts as a change too.
  const auto jasonsClothes = [&] {
    std::vector<uint32_t> out;
    for (const tgclothing::Piece& p : tgclothing::worn(w(me))) out.push_back(p.item);
    return out;
  };
  // A null notice means that the case doesn't check what was said, only that Jason is left alone.
  const struct Case {
    const char* what;
    std::function<void()> act;  // on the game thread, as long as it takes
    const char* notice;         // with inv-wardrobes 1, then 2
    const char* notice2;
  } cases[] = {
      {"a piece added", [] { wardrobe::runPieceChange(h("tg_bras_a"), "Test Bra", true); },
       "Wardrobe unavailable: the character isn't here", "Lucia isn't here to put Test Bra on"},
      {"a live put-on", [] { wardrobe::putOnStoryLive(h("tg_shades_a"), "Test Shades"); }, "Lucia isn't here",
       "Lucia isn't here"},
      {"a piece taken off", [] { wardrobe::takeOffStoryPiece(h("tg_shirts_a"), h("shirts"), "Test Shirt"); },
       "Lucia isn't here", "Lucia isn't here"},
      {"her original outfit", [] { wardrobe::recordOwnClothes(); }, nullptr, nullptr},
      {"an outfit with a piece her wardrobe lacks",
       [] {
         // An outfit is written as item hashes in eight hex digits, separated by commas. Her
         // wardrobe has the dress but not the bra.
         const std::string text = util::format("%08X,%08X", (unsigned)h("tg_dress_a"), (unsigned)h("tg_bras_a"));
         wardrobe::changeIntoOutfit(text, "Outfit 1");
       },
       nullptr, "Lucia: Outfit 1 saved in the wardrobe (0 items), except Test Bra: Lucia isn't here to put it on"},
  };
  for (const char* wardrobes : {"1", "2"}) {
    setting("inv-wardrobes", wardrobes);
    // Emptied on each pass, so a lucia_original found afterwards could only have been written
    // during that pass.
    dataFile(L"outfits.ini", "");
    wardrobe::characterOverride() = 2;
    const auto entries = jasonsWardrobe();
    const auto clothes = jasonsClothes();
    ASSERT_FALSE(entries.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", inv-wardrobes " + wardrobes);
      const size_t said = worldtest::notices().size();
      onGameLong([&] {
        wardrobe::readCharacterWardrobe();
        c.act();
      });
      // An action may leave jobs behind, and comparing before they finish could miss a late change
      // to Jason.
      drainJobs();
      EXPECT_EQ(jasonsWardrobe(), entries);
      EXPECT_EQ(jasonsClothes(), clothes);
      const char* notice = *wardrobes == '1' ? c.notice : c.notice2;
      const std::vector<std::string> all = worldtest::notices();
      // The min keeps the start inside the list if it has become shorter: with 5 notices before
      // and 3 now, the range starts at 3 and is empty.
      const std::vector<std::string> now(all.begin() + (ptrdiff_t)std::min(said, all.size()), all.end());
      // A notice just shown isn't shown twice.
      if (notice) {
        // When nothing new was said, an earlier showing of the notice is enough: the live put-on
        // and the take-off both expect "Lucia isn't here". When something was said, it must be
        // that one notice and nothing else.
        EXPECT_TRUE(now.empty() ? worldtest::hasNotice(notice) : now == std::vector<std::string>{notice})
            << testing::PrintToString(now);
      }
    }
    // Her Wearing Now lists none of his clothes.
    std::vector<wardrobe::WornEntry> list;
    worldtest::onGame([&] {
      wardrobe::readCharacterWardrobe();
      list = wardrobe::storyWearing(wardrobe::storyCharacterPedOrPlayer(), nullptr);
    });
    std::vector<uint32_t> listed;
    for (const wardrobe::WornEntry& e : list) listed.push_back(e.item);
    // With 1 her wardrobe can't be read, so the list is empty rather than filled from Jason's;
    // with 2 it holds just her dress.
    EXPECT_EQ(listed, *wardrobes == '1' ? std::vector<uint32_t>{} : std::vector<uint32_t>{h("tg_dress_a")})
        << "inv-wardrobes " << wardrobes;
    util::Ini ini;
    util::readIni(ini, wardrobe::outfitsIniPath());
    // Recording her original outfit while she is away must store nothing, or Jason's clothes would
    // be kept under her name.
    EXPECT_EQ(util::iniGet(ini, "lucia_original", ""), "") << "inv-wardrobes " << wardrobes;
  }
  // TearDown doesn't clear this file, so the test does it itself.
  dataFile(L"outfits.ini", "");
}

TEST_F(PieceChange, TakeOffOverALookOfAPieceNotWorn) {
  const game::Entity me = worldtest::me();
  onGameLong([&] { wardrobe::takeOffOverLook(me, "Jason", h("tg_watches_a"), "Test Watch"); });
  EXPECT_TRUE(worldtest::hasNotice("Jason isn't wearing Test Watch"));
  // Only the end state is checked for the cap, so this holds whether or not he had it on before.
  onGameLong([&] { wardrobe::takeOffOverLook(me, "Jason", h("tg_hats_a"), "Test Cap"); });
  EXPECT_FALSE(wears(me, h("tg_hats_a")));
}
}  // namespace
