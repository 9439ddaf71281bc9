// The outfit the game holds for a story character: which clears record it
// (an item the wardrobe gave is none), the clear for the played character, dressing again from the wardrobe, and
// Restore Story Outfit (nothing recorded, a piece forgotten, the outfit shown,
// or the character rebuilt when it doesn't show).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/wearlook.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/piecechange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
// Tests that need this outfit to show give it its pieces through the outfit-pieces setting. The
// next number up gets none and serves as the outfit that doesn't show.
constexpr uint32_t kStoryOutfit = 0x5A0F0001;

// The tests share two ini files, the outfits held for both characters, the selector and the worn
// looks. The files are emptied on both sides of a test, and wearlook's state is reset right after
// its file is, so that no look from an earlier test stays in memory. Held outfits live in neither
// file and are cleared one by one.
struct StoryOutfit : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetStoryWardrobe();
    wardrobe::clearPedRecords();
    setting("inv-wardrobes", "1");
    dataFile(L"outfits.ini", "");
    dataFile(L"wear_look.ini", "");
    wearlook::resetState();
  }
  void TearDown() override {
    dataFile(L"wear_look.ini", "");
    wearlook::resetState();
    setHeld(game::kJasonId, 0);
    setHeld(game::kLuciaId, 0);
    setting("inv-wardrobes", "0");
    wardrobe::characterOverride() = 0;
    dataFile(L"outfits.ini", "");
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
  static void setHeld(uint32_t character, uint32_t outfit) {
    worldtest::onGame([&] { wardrobe::setStoryOutfitOverride(character, outfit); });
  }
  // The lambda writes to a local by reference, so this relies on onGame returning only after the
  // lambda has run.
  static uint32_t held(uint32_t character) {
    uint32_t v = 0;
    worldtest::onGame([&] { v = wardrobe::storyOutfitOverride(character); });
    return v;
  }
};

// Reads the file afresh on each call, so it shows what was really written and not a value in
// memory. A missing key and an empty one both give an empty string.
std::string fileValue(const char* key) {
  util::Ini ini;
  util::readIni(ini, wardrobe::outfitsIniPath());
  return util::iniGet(ini, key, "");
}

TEST_F(StoryOutfit, WhichClearsRecordTheHeldOutfit) {
  struct Case {
    const char* what;
    int32_t selector;     // 0 automatic (Jason here), 2 Lucia
    const char* file;     // outfits.ini before
    uint32_t heldOutfit;  // held for the selected character
    bool hold;            // a way back holds story outfit saves
    bool lookOn;          // Jason wears a look of Wear Their Look
    const char* key;
    const char* recorded;  // the key afterwards
  };
  // The override is cleared in every case; only the recording differs. With 0F7F0009 in the file,
  // a held 0F7F0002 replaces it, but a held shirt leaves it as it was, because a catalogue piece
  // is not an outfit to go back to. A hold on saves or a worn look also keeps the file unchanged.
  const Case cases[] = {
      {"nothing held", 0, "", 0, false, false, "jason_story", ""},
      {"the first met", 0, "", 0x0F7F0002, false, false, "jason_story", "0F7F0002"},
      {"a later one", 0, "jason_story=0F7F0009\n", 0x0F7F0002, false, false, "jason_story", "0F7F0002"},
      {"a piece after one", 0, "jason_story=0F7F0009\n", h("tg_shirts_a"), false, false, "jason_story", "0F7F0009"},
      {"saves held", 0, "", 0x0F7F0002, true, false, "jason_story", ""},
      {"a look worn", 0, "", 0x0F7F0002, false, true, "jason_story", ""},
      {"Lucia's", 2, "jason_story=0F7F0009\n", 0x0F7F0003, false, false, "lucia_story", "0F7F0003"},
  };
  for (const Case& c : cases) {
    dataFile(L"outfits.ini", c.file);
    wardrobe::characterOverride() = c.selector;
    const uint32_t id = c.selector == 2 ? game::kLuciaId : game::kJasonId;
    setHeld(id, c.heldOutfit);
    // The log keeps growing over the cases, so each one compares the count with its own starting
    // point.
    const int logged = logCount("outfit override");
    worldtest::onGame([&] {
      wearlook::load();
      // The model is set in every case and only the on flag varies, so the worn look case differs
      // from "the first met" by that flag alone.
      wearlook::wornLook(wearlook::kJason).model = 0x1111;
      wearlook::wornLook(wearlook::kJason).on = c.lookOn;
      // The argument reads as "saves allowed": false starts the hold and true ends it. Without the
      // second call the hold would reach into the later cases, and Lucia's outfit would not be
      // recorded.
      if (c.hold) wardrobe::holdStoryOutfitSave(false);
      wardrobe::clearCharacterOutfitOverride();
      if (c.hold) wardrobe::holdStoryOutfitSave(true);
    });
    EXPECT_EQ(fileValue(c.key), c.recorded) << c.what;
    EXPECT_EQ(held(id), 0u) << c.what;
    // The clear is logged whenever something was held, recorded or not; a held 0 logs nothing.
    EXPECT_EQ(logCount("outfit override") - logged, c.heldOutfit ? 1 : 0) << c.what;
  }
  EXPECT_EQ(logCount("wardrobe: Lucia's outfit override 0F7F0003 cleared (Restore Story Outfit puts it back)"), 1);
}

// The wardrobe gives Jason a piece and the game then holds it as his outfit:
// cleared, not recorded. Each story outfit after it is recorded in its turn,
// and Restore Story Outfit brings back the one the last change dropped.
TEST_F(StoryOutfit, AGivenItemIsNotRecordedTheLastOutfitIs) {
  const uint32_t bra = h("tg_bras_a");
  bool gave = false, given = false;
  onGameLong([&] {
    gave = wardrobe::giveToWardrobe(bra);
    given = wardrobe::isGivenItem(bra);
  });
  ASSERT_TRUE(gave);
  ASSERT_TRUE(given);
  struct Step {
    uint32_t heldOutfit;
    const char* recorded;  // jason_story afterwards
  };
  // The file goes from empty to 0F7F0002 and then 0F7F0008. The piece comes first and last to
  // cover both sides: it records nothing while the file is empty, and it doesn't push out an
  // outfit already recorded.
  const Step steps[] = {{bra, ""}, {0x0F7F0002, "0F7F0002"}, {0x0F7F0008, "0F7F0008"}, {bra, "0F7F0008"}};
  for (const Step& s : steps) {
    setHeld(game::kJasonId, s.heldOutfit);
    // The hash is part of the searched text, so only clears of this item count. The bra is held in
    // two steps, which is why the count is taken again before each clear.
    const std::string line =
        util::format("wardrobe: Jason's outfit override %08X cleared (Restore Story Outfit puts it back)", s.heldOutfit);
    const int logged = logCount(line);
    worldtest::onGame([] { wardrobe::clearCharacterOutfitOverride(); });
    EXPECT_EQ(fileValue("jason_story"), s.recorded) << std::hex << s.heldOutfit;
    EXPECT_EQ(held(game::kJasonId), 0u) << std::hex << s.heldOutfit;
    EXPECT_EQ(logCount(line) - logged, 1) << std::hex << s.heldOutfit;
  }
  onGameLong([] { wardrobe::restoreStoryOutfit(); });
  EXPECT_EQ(held(game::kJasonId), 0x0F7F0008u);
}

TEST_F(StoryOutfit, TheClearForThePlayedCharacter) {
  // Playing Jason with Lucia selected: Jason's is cleared, the selector stays.
  wardrobe::characterOverride() = 2;
  // Both characters hold an outfit, so the test shows which one the call picks. This clear goes by
  // the character being played, while clearCharacterOutfitOverride goes by the selector.
  setHeld(game::kJasonId, 0x0F7F0004);
  setHeld(game::kLuciaId, 0x0F7F0005);
  worldtest::onGame([] { wardrobe::clearStoryOutfitOverride(); });
  EXPECT_EQ(held(game::kJasonId), 0u);
  EXPECT_EQ(held(game::kLuciaId), 0x0F7F0005u);
  EXPECT_EQ(fileValue("jason_story"), "0F7F0004");
  EXPECT_EQ(wardrobe::characterOverride(), 2);
  // As another model: nothing.
  setHeld(game::kJasonId, 0x0F7F0006);
  const game::Entity other = pedOf(0x1111);
  ::world::setPlayer({other.a, other.b});
  // Starts true, so the false below has to come from the call.
  bool dressed = true;
  worldtest::onGame([&] {
    wardrobe::clearStoryOutfitOverride();
    dressed = wardrobe::redressFromWardrobe(false);
  });
  EXPECT_EQ(held(game::kJasonId), 0x0F7F0006u);
  EXPECT_FALSE(dressed);
}

TEST_F(StoryOutfit, DressedAgainFromTheWardrobe) {
  struct Case {
    bool keepOverride;
    uint32_t heldAfter;
  };
  // The outfit is set again for each case, and both must report success. The flag decides only
  // whether 0F7F0007 is still held afterwards or has become 0.
  for (const Case& c : {Case{true, 0x0F7F0007}, Case{false, 0}}) {
    setHeld(game::kJasonId, 0x0F7F0007);
    bool dressed = false;
    onGameLong([&] { dressed = wardrobe::redressFromWardrobe(c.keepOverride); });
    EXPECT_TRUE(dressed) << c.keepOverride;
    EXPECT_EQ(held(game::kJasonId), c.heldAfter) << c.keepOverride;
  }
}

TEST_F(StoryOutfit, RestoreWithNothingOrAPieceRecorded) {
  struct Case {
    const char* what;
    const char* file;
    bool forgotten;
  };
  // A null file stands for the shirt line built below, whose hash is known only at run time. In
  // the last case 0BADF00D counts as a piece because saved outfit 2 lists it, so the check looks
  // beyond the catalogue. A recorded 0 is forgotten in the same way.
  const Case cases[] = {
      {"nothing recorded", "", false},
      {"a recorded 0", "jason_story=00000000\n", true},
      {"a catalogue piece", nullptr, true},
      {"a piece of a saved outfit", "jason_story=0BADF00D\njason_2=0A0B0C0D,=0BADF00D:01020304\n", true},
  };
  // Kept in a named string because the loop uses its c_str(), which must stay valid for the whole
  // call.
  const std::string shirt = util::format("jason_story=%08X\n", (unsigned)h("tg_shirts_a"));
  for (const Case& c : cases) {
    dataFile(L"outfits.ini", c.file ? c.file : shirt.c_str());
    const size_t seen = worldtest::notices().size();  // the same notice again is not shown twice
    const int forgotten = logCount("is a piece (a give left it as the override): forgotten");
    onGameLong([] { wardrobe::restoreStoryOutfit(); });
    if (!seen) {
      EXPECT_EQ(worldtest::notices(), std::vector<std::string>{"No story outfit was replaced yet"}) << c.what;
    }
    // Forgetting takes the value out of the file too, so the next restore finds nothing recorded.
    EXPECT_EQ(fileValue("jason_story"), "") << c.what;
    EXPECT_EQ(logCount("is a piece (a give left it as the override): forgotten") - forgotten, c.forgotten ? 1 : 0)
        << c.what;
    EXPECT_EQ(held(game::kJasonId), 0u) << c.what;
  }
  // Just the case with a written 0 logs this line; an empty file is not treated as outfit 0.
  EXPECT_EQ(logCount("wardrobe: Jason's story outfit 00000000 is a piece"), 1);
}

TEST_F(StoryOutfit, RestoreShowsTheOutfit) {
  // The outfit's hash comes before the colon and the pieces that dress it come after, parted by
  // commas.
  setting("outfit-pieces", util::format("%08X:%08X,%08X", kStoryOutfit, h("tg_jackets_a"), h("tg_pants_b")));
  dataFile(L"outfits.ini", util::format("jason_story=%08X\n", kStoryOutfit));
  onGameLong([] { wardrobe::restoreStoryOutfit(); });
  EXPECT_EQ(held(game::kJasonId), kStoryOutfit);
  EXPECT_EQ(logCount(util::format("wardrobe: story outfit %08X in place: ok", kStoryOutfit)), 1);
  EXPECT_TRUE(worldtest::hasNotice("Jason is back in the story outfit"));
  // The outfit's clothes over Jason's own body, nothing else.
  std::vector<uint32_t> items;
  for (const tgclothing::Piece& p : tgclothing::worn(custody::characterPed(game::kJasonId))) items.push_back(p.item);
  // Both lists are sorted because the order of worn pieces is not part of the check; a piece too
  // many or too few still fails.
  std::sort(items.begin(), items.end());
  std::vector<uint32_t> want = {h("tg_basetops_a"), h("tg_basebottoms_a"), h("tg_heads_a"), h("tg_hair_a"),
                                h("tg_jackets_a"), h("tg_pants_b")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(items, want);
  EXPECT_EQ(fileValue("jason_story"), util::format("%08X", kStoryOutfit)) << "kept for the next time";
}

TEST_F(StoryOutfit, RestoreRebuildsWhenItDoesntShow) {
  // An outfit the stand-in doesn't dress: the build brings no clothing.
  dataFile(L"outfits.ini", util::format("jason_story=%08X\n", kStoryOutfit + 1));
  // Taken before the restore, since a respawn changes which ped stands for Jason.
  const ::world::Entity before = custody::characterPed(game::kJasonId);
  onGameLong([] { wardrobe::restoreStoryOutfit(); });
  // The outfit stays held through the respawn even though it brings no clothing, and the player
  // gets the same notice as when it shows at once.
  EXPECT_EQ(held(game::kJasonId), kStoryOutfit + 1);
  EXPECT_EQ(logCount(util::format("wardrobe: story outfit %08X in place: didn't show, respawning", kStoryOutfit + 1)),
            1);
  const ::world::Entity after = custody::characterPed(game::kJasonId);
  // An entity is the pair of both values, so a difference in either one means a new ped.
  EXPECT_FALSE(after.a == before.a && after.b == before.b) << "built afresh";
  EXPECT_TRUE(worldtest::hasNotice("Jason is back in the story outfit"));
}
// With a look worn and a story outfit recorded, the look goes off first.
TEST_F(StoryOutfit, RestoreSwitchesAWornLookOffFirst) {
  setting("outfit-pieces", util::format("%08X:%08X,%08X", kStoryOutfit, h("tg_jackets_a"), h("tg_pants_b")));
  dataFile(L"outfits.ini", util::format("jason_story=%08X\n", kStoryOutfit));
  worldtest::onGame([] {
    wearlook::load();
    // Set after load, because the emptied file holds no look; the worn look exists in memory only.
    wearlook::wornLook(wearlook::kJason).model = 0x1111;
    wearlook::wornLook(wearlook::kJason).look = 1;
    wearlook::wornLook(wearlook::kJason).on = true;
  });
  onGameLong([] { wardrobe::restoreStoryOutfit(); });
  // The log line is matched by its start here and by its end below, which leaves the text within
  // the brackets free.
  const int off = logCount("way back: Jason's saved look (");
  EXPECT_EQ(off, 1);
  EXPECT_EQ(logCount(") switched off by an outfit"), 1);
  EXPECT_EQ(logCount("way back: Jason (an outfit): on them now: "), 1);
  EXPECT_FALSE(wearlook::wornLook(wearlook::kJason).on);
  // With the look off, the restore goes on as it does without one: the outfit shows and no respawn
  // is needed.
  EXPECT_EQ(logCount(util::format("wardrobe: story outfit %08X in place: ok", kStoryOutfit)), 1);
  EXPECT_TRUE(worldtest::hasNotice("Jason is back in the story outfit"));
}
}  // namespace
