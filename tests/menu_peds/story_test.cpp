// The Model Changer's story side: the Story Characters page over the
// stand-in's persistent characters, starred looks and their file, Restore
// Original Character, and the per-frame step with the Phone Guard.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "peds_fixture.h"
#include "testgame/entities.h"
#include "testgame/phone.h"
#include "testgame/world_custody.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/savednpcs.h"
#include "world_fixture.h"
#include "world_settings.h"

using namespace pedstest;

namespace {
constexpr uint32_t kChester = 0x89F3B0F2u, kShanese = 0xBF1039AFu, kVicki = 0xE71C90BBu, kVinny = 0x48AF935Au;
constexpr uint64_t kAmbient = 0x1111;  // a ped model of the stand-in's world
constexpr const wchar_t* kLooksFile = L"saved_character_looks.ini";
constexpr const char* kHeader =
    "# Lumicade saved character looks (Model Changer > Saved Character Looks): <model key>.<look> = 1\n";

game::Entity g(const world::Entity& e) { return {e.a, e.b}; }

// The lambda fills p by reference, so this relies on onGame having run it before it returns.
game::Entity player() {
  game::Entity p{};
  worldtest::onGame([&] { p = game::playerPed(); });
  return p;
}

// Notices of the text, a repeat counted where it was folded into one.
int noticeCount(const std::string& text) {
  // hasNotice can't tell one notice from two. Here a single entry folded from two equal notices
  // has count 2 and adds 2.
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text == text) n += notice.count;
  return n;
}

// Binary mode keeps line ends as they are on disk, so the exact comparisons with "\n" hold. A file
// that can't be opened reads as an empty string, the same as an empty file.
std::string readData(const wchar_t* name) {
  std::string out;
  FILE* f = _wfopen((util::dataFolder() + name).c_str(), L"rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

// Each test starts as the story character, in Become Them mode, with no stars and the phone away.
// TearDown has to bring the player back before it resets custody and the story state, because the
// way back depends on both.
struct Story : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    custody::reset();
    game::resetStoryState();
    // RestoreThatEndsAsTheOtherCharacterSaysSo leaves a state.ini with away=1 behind. Deleting it
    // keeps that record out of the next test.
    DeleteFileW((util::dataFolder() + L"state.ini").c_str());
    peds::resetState();
    *wearlook::modeOption() = 1;  // Become Them: the change is the model itself
    dataFile(kLooksFile, "");
    phone::putAway();
    ui::resetHotkeySettings();
    ui::resetKeys();
  }
  void TearDown() override {
    phone::putAway();
    bool back = true;
    // The || skips the restore when the player is in their own body, so back stays true for tests
    // that changed nothing.
    onGameLong([&] { back = !game::isInOtherBody() || game::restoreOriginalCharacter(); });
    // An ASSERT would return here on failure and skip the resets below, carrying this test's mode
    // and stars into the next one.
    EXPECT_TRUE(back);
    *wearlook::modeOption() = 0;
    peds::resetState();
    custody::reset();
    game::resetStoryState();
    dataFile(kLooksFile, "");
    Fixture::TearDown();
  }
  // Runs every queued job to its end.
  void drain() {
    // The work happens in the loop condition. The loop ends at the first false from runNext, so a
    // job queued by a running job is run too.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
  }
  // The player becomes a ped of the world's ambient model.
  void becomeModel() {
    // Calls game::changeModel directly instead of queueing a job, so later jobs::queued() checks
    // count just what the test itself queued. A failed ASSERT in here leaves this helper but not
    // the calling test.
    bool ok = false;
    onGameLong([&] { ok = game::changeModel(kAmbient); });
    ASSERT_TRUE(ok);
    bool away = false;
    worldtest::onGame([&] { away = game::isAway(); });
    ASSERT_TRUE(away);
  }
};

// Two rows for each of 22 characters make 44: the even row 2k spawns character k and the odd row
// 2k+1 becomes them. Row 15 is therefore the Become row of character 7, and row 43 that of the
// last one, 21.
TEST_F(Story, PageRowsForEveryCharacter) {
  ui::resetPages();
  peds::registerPages();
  const ui::Menu& page = ui::page(ui::findPage("story_characters"));
  ASSERT_EQ(page.rows.size(), 44u);
  struct Case {
    size_t row;
    const char* label;
    bool experimental;
  };
  // The two leads differ within their pair: their Spawn rows are marked experimental and their
  // Become rows are not. For Chester both rows are marked.
  const Case cases[] = {
      {0, "Spawn Jason", true},      {1, "Become Jason", false},   {2, "Spawn Lucia", true},
      {3, "Become Lucia", false},    {4, "Spawn Chester", true},   {5, "Become Chester", true},
      {15, "Become dj_tipdollaz", true},
      {16, "Spawn Character 0x262B0CC1", true},  // the unnamed ones by their id
      {43, "Become Character 0x72516FA9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page.rows[c.row].label, c.label) << c.row;
    EXPECT_EQ(page.rows[c.row].availability == 1, c.experimental) << c.label;
  }
  EXPECT_EQ(page.rows[1].help,
            "Play as Jason: the character swap, where you stand (from a model or an NPC, back to your story character "
            "first). A save keeps whoever you play.");
  ui::resetPages();
}

TEST_F(Story, SpawnAbsentSpawnableAndPresentCharacters) {
  worldfx::setting("perschar-BF1039AF", "spawnable");
  worldfx::setting("perschar-E71C90BB", "valid");
  game::Vector3 front{};
  // Taken before anything spawns. Both Shanese and Vicki must end up on this point 2.5 m ahead of
  // the player, so a character already in the world is moved and not just reported.
  worldtest::onGame([&] { front = game::offsetFromEntity(game::playerPed(), 0, 2.5f, 0); });
  struct Case {
    uint32_t id;
    const char* name;
    const char* notice;
    bool here;
  };
  const Case cases[] = {
      {kChester, "Chester", "Chester isn't available at this point of the story", false},
      {kShanese, "Shanese", "Shanese is here", true},  // brought in by the force spawn
      {kVicki, "Vicki", "Vicki is here", true},        // in the world already
  };
  for (const Case& c : cases) {
    onGameLong([&] { peds::spawnStoryCharacter(c.id, c.name); });
    EXPECT_TRUE(worldtest::hasNotice(c.notice)) << c.name;
    const game::Entity ped = g(custody::characterPed(c.id));
    // Checked for the refused character too: Chester must have no ped at all, not merely the right
    // notice.
    EXPECT_EQ(!ped.zero(), c.here) << c.name;
    if (!c.here) continue;
    entities::State st{};
    ASSERT_TRUE(entities::with({ped.a, ped.b}, [&](entities::State& s) { st = s; }));
    EXPECT_EQ(st.model, custody::characterModel(c.id)) << c.name;
    EXPECT_NEAR(st.pos[0], front.x, 0.01) << c.name;
    EXPECT_NEAR(st.pos[1], front.y, 0.01) << c.name;
  }
}

// Unlike Chester above, Vinny is set as spawnable, but with spawn-frames at -1 the spawn request
// brings nobody. The wait has to end and give the same notice as an outright refusal.
TEST_F(Story, ACharacterTheGameNeverMakesIsNotAvailable) {
  worldfx::setting("perschar-48AF935A", "spawnable");
  worldfx::setting("spawn-frames", "-1");
  onGameLong([] { peds::spawnStoryCharacter(kVinny, "Vinny"); });
  EXPECT_TRUE(worldtest::hasNotice("Vinny isn't available at this point of the story"));
  onGameLong([] { peds::becomeStoryCharacter(kVinny, "Vinny"); });
  // Spawn and Become use the same text, so hasNotice would already pass on the first call's
  // notice. The count of 2 shows that Become reported it as well.
  EXPECT_EQ(noticeCount("Vinny isn't available at this point of the story"), 2);
}

// Spawning the character the player is must not pull the player 2.5 m ahead.
TEST_F(Story, SpawningYourOwnCharacterLeavesYouWhereYouAre) {
  const game::Entity me = player();
  game::Vector3 before{}, after{};
  worldtest::onGame([&] { before = game::entityCoords(me); });
  onGameLong([] { peds::spawnStoryCharacter(peds::kJasonCharacter, "Jason"); });
  worldtest::onGame([&] { after = game::entityCoords(me); });
  EXPECT_TRUE(worldtest::hasNotice("You're already Jason"));
  EXPECT_FALSE(worldtest::hasNotice("Jason is here"));
  // A move to the spawn point would shift the player by 2.5 m, far beyond this tolerance of 0.001.
  EXPECT_NEAR(after.x, before.x, 0.001);
  EXPECT_NEAR(after.y, before.y, 0.001);
}

// As a model, Spawn Jason finds the story ped kept hidden for the way back:
// it stays where it is, and the notice says so instead of "Jason is here".
TEST_F(Story, SpawningTheHiddenStoryCharacterLeavesItKept) {
  becomeModel();
  game::Entity kept{};
  game::Vector3 before{}, after{};
  worldtest::onGame([&] {
    kept = game::storyCharacterPed();
    before = game::entityCoords(kept);
  });
  // Makes sure the kept ped is a different one from the body the player is in now. Otherwise the
  // position checks below would say nothing about the hidden ped.
  ASSERT_NE(kept, player());
  onGameLong([] { peds::spawnStoryCharacter(peds::kJasonCharacter, "Jason"); });
  worldtest::onGame([&] { after = game::entityCoords(kept); });
  EXPECT_FALSE(worldtest::hasNotice("Jason is here"));
  EXPECT_TRUE(worldtest::hasNotice(
      "Jason is kept hidden while you're in another body: Restore Original Character brings you back"));
  EXPECT_NEAR(after.x, before.x, 0.001);
  EXPECT_NEAR(after.y, before.y, 0.001);
}

// The player's model is read back from the game, so a notice without a real change fails. Chester
// is then refused while the player is Vinny, which covers the refusal from another character's
// body.
TEST_F(Story, BecomeAStoryCharacter) {
  worldfx::setting("perschar-48AF935A", "spawnable");
  onGameLong([] { peds::becomeStoryCharacter(kVinny, "Vinny"); });
  uint64_t model = 0;
  worldtest::onGame([&] { model = game::entityModel(game::playerPed()); });
  EXPECT_EQ(model, custody::characterModel(kVinny));
  EXPECT_TRUE(worldtest::hasNotice("You are now Vinny"));
  onGameLong([] { peds::becomeStoryCharacter(kChester, "Chester"); });
  EXPECT_TRUE(worldtest::hasNotice("Chester isn't available at this point of the story"));
}
}  // namespace

namespace {
// read puts the text in the file first and then resets the loaded list, so that starredLooks
// answers from the new text and not from what an earlier call had loaded.
struct Starred : Story {
  std::vector<peds::StarredLook> read(const std::string& text) {
    dataFile(kLooksFile, text);
    peds::resetStarred();
    return peds::starredLooks();
  }
};

// A line counts when its key is bare hex of either case, nonzero and within 64 bits, its look is a
// whole number from 0 up, and its value is 1. "abc.7=1" gives key 0xABC and look 7, while a "0x"
// prefix, a second dot or "yes" drops the line. Keys are compared as numbers, so a missing leading
// zero doesn't make a second entry.
TEST_F(Starred, FileLines) {
  struct Case {
    const char* text;
    size_t count;
    uint64_t key;
    int32_t look;
  };
  const Case cases[] = {
      {"0123456789ABCDEF.2=1\n", 1, 0x0123456789ABCDEFull, 2},
      {"  0123456789ABCDEF.2  =  1  \n", 1, 0x0123456789ABCDEFull, 2},
      {"abc.7=1\n", 1, 0xABC, 7},
      {"0123456789ABCDEF.2=yes\n", 0, 0, 0},
      {".2=1\n", 0, 0, 0},
      {"0123456789ABCDEF.=1\n", 0, 0, 0},
      {"0123456789ABCDEG.2=1\n", 0, 0, 0},
      {"0x123.2=1\n", 0, 0, 0},
      {"0000000000000000.2=1\n", 0, 0, 0},
      {"0123456789ABCDEF.-1=1\n", 0, 0, 0},
      {"0123456789ABCDEF.2.5=1\n", 0, 0, 0},
      {"10123456789ABCDEF.2=1\n", 0, 0, 0},  // past 64 bits
      {"# 0123456789ABCDEF.2=1\n[x]\n;y=1\n", 0, 0, 0},
      // The same pair twice, spelled two ways: one entry.
      {"123456789ABCDEF.2=1\n0123456789abcdef.2=1\n", 1, 0x0123456789ABCDEFull, 2},
  };
  for (const Case& c : cases) {
    const std::vector<peds::StarredLook> list = read(c.text);
    // ASSERT because list[0] is read below: a line wrongly dropped must stop the test before it
    // indexes an empty list.
    ASSERT_EQ(list.size(), c.count) << c.text;
    if (!c.count) continue;
    EXPECT_EQ(list[0].key, c.key) << c.text;
    EXPECT_EQ(list[0].look, c.look) << c.text;
  }
  EXPECT_TRUE(read("").empty());  // no file
  std::string many;
  // 160 different pairs, from key 0xA1 with look 1 up to key 0x140 with look 160. Loading stops at
  // 150 and keeps file order, so the last entry kept is look 150.
  for (int i = 1; i <= 160; ++i) many += util::format("%016X.%d=1\n", 0xA0 + i, i);
  const std::vector<peds::StarredLook> list = read(many);
  ASSERT_EQ(list.size(), 150u);
  EXPECT_EQ(list.back().look, 150);
}

TEST_F(Starred, StarAndUnstarWriteTheWholeFile) {
  worldtest::onGame([] {
    peds::toggleStarredLook(0x0123456789ABCDEFull, 2);
    peds::toggleStarredLook(0xABC, 0);
    peds::toggleStarredLook(0, 3);   // no model: nothing
    peds::toggleStarredLook(0xABC, -1);  // no look: nothing
  });
  // Four calls leave two lines, in the order they were starred. Keys are written as 16 uppercase
  // digits, so 0xABC becomes 0000000000000ABC. Look 0 is a look like any other; it is the negative
  // look and the zero key that are ignored.
  EXPECT_EQ(readData(kLooksFile), std::string(kHeader) + "0123456789ABCDEF.2=1\n0000000000000ABC.0=1\n");
  EXPECT_TRUE(worldtest::hasNotice("Look 2 starred in Model Changer > Saved Character Looks"));
  EXPECT_TRUE(peds::isLookStarred(0xABC, 0));
  EXPECT_FALSE(peds::isLookStarred(0xABC, 1));
  // The same call with the same pair takes the star off again. The file is then written anew with
  // the header and the one line that is left.
  worldtest::onGame([] { peds::toggleStarredLook(0x0123456789ABCDEFull, 2); });
  EXPECT_TRUE(worldtest::hasNotice("Look 2 taken out of Saved Character Looks"));
  EXPECT_EQ(readData(kLooksFile), std::string(kHeader) + "0000000000000ABC.0=1\n");
  // Read back on the next load as written.
  peds::resetStarred();
  ASSERT_EQ(peds::starredLooks().size(), 1u);
  EXPECT_EQ(peds::starredLooks()[0].key, 0xABCu);
}

TEST_F(Starred, TheHundredAndFiftyFirstIsRefused) {
  std::string full;
  for (int i = 1; i <= 150; ++i) full += util::format("%016X.0=1\n", i);
  ASSERT_EQ(read(full).size(), 150u);
  worldtest::onGame([] { peds::toggleStarredLook(0xFFFF, 0); });
  EXPECT_TRUE(worldtest::hasNotice("Saved Character Looks is full (150): take a star off first"));
  EXPECT_FALSE(peds::isLookStarred(0xFFFF, 0));
  // The test's text has no header, while a write by the program puts one in. Any rewrite after the
  // refusal would therefore show up here, even one with the same 150 looks.
  EXPECT_EQ(readData(kLooksFile), full);
  // A star taken off makes room.
  worldtest::onGame([] {
    // Key 7 is one of the 150 in the file, so this goes down to 149 and the next call back up to
    // 150. In the other order the new star would be refused again.
    peds::toggleStarredLook(7, 0);
    peds::toggleStarredLook(0xFFFF, 0);
  });
  EXPECT_EQ(peds::starredLooks().size(), 150u);
  EXPECT_TRUE(peds::isLookStarred(0xFFFF, 0));
  EXPECT_FALSE(peds::isLookStarred(7, 0));
}

TEST_F(Starred, AFileThatCannotBeWrittenKeepsTheList) {
  const std::string text = std::string(kHeader) + "0000000000000ABC.1=1\n";
  ASSERT_EQ(read(text).size(), 1u);
  const std::wstring path = util::dataFolder() + kLooksFile;
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  // Held open without delete sharing as well: Wine lets a move replace a
  // read-only file.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // One star added and one taken off, both while the file can't be replaced. Each must fail with
  // its own notice, hence the count of 2 below.
  worldtest::onGame([] {
    peds::toggleStarredLook(0xDEF, 4);
    peds::toggleStarredLook(0xABC, 1);
  });
  // The handle and the read-only flag must both be gone before TearDown, which writes this file
  // again.
  CloseHandle(held);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(noticeCount("Couldn't write saved_character_looks.ini"), 2);
  EXPECT_FALSE(worldtest::hasNotice("Look 4 starred in Model Changer > Saved Character Looks"));
  // The list in memory has to agree with the disk after a failed write: the new star isn't kept,
  // and the one being removed is still there.
  EXPECT_FALSE(peds::isLookStarred(0xDEF, 4));
  EXPECT_TRUE(peds::isLookStarred(0xABC, 1));
  EXPECT_EQ(readData(kLooksFile), text);
}

// Become This Look in Become Them mode puts the starred look on, Look 0 as
// any other, also when the player is that model already.
TEST_F(Starred, BecomeThisLookPutsThatLookOn) {
  // The first pass starts from the story character; the other two start with the player already
  // being kAmbient. Going back to 0 at the end shows that Look 0 is put on then too. The values
  // index wore, so they must stay 0 or 1.
  const int looks[] = {0, 1, 0};
  int wore[2] = {0, 0};
  for (const int look : looks) {
    SCOPED_TRACE(look);
    ui::clearNotices();
    worldtest::onGame([look] { peds::queueBecomeLook(kAmbient, look); });
    drain();
    uint64_t model = 0;
    worldtest::onGame([&] { model = game::entityModel(game::playerPed()); });
    EXPECT_EQ(model, kAmbient);
    ++wore[look];
    // Log lines add up over the whole test, so the expected count does too: 1 for Look 0, 1 for
    // Look 1, then 2 for Look 0.
    EXPECT_EQ(logCount(util::format(" in look %d after ", look)), wore[look]);
    // rfind with position 0 matches only at the start, so this rejects any notice beginning with
    // "You are now ". The notices are cleared on each pass, so they belong to this look.
    for (const ui::Notice& n : ui::noticeList()) EXPECT_NE(n.text.rfind("You are now ", 0), 0u) << n.text;
  }
}

TEST_F(Starred, SavedLooksPages) {
  ui::resetPages();
  peds::registerPages();
  const int32_t looks = ui::findPage("saved_character_looks"), look = ui::findPage("saved_look");
  ui::buildPage(looks);
  ASSERT_EQ(ui::page(looks).rows.size(), 1u);
  EXPECT_EQ(ui::page(looks).rows[0].label, "No Saved Looks");
  EXPECT_EQ(ui::Row::valueText(ui::page(looks).rows[0]), "0 / 150");
  read("0000000000000ABC.1=1\n0000000000000DEF.0=1\n");
  // The rows are made by buildPage, so the page has to be built again after the file changes. Two
  // looks and the closing count row make three.
  ui::buildPage(looks);
  const ui::Menu& list = ui::page(looks);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].label, "0x0000000000000ABC, Look 1");
  EXPECT_EQ(list.rows[2].label, "Saved");
  EXPECT_EQ(ui::Row::valueText(list.rows[2]), "2 / 150");
  // The link selects its look for the Saved Look page.
  ui::Row second = list.rows[1];
  // second is a copy, so it stays usable whatever opening the page does to the page's own rows.
  ui::openPage(looks);
  ui::Row::activate(second);
  EXPECT_EQ(peds::selectedLook().key, 0xDEFu);
  ui::buildPage(look);
  std::vector<std::string> labels;
  for (const ui::Row& r : ui::page(look).rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Look", "Spawn in This Look", "Become This Look", "Remove Star"}));
  // Starred off elsewhere: the page says so.
  worldtest::onGame([] { peds::toggleStarredLook(0xDEF, 0); });
  ui::buildPage(look);
  ASSERT_EQ(ui::page(look).rows.size(), 1u);
  EXPECT_EQ(ui::page(look).rows[0].help, "The star was taken off this look.");
  ui::resetPages();
}
}  // namespace

namespace {
// runRestore does the restore itself, where queueRestore leaves it to a job. With nothing to
// restore, the notice is all that comes of it.
TEST_F(Story, RestoreAsYourselfNamesBothLeads) {
  onGameLong([] { peds::runRestore(); });
  EXPECT_TRUE(worldtest::hasNotice(
      "You're already your own character, Jason. To play Lucia: Player > Jason & Lucia > Swap Character"));
}

TEST_F(Story, RestoreFromAModel) {
  becomeModel();
  worldtest::onGame([] {
    peds::queueRestore();
    peds::queueRestore();
  });
  // The second press is answered with a notice but adds no job, so the restore can't run twice for
  // one change.
  EXPECT_EQ(jobs::queued(), 1u);
  EXPECT_EQ(noticeCount("Restoring your character..."), 2);
  drain();
  EXPECT_TRUE(worldtest::hasNotice("You're yourself again"));
  bool inBody = true;
  worldtest::onGame([&] { inBody = game::isInOtherBody(); });
  EXPECT_FALSE(inBody);
  // Free again once the job ended.
  worldtest::onGame([] { peds::queueRestore(); });
  EXPECT_EQ(jobs::queued(), 1u);
  // Runs the job just queued, so that none is left over for the next test.
  drain();
}

// After a restart as an NPC the game won't hand out Jason, the player's own
// character, and the restore ends as Lucia: with the warnings off (the
// default) the player is told who they are, never that they're themselves.
TEST_F(Story, RestoreThatEndsAsTheOtherCharacterSaysSo) {
  // A destructor does the cleanup so that it also happens when an ASSERT returns early. It runs
  // before TearDown, which then finds the player in the story ped again.
  struct Back {
    ~Back() {
      ui::warningNotifications = true;
      ::world::setPlayer(::world::storyPed());
    }
  } back;
  float at[4];
  entities::position(::world::storyPed(), at);
  at[0] += 5;
  const world::Entity npc = entities::create(entities::kPed, kAmbient, at, 0, 1);
  ::world::setPlayer(npc);
  // Lucia has to be in the world and Jason invalid: that leaves the restore one character to end
  // as.
  custody::bringIn(custody::kLucia);
  ASSERT_EQ(custody::configure("perschar-jason-valid", "0"), 1);
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + L"state.ini", "away=1\noriginal_char=072B3FF4\n"));
  ui::warningNotifications = false;
  onGameLong([] { peds::runRestore(); });
  // Checks the ped as well as the text: the player must really be in Lucia's body when the notice
  // says so.
  EXPECT_EQ(player(), g(custody::characterPed(custody::kLucia)));
  EXPECT_EQ(noticeCount("Your own story character wouldn't come back, so you're Lucia"), 1);
  EXPECT_EQ(noticeCount("You're yourself again"), 0);
}

TEST_F(Story, RestoreThatFailsSaysPressAgain) {
  becomeModel();
  // Makes the switch fail. It is set back right after the restore, since the drain at the end and
  // TearDown both need a switch that works.
  worldfx::setting("switch-mode", "never");
  onGameLong([] { peds::runRestore(); });
  worldfx::setting("switch-mode", "any");
  EXPECT_TRUE(worldtest::hasNotice(
      "Couldn't switch back yet: the game didn't hand control back. Press it again in a moment (Torvalen.log has each "
      "step)"));
  worldtest::onGame([] { peds::queueRestore(); });
  EXPECT_EQ(jobs::queued(), 1u);  // the flag was cleared
  drain();
}

// Time moves only through frame(), so the tests don't depend on a real clock: the first frame is
// at 100.25, the next at 100.5. Input comes before the step in each frame, so a key press is
// handled in the frame it is seen.
struct Tick : Story {
  double now = 100.0;
  // One frame of the step, a quarter second after the last.
  void frame() {
    now += 0.25;
    const double t = now;
    worldtest::onGame([t] {
      ui::inputFrame(t);
      peds::tick(t);
    });
  }
};

TEST_F(Tick, TheRestoreKeyTwiceQueuesOneJob) {
  constexpr int kF8 = 0x77;
  ui::hotkeyKeys[9] = kF8;
  for (int i = 0; i < 2; ++i) {
    // The two handler calls differ in their last two arguments: 0, 0 for the press and 1, 1 for
    // the release. Each gets a frame of its own, so the second press counts as a new one and not
    // as a key held down.
    worldtest::onGame([] { ui::keyboardHandler(kF8, 1, 0, 0, 0, 0, 0); });
    frame();
    worldtest::onGame([] { ui::keyboardHandler(kF8, 1, 0, 0, 0, 1, 1); });
    frame();
  }
  EXPECT_EQ(noticeCount("Restoring your character..."), 2);
  EXPECT_EQ(jobs::queued(), 1u);
  drain();
  EXPECT_TRUE(worldtest::hasNotice(
      "You're already your own character, Jason. To play Lucia: Player > Jason & Lucia > Swap Character"));
}

TEST_F(Tick, FirstTimeNoticesOncePerLoad) {
  const std::string first =
      "As a model the story can't find Jason or Lucia: no character swap, partner, talking, missions, phone Contacts "
      "or shops until Restore Original Character";
  const std::string second =
      "To restyle Jason or Lucia, use the Wardrobe as them (Character Looks has their mission looks): it changes them "
      "in place";
  frame();
  // A frame as the story character gives no notice, so the later count comes from being a model.
  EXPECT_EQ(noticeCount(first), 0);
  becomeModel();
  frame();
  frame();
  EXPECT_EQ(noticeCount(first), 1);
  EXPECT_EQ(noticeCount(second), 1);
  const std::vector<std::string> all = worldtest::notices();
  // Both notices appear in the same run of frames, so their order is checked by position in the
  // list: the limits of being a model come before the advice on restyling.
  EXPECT_LT(std::find(all.begin(), all.end(), first), std::find(all.begin(), all.end(), second));
  bool back = false;
  onGameLong([&] { back = game::restoreOriginalCharacter(); });
  ASSERT_TRUE(back);
  // A frame as yourself lets the step see the return. Becoming a model again then still adds
  // nothing, so the notices go once per load and not once per change.
  frame();
  becomeModel();
  frame();
  EXPECT_EQ(noticeCount(first), 1);
  EXPECT_EQ(noticeCount(second), 1);
}

TEST_F(Tick, PhoneGuardRestoresOncePerPhone) {
  becomeModel();
  frame();
  worldtest::onGame([] { phone::open(); });
  frame();
  ASSERT_EQ(jobs::queued(), 1u);
  EXPECT_EQ(logCount("phone guard: the phone came up on "), 1);
  // The restore fails: still a model, the phone still up; no second job.
  worldfx::setting("switch-mode", "never");
  drain();
  // Set back before the phone goes up again, as the guard's second restore has to succeed.
  worldfx::setting("switch-mode", "any");
  EXPECT_TRUE(worldtest::hasNotice("Phone Guard couldn't switch back (Torvalen.log): don't open Contacts as a model"));
  // Still a model with the phone still up, the very state that fired the guard. No new job means
  // that a failed restore isn't tried again on every frame.
  frame();
  frame();
  EXPECT_EQ(jobs::queued(), 0u);
  // Put away and up again: the guard fires again and this time gets back.
  worldtest::onGame([] { phone::putAway(); });
  // The step has to see a frame with the phone away. Without it the phone would seem to have been
  // up all along, and the guard would stay quiet.
  frame();
  worldtest::onGame([] { phone::open(); });
  frame();
  ASSERT_EQ(jobs::queued(), 1u);
  drain();
  EXPECT_TRUE(worldtest::hasNotice("Phone Guard: back to your story character (Contacts crash the game while you're a "
                                   "model)"));
  bool away = true;
  worldtest::onGame([&] { away = game::isAway(); });
  EXPECT_FALSE(away);
  // Counted over the whole test: one line for each time the phone came up, and none from the idle
  // frames in between.
  EXPECT_EQ(logCount("phone guard: the phone came up on "), 2);
}

TEST_F(Tick, PhoneGuardOffOrAsYourself) {
  worldtest::onGame([] { phone::open(); });
  frame();
  EXPECT_EQ(jobs::queued(), 0u);  // not away: the phone is fine
  becomeModel();
  peds::phoneGuard() = false;
  frame();
  EXPECT_EQ(jobs::queued(), 0u);
  peds::phoneGuard() = true;
  // The phone has been up since the first frame. The frames as yourself and those with the guard
  // off must not use up the guard's one turn for this phone, so turning it on still queues the
  // restore.
  frame();
  EXPECT_EQ(jobs::queued(), 1u);
  drain();
}
}  // namespace

namespace {
std::vector<std::string> labelsOf(const ui::Menu& m) {
  std::vector<std::string> out;
  for (const ui::Row& r : m.rows) out.push_back(r.label);
  return out;
}

TEST_F(Story, ModelChangerRowsAndLinkValues) {
  ui::resetPages();
  peds::registerPages();
  const ui::Menu& c = ui::page(ui::findPage("ped_clothing"));
  EXPECT_EQ(labelsOf(c), (std::vector<std::string>{"Current Model", "Mode", "Wear Their Look",
                                                   "Restore Original Character", "Restore Character (Failsafe)",
                                                   "Choose a Model", "Story Characters", "Play as Nearest NPC",
                                                   "Copy Nearest NPC", "Saved NPCs", "Saved Character Looks",
                                                   "While You're a Model"}));
  // The row numbers from here on follow the label list above: 3 is Restore Original Character, 4
  // the failsafe, 9 Saved NPCs and 10 Saved Character Looks. A row added or moved shifts them.
  EXPECT_EQ(ui::pageKey(c.rows[4].targetPage), "restore_failsafe");
  EXPECT_EQ(c.rows[9].help,
            "Save the person you face with their exact outfit, then spawn or become them any time. 20 slots, kept "
            "between sessions.");
  EXPECT_EQ(ui::Row::valueText(c.rows[9]), "0 / 20");
  EXPECT_EQ(ui::Row::valueText(c.rows[10]), "0");
  dataFile(kLooksFile, "0000000000000ABC.1=1\n");
  peds::resetStarred();
  // The page isn't built again in between: the value is worked out when asked for, so the same row
  // goes from "0" to "1".
  EXPECT_EQ(ui::Row::valueText(c.rows[10]), "1");
  // The row queues the restore job.
  ui::Row restore = c.rows[3];
  worldtest::onGame([&] { ui::Row::activate(restore); });
  EXPECT_EQ(jobs::queued(), 1u);
  drain();
  ui::resetPages();
}

TEST_F(Story, SavedNpcsWithEmptySlots) {
  ui::resetPages();
  peds::registerPages();
  const int32_t list = ui::findPage("saved_npcs"), one = ui::findPage("saved_npc");
  ui::buildPage(list);
  EXPECT_EQ(labelsOf(ui::page(list)),
            (std::vector<std::string>{"Save Person You're Facing", "Save NPC Inspector's Ped", "No Saved NPCs"}));
  EXPECT_EQ(ui::Row::valueText(ui::page(list).rows[2]), "0 / 20");
  peds::selectedSlot() = 3;
  ui::buildPage(one);
  ASSERT_EQ(ui::page(one).rows.size(), 1u);
  EXPECT_EQ(ui::Row::valueText(ui::page(one).rows[0]), "3, empty");
  // Four requests that must be turned down before a job is queued: two empty slots, nobody in
  // reach, and no ped selected. The last argument of saveNpcToSlot picks the source: false for the
  // person faced, true for the inspector's ped.
  worldtest::onGame([] {
    peds::spawnSavedNpc(3);
    peds::becomeSavedNpc(4);
    peds::saveNpcToSlot(0, false);
    peds::saveNpcToSlot(0, true);
  });
  EXPECT_TRUE(worldtest::hasNotice("Saved NPC 3 is empty"));
  EXPECT_TRUE(worldtest::hasNotice("Saved NPC 4 is empty"));
  EXPECT_TRUE(worldtest::hasNotice("Nobody within 10 m to save"));
  EXPECT_TRUE(worldtest::hasNotice("Select a ped in the NPC Inspector first"));
  EXPECT_EQ(jobs::queued(), 0u);
  // Someone to save: one job at a time.
  worldtest::make(entities::kPed, 0, 3);
  // The second save comes while the first is still waiting in the queue, so it gets a notice and
  // no job.
  worldtest::onGame([] {
    peds::saveNpcToSlot(0, false);
    peds::saveNpcToSlot(0, false);
  });
  EXPECT_EQ(jobs::queued(), 1u);
  EXPECT_TRUE(worldtest::hasNotice("Still saving the last NPC: a moment"));
  drain();
  worldtest::onGame([] { peds::saveNpcToSlot(0, false); });
  EXPECT_EQ(jobs::queued(), 1u);  // free again after the job
  drain();
  ui::resetPages();
}

// Both cases have every slot filled, so a save finds no room and queues nothing. They differ in
// the offer to grow: at 190 slots the Add More Slots row is there, at 200 it is gone.
TEST_F(Story, SavedNpcsFullAndTheLastSlots) {
  struct Case {
    int count, filled;
    bool addMore;
  } cases[] = {{200, 200, false}, {190, 190, true}};
  for (const Case& c : cases) {
    std::string file = util::format("count=%d\n", c.count);
    for (int n = 1; n <= c.filled; ++n) file += util::format("npc.%d=0x1111\n", n);
    dataFile(L"saved_npcs.ini", file);
    // The file is written before these resets, so that the slots and then the pages are made from
    // this case's text and not from the last one's.
    wardrobe::resetSavedNpcs();
    peds::resetState();
    ui::resetPages();
    peds::registerPages();
    const int32_t list = ui::findPage("saved_npcs");
    ui::buildPage(list);
    const std::vector<std::string> labels = labelsOf(ui::page(list));
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Add More Slots"), c.addMore ? 1 : 0) << c.count;
    worldtest::make(entities::kPed, 0, 3);
    worldtest::onGame([] {
      ui::clearNotices();
      peds::saveNpcToSlot(0, false);
    });
    EXPECT_TRUE(worldtest::hasNotice(util::format(
        "All %d slots are full: open one and replace it, delete one, or Add More Slots", c.count)))
        << c.count;
    EXPECT_EQ(jobs::queued(), 0u);
  }
  // Story's own setup and cleanup empty the looks file but not this one, so the test clears its
  // slots itself.
  dataFile(L"saved_npcs.ini", "");
  wardrobe::resetSavedNpcs();
  ui::resetPages();
}

// Two saved NPCs of one model in one outfit share a label; the row of each
// names its own slot, so a favorite of the second opens the second.
TEST_F(Story, TwoSavedNpcsOfOneLabelAreEachTheirOwnRow) {
  dataFile(L"saved_npcs.ini", "npc.1=0x1111\nnpc.2=0x1111\n");
  wardrobe::resetSavedNpcs();
  peds::resetState();
  ui::resetPages();
  ui::resetNavigation();
  peds::registerPages();
  const int32_t list = ui::findPage("saved_npcs");
  ui::buildPage(list);
  const ui::Menu& m = ui::page(list);
  // Rows 0 and 1 are the two save rows, so the NPCs in slots 1 and 2 are rows 2 and 3.
  ASSERT_GE(m.rows.size(), 4u);
  EXPECT_EQ(m.rows[2].label, m.rows[3].label);
  EXPECT_NE(m.rows[2].key, m.rows[3].key);
  ui::RowRef ref;
  worldtest::onGame([&] {
    ui::openPage(list);
    ui::navStack().back().selected = 3;
    ASSERT_TRUE(ui::RowRef::fromSelectedRow(ref));
    ui::close();
    ui::resetNavigation();
    // Set to the other slot on purpose: the 2 expected below can then come only from goTo opening
    // the second row. An ASSERT that fails in this lambda leaves the lambda and not the test.
    peds::selectedSlot() = 1;
    ASSERT_TRUE(ui::RowRef::goTo(ref, true));
  });
  EXPECT_EQ(peds::selectedSlot(), 2) << "the second one opened";
  ui::resetNavigation();
  dataFile(L"saved_npcs.ini", "");
  wardrobe::resetSavedNpcs();
  ui::resetPages();
}
}  // namespace

namespace worldtable {
// Declared by hand, so the signature must match the definition exactly; other parameter types
// would name another overload and fail at link time.
bool place(const std::string& key, int64_t n);
}

namespace {
// The peds a scenario places: story-scene peds point to Copy; a driver is
// passed over for the next ped.
TEST_F(Story, PlacedPedsAsAScenarioSetsThem) {
  worldfx::setting("placed-population", "7");
  ASSERT_TRUE(worldtable::place("peds", 2));
  worldtest::onGame([] { peds::playAsNearestNpc(); });
  EXPECT_TRUE(worldtest::hasNotice("Everyone near you is part of a story scene: use Copy Nearest NPC to become one"));
  EXPECT_EQ(jobs::queued(), 0u);
  worldtest::onGame([] { peds::copyNearestNpc(); });
  EXPECT_EQ(jobs::queued(), 1u);  // copying works on them
  drain();
  bool back = false;
  // Copying turned the player into someone else. They have to be back before the entities are
  // cleared and the second scene is set.
  onGameLong([&] { back = game::restoreOriginalCharacter(); });
  ASSERT_TRUE(back);

  // Clears the peds of the first scene, or the search for the nearest could find one of them.
  entities::resetAll();
  worldfx::setting("placed-population", "5");
  worldfx::setting("placed-seated", "1");
  ASSERT_TRUE(worldtable::place("peds", 2));
  std::vector<game::Entity> around;
  worldtest::onGame([&] { around = game::nearbyPeds(20, 8); });
  ASSERT_GE(around.size(), 2u);
  bool firstInCar = false;
  // Shows that the nearest ped really is the one in a car. Without this the last check could pass
  // with nobody having been passed over.
  worldtest::onGame([&] { firstInCar = game::isPedInAnyVehicle(around[0], 0, 0, 0); });
  EXPECT_TRUE(firstInCar);
  worldtest::onGame([] { peds::playAsNearestNpc(); });
  ASSERT_EQ(jobs::queued(), 1u);
  drain();
  // The player's ped is now the very entity that stood second in the list, so the NPC was taken
  // over and not copied.
  EXPECT_EQ(player(), around[1]);
}
}  // namespace

namespace {
// The phone task as a scenario's frames set it: up from phone-open, away at
// phone-away, and only for the player's ped.
TEST_F(Story, ThePhoneTaskFollowsTheScenarioFrames) {
  worldfx::setting("phone-open", "3");
  worldfx::setting("phone-away", "6");
  const game::Entity other = worldtest::make(entities::kPed, 0, 3);
  const auto running = [](const game::Entity& ped) {
    bool on = false;
    worldtest::onGame([&] { on = game::askBool(0x7D0DA88AD501AD08ull, ped, false); });
    return on;
  };
  struct Step {
    int64_t frame;
    bool up;
  };
  // The frames sit on both edges: up from 3 up to and including 5, and away at 6 itself. The other
  // ped must answer false on each of them.
  for (const Step s : {Step{2, false}, Step{3, true}, Step{5, true}, Step{6, false}}) {
    phone::scriptFrame(7, s.frame, nullptr);
    EXPECT_EQ(running(player()), s.up) << s.frame;
    EXPECT_FALSE(running(other)) << s.frame;
  }
}
}  // namespace
