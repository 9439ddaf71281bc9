// The story character's record in state.ini and the identity checks, against
// the stand-in's persistent records of Jason and Lucia.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/notices.h"
#include "core/story.h"
#include "core/text.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "story_reset.h"
#include "world_natives.h"

namespace {
// Keys for worldfx::count, which tells how often a native was asked since worldfx::clear; they
// show that an answer came with no call, or with a single one.
constexpr uint64_t kModelName = 0x39FE8C2E5FF208F9ull;
constexpr uint64_t kScreenFaded = 0x20D007B80AB8D37Full;

using storyfx::statePath;
using Reset = storyfx::Reset;

game::Entity g(const world::Entity& e) { return {e.a, e.b}; }
game::Entity storyPed() { return g(world::storyPed()); }

// A ped of the model beside the player, made the player.
game::Entity becomeNewPed(uint64_t model) {
  const float at[3] = {104, -200, 30};
  const world::Entity e = entities::create(entities::kPed, model, at, 0, 1);
  // Only the player changes: Jason's ped stays in the world, so it can still be found as the one
  // left behind.
  world::setPlayer(e);
  return g(e);
}

// A fatal assertion ends only the function it stands in: a failed write fails the test, but the
// test's next lines still run.
void writeState(const std::string& text) { ASSERT_TRUE(util::writeFileNow(statePath(), text)); }
util::Ini readState() {
  util::Ini ini;
  util::readIni(ini, statePath());
  return ini;
}
// The tests read the locals that fn captured by reference straight after this returns, so fn must
// have finished by then.
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 200), 0); }
}  // namespace

// Nothing here calls loadStoryState: the first ask for the ped reads state.ini itself. The single
// log line for two asks shows that the second does not load again.
TEST(StoryRecord, ThisRunsKeptPedOfJasonIsTheStoryCharactersPed) {
  Reset reset;
  // The player must be another ped first: a kept pair equal to the player's own clears the record.
  becomeNewPed(0x1111);
  writeState("away=1\noriginal_char=072B3FF4\noriginal_session=" + util::sessionId() +
             "\noriginal_ped=" + game::entityFileText(storyPed()) + "\n");
  const uint64_t m = harness::mark();
  game::Entity got, viaEngine;
  onGame([&] {
    got = game::storyCharacterPed();
    viaEngine = engine::storyCharacterPed();
  });
  EXPECT_EQ(got, storyPed());
  EXPECT_EQ(viaEngine, storyPed());
  EXPECT_TRUE(game::storyState().away);
  EXPECT_EQ(game::originalCharacterId(), game::kJasonId);
  EXPECT_EQ(menufx::countMenuLines(m, "restore state: away from story character 0x072B3FF4 (this run of the game)"), 1);
}

// The file's kept ped is taken only when it is this run's, the pair names a
// live ped and that ped is the character's.
TEST(StoryRecord, TheKeptPedIsTakenOnlyWhenItIsThisRunsAndTheCharacters) {
  struct Case {
    const char* name;
    std::string session, character;
    bool pedIsStory;
    bool kept;
    const char* line;
  };
  // Each of the first four rows breaks one condition: 00000001-1 and an empty session are not this
  // run's, D058819F is Lucia while the ped is Jason's, and the fourth pair names no live ped. An
  // empty character is no mismatch, so the fifth row keeps the ped and logs the character as 0.
  const Case cases[] = {
      {"an earlier run", "00000001-1", "072B3FF4", true, false,
       "restore state: away from story character 0x072B3FF4 (an earlier run of the game)"},
      {"no session", "", "072B3FF4", true, false,
       "restore state: away from story character 0x072B3FF4 (an earlier run of the game)"},
      {"another character's ped", util::sessionId(), "D058819F", true, false,
       "restore state: away from story character 0xD058819F (this run of the game)"},
      {"a gone ped", util::sessionId(), "072B3FF4", false, false,
       "restore state: away from story character 0x072B3FF4 (this run of the game)"},
      {"no character named", util::sessionId(), "", true, true,
       "restore state: away from story character 0x00000000 (this run of the game)"},
  };
  for (const Case& c : cases) {
    Reset reset;
    becomeNewPed(0x1111);
    const game::Entity ped = c.pedIsStory ? storyPed() : game::Entity{0x51000000FFFFull, 0x51000000FFFFull ^ 0x5EED};
    writeState("away=1\noriginal_char=" + c.character + "\noriginal_session=" + c.session +
               "\noriginal_ped=" + game::entityFileText(ped) + "\n");
    const uint64_t m = harness::mark();
    onGame([] { game::loadStoryState(); });
    const game::StoryState& s = game::storyState();
    EXPECT_TRUE(s.away) << c.name;
    EXPECT_EQ(s.originalPed, c.kept ? ped : game::Entity{}) << c.name;
    EXPECT_EQ(menufx::countMenuLines(m, c.line), 1) << c.name;
    // The line ends there: no NPC suffix.
    bool exact = false;
    // countMenuLines also accepts a line with more text after the match, so the tail is compared
    // here. The size test comes first because the unsigned subtraction would wrap on a shorter
    // line and compare would throw.
    for (const std::string& l : harness::linesSince(m))
      exact = exact || (l.size() >= strlen(c.line) && l.compare(l.size() - strlen(c.line), strlen(c.line), c.line) == 0);
    EXPECT_TRUE(exact) << c.name;
  }
}

TEST(StoryRecord, AwayFollowsTheKeyOrTheKeptPedAndThePlayersOwnPairClearsIt) {
  struct Case {
    const char* name;
    std::string text;
    bool away;
  };
  const std::string story = game::entityFileText(storyPed());
  // The first and fourth rows both name the player's own ped. Without original_session it counts
  // as an earlier run's and away stays true; with this run's session it is recognised and away=1
  // becomes false. The binary text is built with its length, 4, because it holds a null byte; the
  // file reads as empty, so its away=1 is not seen.
  const Case cases[] = {
      {"no away key, a ped", "original_ped=" + story + "\n", true},
      {"no away key, no ped", "original_ped=\n", false},
      {"away 0 with a ped", "away=0\noriginal_ped=" + story + "\n", false},
      {"the player's own pair", "away=1\noriginal_session=" + util::sessionId() + "\noriginal_ped=" + story + "\n",
       false},
      {"a binary file", "away=1\noriginal_ped=" + story + "\n" + std::string("\x01\x02\x00\xFF", 4), false},
      {"no file", "", false},
  };
  for (const Case& c : cases) {
    Reset reset;
    // The last row needs no file at all, not an empty one, and Reset has just deleted it.
    if (!c.text.empty()) writeState(c.text);
    onGame([] { game::loadStoryState(); });
    EXPECT_EQ(game::storyState().away, c.away) << c.name;
    EXPECT_TRUE(game::storyState().originalPed.zero()) << c.name;
  }
}

TEST(StoryRecord, ListsAndTheLeadSwapReadFromTheFile) {
  struct Case {
    const char* value;
    int swapped;
  };
  // Only 0 and 1 are taken as a swap; 2, an empty value and a letter all read as -1.
  for (const Case& c : {Case{"2", -1}, Case{"", -1}, Case{"x", -1}, Case{"1", 1}, Case{"0", 0}}) {
    Reset reset;
    // Of the four entries in the model list, the empty one, 0 and zz are dropped; the last loses
    // its spaces and is read as hexadecimal, 0x1A2B.
    writeState(std::string("swapped_from=") + c.value + "\nstory_model.072B3FF4=,0,zz, 1A2B \nbecame_models=5, 6\n");
    const uint64_t m = harness::mark();
    int swapped = 9, lead = 9;
    onGame([&] {
      swapped = game::swappedFrom();
      lead = game::leadCharacter();
    });
    EXPECT_EQ(swapped, c.swapped) << c.value;
    EXPECT_EQ(lead, c.swapped >= 0 ? c.swapped : 1) << c.value;  // else the player, Jason
    EXPECT_EQ(menufx::countMenuLines(m, "lead swap:"), c.swapped >= 0 ? 1 : 0) << c.value;
    const game::StoryState& s = game::storyState();
    ASSERT_EQ(s.learnedModels.size(), 1u) << c.value;
    EXPECT_EQ(s.learnedModels[0].character, game::kJasonId);
    EXPECT_EQ(s.learnedModels[0].model, 0x1A2Bu);
    EXPECT_EQ(s.becameModels, (std::vector<uint64_t>{5, 6}));
  }
}

// The file is compared pair by pair and in order: keys already there keep their place, so away
// changes between the two foreign keys, and the story keys not yet there follow at the end.
TEST(StoryRecord, SavingWritesItsKeysAndKeepsOtherWritersKeys) {
  Reset reset;
  writeState("# Lumicade runtime state (used to recover after a hot reload)\nbodyguards=3\naway=1\nnoclip_active=1\n");
  onGame([] {
    // Jason's model stands between Lucia's two: the save must gather them under one key per
    // character, in the order learned.
    game::storyState().learnedModels = {{game::kLuciaId, 0xA1}, {game::kJasonId, 0x7}, {game::kLuciaId, 0xB2}};
    // Marked loaded by hand, so the file's away=1 is not taken over: the record's own false is
    // saved, as 0.
    game::storyState().loaded = true;
    game::saveStoryState();
  });
  const util::Ini ini = readState();
  const std::vector<std::pair<std::string, std::string>> want = {
      {"bodyguards", "3"},
      {"away", "0"},
      {"noclip_active", "1"},
      {"original_ped", ""},
      {"original_char", ""},
      {"original_borrowed", "0"},
      {"original_session", ""},
      {"story_model.072B3FF4", "0000000000000007"},
      {"story_model.D058819F", "00000000000000A1,00000000000000B2"},
      {"became_models", ""},
      {"swapped_from", ""},
  };
  EXPECT_EQ(ini.pairs, want);
  const std::vector<std::string> lines = util::readLines(statePath());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "# Lumicade runtime state (used to get you back to your story character after a hot reload or a restart)");
}

// One control byte makes the whole file read as empty; the first save over it
// keeps it beside as state.ini.bad, so the other features' keys are not lost
// unseen. A file that reads cleanly is never kept.
TEST(StoryRecord, AFileReadAsEmptyForAControlByteIsKeptBesideBeforeTheFirstSave) {
  const std::wstring bad = statePath() + L".bad";
  const std::string guards = "00000000000000A1:00000000000000A1,00000000000000B2:00000000000000B2";
  const char kLine[] = "restore state: state.ini holds a control byte and read as empty: kept as state.ini.bad";
  // In the first text the z also ends the hex escape; a hexadecimal digit in its place would be
  // read into the escape and change the byte.
  struct Case {
    const char* name;
    std::string text;
    bool kept;
  } cases[] = {
      {"a control byte", "noclip_active=1\nbodyguards=" + guards + "\nnote=a\x01z\n", true},
      {"a clean file", "noclip_active=1\nbodyguards=" + guards + "\n", false},
  };
  for (const Case& c : cases) {
    Reset reset;
    // Reset deletes only state.ini, so a copy left by an earlier row or run would pass for this
    // one's.
    DeleteFileW(bad.c_str());
    writeState(c.text);
    const uint64_t m = harness::mark();
    onGame([] {
      game::storyState().loaded = true;
      game::saveStoryState();
      // The second save meets the file the first one wrote: it must neither log again nor put the
      // story keys over the kept copy.
      game::saveStoryState();
    });
    EXPECT_EQ(menufx::countMenuLines(m, kLine), c.kept ? 1 : 0) << c.name;
    EXPECT_EQ(util::fileExists(bad), c.kept) << c.name;
    // The rule stands: the file that read as empty is written with the story keys alone.
    EXPECT_EQ(util::iniGet(readState(), "noclip_active", "gone"), c.kept ? "gone" : "1") << c.name;
    if (c.kept) {
      util::Ini kept;
      ASSERT_TRUE(util::readIni(kept, bad)) << c.name;
      EXPECT_EQ(util::iniGet(kept, "noclip_active", ""), "1");
      EXPECT_EQ(util::iniGet(kept, "bodyguards", ""), guards);
    }
    DeleteFileW(bad.c_str());
  }
}

// A state.ini that cannot be written: the way back may be lost after a reload,
// so the first failed save is logged and shown (with the warnings off, the
// default) once, not at every save; a write that works again re-arms it.
TEST(StoryRecord, AStateFileThatCannotBeWrittenIsToldOnce) {
  Reset reset;
  ui::warningNotifications = false;
  // toldCount reads the whole notice list, so the list has to start empty.
  ui::clearNotices();
  writeState("noclip_active=1\n");
  const std::string line = "restore state: could not write " + util::toUtf8(statePath());
  const std::string told =
      "Couldn't save state.ini: after a reload or a restart the way back to your story character may be lost";
  // A repeated notice can be one entry with a higher count, so the counts are added and not the
  // entries.
  const auto toldCount = [&] {
    int n = 0;
    for (const ui::Notice& notice : ui::noticeList())
      if (notice.text == told) n += notice.count;
    return n;
  };
  const auto saveThrice = [] {
    onGame([] {
      game::storyState().loaded = true;
      game::storyState().away = true;
      for (int i = 0; i < 3; ++i) game::saveStoryState();
    });
  };
  // Three saves whose move is refused: the line and the notice once.
  const auto failThrice = [&] {
    const uint64_t m = harness::mark();
    util::writeCalls().move = [](LPCWSTR, LPCWSTR, DWORD) -> BOOL {
      SetLastError(ERROR_WRITE_PROTECT);
      return FALSE;
    };
    saveThrice();
    // The seam is shared by the file writes that follow: a refusal left in place would fail the
    // good save below.
    util::writeCalls() = util::WriteCalls{};
    EXPECT_EQ(menufx::countMenuLines(m, line), 1);
    EXPECT_EQ(toldCount(), 1);
  };
  failThrice();
  EXPECT_EQ(util::iniGet(readState(), "away", "none"), "none") << "the file as it was";
  // Written again: nothing told; a later failure is told once more.
  ui::clearNotices();
  const uint64_t m = harness::mark();
  // away is still true in the record from the refused saves, so this one save brings 1 into the
  // file.
  onGame([] { game::saveStoryState(); });
  EXPECT_EQ(util::iniGet(readState(), "away", ""), "1");
  EXPECT_EQ(toldCount(), 0);
  EXPECT_EQ(menufx::countMenuLines(m, line), 0);
  // Without the good save in between, this would find no new log line and no notice.
  failThrice();
  ui::clearNotices();
}

TEST(StoryRecord, AKeptPedRoundTripsThroughTheFile) {
  Reset reset;
  becomeNewPed(0x1111);
  onGame([] {
    game::loadStoryState();
    game::StoryState& s = game::storyState();
    s.away = true;
    s.borrowed = true;
    s.originalPed = storyPed();
    s.originalCharacter = game::kJasonId;
    game::saveStoryState();
  });
  const util::Ini ini = readState();
  EXPECT_EQ(util::iniGet(ini, "original_ped", ""), game::entityFileText(storyPed()));
  EXPECT_EQ(util::iniGet(ini, "original_char", ""), "072B3FF4");
  EXPECT_EQ(util::iniGet(ini, "original_borrowed", ""), "1");
  // The test sets no session itself, yet the file must hold this run's: without it the reload
  // below would drop the ped as an earlier run's.
  EXPECT_EQ(util::iniGet(ini, "original_session", ""), util::sessionId());
  EXPECT_EQ(util::iniGet(ini, "away", ""), "1");
  // A reloaded copy (a fresh record) finds the ped again.
  game::resetStoryState();
  const uint64_t m = harness::mark();
  game::Entity got;
  onGame([&] { got = game::storyCharacterPed(); });
  EXPECT_EQ(got, storyPed());
  EXPECT_TRUE(game::storyState().borrowed);
  // The borrowed flag adds the words after the comma; the cases without original_borrowed end
  // before it.
  EXPECT_EQ(menufx::countMenuLines(m, "(this run of the game), an NPC you took over"), 1);
}

// The numbers used by the Identity tests: modelIsTheirs gives 1 for theirs and -1 when it cannot
// tell; bodyState gives 1 for a ped of neither character, 2 for an outfit not checked yet and 3
// without records; a character is 0 for Lucia, 1 for Jason and -1 for unknown.
TEST(Identity, WithNothingLearnedAnOutfitIsNotCheckedYet) {
  Reset reset;
  // The player is still Jason's own ped; only its model changes, to one that is neither a built-in
  // key nor learned.
  entities::with(world::storyPed(), [](entities::State& s) { s.model = custody::kJasonOutfit; });
  int theirs = 9, body = 9, who = 9, whoPed = 9;
  bool other = false;
  onGame([&] {
    game::loadStoryState();
    game::storyState().away = true;
    theirs = game::modelIsTheirs(game::kJasonId, custody::kJasonOutfit);
    body = game::bodyState();
    other = game::isInOtherBody();
    who = game::storyCharacter();
    whoPed = game::storyCharacterOfPed(storyPed());
  });
  EXPECT_EQ(theirs, -1);
  EXPECT_EQ(body, 2);
  EXPECT_TRUE(other);
  // The character is named although the model tells nothing: it rests on the records, for without
  // them the answer is -1.
  EXPECT_EQ(who, 1);
  EXPECT_EQ(whoPed, 1);
}

TEST(Identity, BuiltInKeysBelongToTheirOwnCharacterOnly) {
  Reset reset;
  int jasonForLucia = 9, luciaForJason = 9, jason = 9, lucia = 9, ofLucia = 9;
  int modelAsks = -1;
  onGame([&] {
    jasonForLucia = game::modelIsTheirs(game::kLuciaId, game::kJasonModel);
    luciaForJason = game::modelIsTheirs(game::kJasonId, game::kLuciaModel);
    jason = game::modelIsTheirs(game::kJasonId, game::kJasonModel);
    lucia = game::modelIsTheirs(game::kLuciaId, game::kLuciaModel);
    // Drops the counts of the four asks above, so modelAsks covers the next lookup alone.
    worldfx::clear();
    ofLucia = game::storyCharacterOfModel(game::kLuciaModel);
    modelAsks = worldfx::count(kModelName);
  });
  EXPECT_NE(jasonForLucia, 1);
  EXPECT_NE(luciaForJason, 1);
  EXPECT_EQ(jason, 1);
  EXPECT_EQ(lucia, 1);
  EXPECT_EQ(ofLucia, 0);
  EXPECT_EQ(modelAsks, 0);
}

TEST(Identity, ARecordModelOf32BitsMatchesTheKeysLowHalf) {
  Reset reset;
  ASSERT_EQ(custody::configure("perschar-model32", "1"), 1);
  ASSERT_EQ(custody::configure("perschar-jason-model", "4A534E4F55544631"), 1);
  int theirs = 9, otherLow = 9, ofModel = 9;
  onGame([&] {
    theirs = game::modelIsTheirs(game::kJasonId, custody::kJasonOutfit);
    // Adding 1 changes the low half, so the match is lost; the answer falls back to cannot tell,
    // not to no.
    otherLow = game::modelIsTheirs(game::kJasonId, custody::kJasonOutfit + 1);
    ofModel = game::storyCharacterOfModel(custody::kJasonOutfit);
  });
  EXPECT_EQ(theirs, 1);
  EXPECT_EQ(otherLow, -1);
  EXPECT_EQ(ofModel, 1);
}

TEST(Identity, LearningStopsAtSixAndRefusesABecameModelOnce) {
  Reset reset;
  const uint64_t m = harness::mark();
  onGame([] {
    game::loadStoryState();
    // Keys 0x101 to 0x107: the first six fill Jason's list and 0x107 is turned away.
    for (uint64_t k = 1; k <= 7; ++k) game::learnStoryModel(game::kJasonId, 0x100 + k);
    game::learnStoryModel(game::kJasonId, 0x101);  // already learned
    game::learnStoryModel(0x12345678, 0x200);      // not a story character
    game::learnStoryModel(game::kLuciaId, 0);
    // Has to come before the three asks, since the refusal rests on the key being in the became
    // list.
    game::noteBecameModel(0x300);
    for (int i = 0; i < 3; ++i) game::learnStoryModel(game::kLuciaId, 0x300);
    game::learnStoryModel(game::kLuciaId, 0x301);
  });
  const game::StoryState& s = game::storyState();
  size_t jason = 0, lucia = 0;
  // The conditional picks the counter to raise. Any character but Jason lands in lucia, so a
  // wrongly taken 0x12345678 would make it 2.
  for (const game::StoryModel& e : s.learnedModels) (e.character == game::kJasonId ? jason : lucia)++;
  EXPECT_EQ(jason, 6u);
  EXPECT_EQ(lucia, 1u);
  EXPECT_EQ(menufx::countMenuLines(m, "story model: 0x072B3FF4 is 0x"), 6);
  EXPECT_EQ(menufx::countMenuLines(m, "story model: 0x0000000000000107"), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "story model: 0x0000000000000300 on 0xD058819F is a model you became, not "
                                      "theirs: not learned"),
            1);
  // Learned models are saved.
  EXPECT_EQ(util::iniGet(readState(), "story_model.D058819F", ""), "0000000000000301");
}

TEST(Identity, BodyStateAskedTwiceWithinHalfASecondAsksOnce) {
  Reset reset;
  becomeNewPed(0x1111);
  int first = 9, second = 9, asks = -1;
  onGame([&] {
    game::loadStoryState();
    game::storyState().away = true;
    // Cleared before the first ask, so the count covers both; 1 means the second answer reused the
    // first.
    worldfx::clear();
    first = game::bodyState();
    second = game::bodyState();
    asks = worldfx::count(kScreenFaded);
  });
  EXPECT_EQ(first, 1);  // a ped of neither character
  EXPECT_EQ(second, 1);
  EXPECT_EQ(asks, 1);
}

TEST(Identity, TheBecameListKeepsTheLast24AndMovesARepeatToTheEnd) {
  Reset reset;
  // With 25 keys noted and room for 24, the oldest, 1, drops out and 2 to 25 remain.
  for (uint64_t k = 1; k <= 25; ++k) game::noteBecameModel(k);
  std::vector<uint64_t> want;
  for (uint64_t k = 2; k <= 25; ++k) want.push_back(k);
  EXPECT_EQ(game::storyState().becameModels, want);
  game::noteBecameModel(10);
  game::noteBecameModel(0);
  // The list starts at 2, so key 10 stands at index 8. After the move it reads 2 to 9, 11 to 25,
  // 10; the zero noted last adds nothing and pushes nothing out.
  want.erase(want.begin() + 8);
  want.push_back(10);
  EXPECT_EQ(game::storyState().becameModels, want);
}

TEST(Identity, AwayAndOtherBodyFollowTheKeptPedTheStandInAndTheBecameModels) {
  Reset reset;
  const game::Entity made = becomeNewPed(0x1111);
  struct Result {
    bool away, other;
  };
  Result kept{}, standIn{}, became{}, plain{};
  onGame([&] {
    game::StoryState& s = game::storyState();
    game::loadStoryState();
    plain = {game::isAway(), game::isInOtherBody()};  // not away: a ped of no one, nothing known
    s.originalPed = storyPed();
    s.away = true;
    kept = {game::isAway(), game::isInOtherBody()};
    s.originalPed = {};
    s.away = false;
    s.standIn = made;
    standIn = {game::isAway(), game::isInOtherBody()};
    s.standIn = {};
    // Comes last because the became list is not emptied again here. The key is the model the
    // player's ped was made with.
    game::noteBecameModel(0x1111);
    became = {game::isAway(), game::isInOtherBody()};
  });
  EXPECT_FALSE(plain.away);
  EXPECT_FALSE(plain.other);
  EXPECT_TRUE(kept.away);
  EXPECT_TRUE(kept.other);
  EXPECT_FALSE(standIn.away);
  EXPECT_TRUE(standIn.other);
  EXPECT_FALSE(became.away);
  EXPECT_TRUE(became.other);
}

TEST(Identity, WithoutRecordsNothingCanBeJudged) {
  Reset reset;
  ASSERT_EQ(custody::configure("perschar-none", "1"), 1);
  entities::with(world::storyPed(), [](entities::State& s) { s.model = custody::kJasonOutfit; });
  bool known = true;
  int body = 9, who = 9;
  onGame([&] {
    game::loadStoryState();
    game::storyState().away = true;
    known = game::storyCharactersKnown();
    body = game::bodyState();
    who = game::storyCharacter();
  });
  EXPECT_FALSE(known);
  EXPECT_EQ(body, 3);
  EXPECT_EQ(who, -1);
}
