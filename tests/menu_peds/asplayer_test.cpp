// Acting as the player: a new body or an NPC taken over through the game
// layer's own model change and take-over, health, animals, the NPC's own
// settings given back, Copy Flags and Check.
#include <windows.h>
#include <gtest/gtest.h>

#include "core/custody.h"
#include "harness.h"
#include "core/folders.h"
#include "core/listeners.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/asplayer.h"
#include "peds/peds.h"
#include "peds_fixture.h"
#include "testgame/entities.h"
#include "testgame/peds_extra.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "unlisted_fixture.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace pedstest;

namespace {
constexpr uint64_t kAmbient = 0x1111;  // a ped model of the stand-in's world
constexpr uint64_t kSetGroup = 0x7D62226D37F58B53ull, kSetRank = 0xA2B82B1AA25ED1FDull;
// Distinct values other than 0, so a copied setting can't be mistaken for a fresh ped's default or
// for one of the others.
constexpr uint32_t kMySide = 0x12345678u, kMyPersonality = 0xAAAA0001u, kMyStyle = 0xBBBB0002u;

game::Entity player() {
  game::Entity p{};
  worldtest::onGame([&] { p = game::playerPed(); });
  return p;
}
// Returns a copy taken at this moment. After a further change to the ped it has to be called
// again.
pedsextra::Ped extra(const game::Entity& e) {
  pedsextra::Ped out;
  pedsextra::with({e.a, e.b}, [&](pedsextra::Ped& p) { out = p; });
  return out;
}
// The menu's lines holding the text, for a failure's message.
std::string linesWith(const std::string& text) {
  std::string out;
  for (const std::string& l : harness::linesSince(0))
    if (l.find(text) != std::string::npos) out += l + "\n";
  return out;
}
// Reads through setState: the callback copies the state out and changes nothing.
entities::State state(const game::Entity& e) {
  entities::State out{};
  worldtest::setState(e, [&](entities::State& s) { out = s; });
  return out;
}

// Starts each test as a story character with known settings. me is that character's own ped, kept
// from before any change of body, so tests can still reach it while they play as someone else.
struct AsPlayer : Fixture {
  game::Entity me;
  void SetUp() override {
    Fixture::SetUp();
    custody::reset();
    game::resetStoryState();
    // state.ini is on disk, so resetting the state in memory would leave it behind for the next
    // test. The result is ignored, since the file may well not exist.
    DeleteFileW((util::dataFolder() + L"state.ini").c_str());
    peds::resetState();
    pedsextra::reset();
    asplayer::resetForTests();
    unlistedfx::bindAll();
    unlistedfx::clear();
    // Cleared before adding, as a handler left over from another test would run twice and upset
    // the log counts, most of which expect exactly one line.
    game::clearListeners();
    game::Listeners& l = game::listeners();
    l.leavingBody.add(asplayer::onLeavingBody);
    l.takingOver.add(asplayer::onTakingOver);
    l.bodyChanged.add(asplayer::onBodyChanged);
    l.givingBack.add(asplayer::onGivingBack);
    me = player();
    // The story character: a side, a personality, a style, ranks, a flag and a combat attribute.
    pedsextra::with({me.a, me.b}, [](pedsextra::Ped& p) {
      p.personality = kMyPersonality;
      p.brawlingStyle = kMyStyle;
      p.ranks = {{2, 7}, {0, 3}};
      p.flags = {5};
      p.combat = {9};
    });
    // Sets the side through the native itself, which puts one call on record. Tests that count
    // kSetGroup have to allow for it.
    worldtest::onGame([&] { game::invokeNative(kSetGroup, me, kMySide); });
    worldtest::setState(me, [](entities::State& s) { s.health = 150; });
  }
  void TearDown() override {
    bool back = true;
    // Goes back before the listeners are cleared, so the handlers still see the return and can
    // give an NPC its settings back. A test that ends as the story character skips the restore and
    // counts as back.
    onGameLong([&] { back = !game::isInOtherBody() || game::restoreOriginalCharacter(); });
    // EXPECT, not ASSERT, so a failed return is reported and the clean-up below still runs.
    EXPECT_TRUE(back);
    game::clearListeners();
    asplayer::resetForTests();
    unlistedfx::forget();
    pedsextra::reset();
    custody::reset();
    game::resetStoryState();
    Fixture::TearDown();
  }
  // Changes to the ambient model and returns the new player ped. The listeners do their work
  // during the change, so the body already carries what asplayer applied to it.
  game::Entity becomeModel() {
    bool ok = false;
    onGameLong([&] { ok = game::changeModel(kAmbient); });
    EXPECT_TRUE(ok);
    return player();
  }
};

TEST_F(AsPlayer, ANewBodyTakesYourSideAndWays) {
  const game::Entity body = becomeModel();
  ASSERT_NE(body, me);
  const pedsextra::Ped b = extra(body);
  EXPECT_EQ(b.personality, kMyPersonality);
  EXPECT_EQ(b.brawlingStyle, kMyStyle);
  EXPECT_EQ(b.healthConfig, asplayer::kHealthConfig);
  // The last two checks of this kind compare whole calls, which proves the new body was the target
  // and not the ped the player left.
  EXPECT_EQ(unlistedfx::lastWords(unlisted::kSetHealthConfig), (std::vector<uint64_t>{body.a, body.b, 0xBACA8EF9}));
  EXPECT_EQ(worldfx::lastWords(kSetGroup), (std::vector<uint64_t>{body.a, body.b, kMySide}));
  EXPECT_EQ(extra(body).ranks, (std::map<int, int>{{0, 3}, {2, 7}}));
  // The fresh body has rank 0 throughout, so 2 -> 7 and 0 -> 3 are one call each.
  EXPECT_EQ(worldfx::count(kSetRank), 2);  // only ranks above 0 that differ
  EXPECT_EQ(logCount("as player: new ped "), 1) << linesWith("as player");
  EXPECT_EQ(logCount("side 6F0783F5 -> 12345678 (yours 12345678)"), 1);
  EXPECT_EQ(logCount("melee stamina 0 -> 7 (yours 7), max health 200 -> 200, blocking flags cleared [], 0 of 0 weapons given"), 1);
  // Copy Flags is off: the differences are listed, nothing is copied.
  EXPECT_EQ(logCount("as player: flags differ from the ped you were [5=1]; combat attributes differ [9=1]"), 1);
  EXPECT_EQ(logCount("copied (Copy Flags)"), 0);
  EXPECT_TRUE(extra(body).flags.empty());
  EXPECT_TRUE(extra(body).combat.empty());
  // The check compares the body with the story character.
  std::string summary;
  worldtest::onGame([&] { summary = asplayer::check(); });
  // Flag 5 and combat attribute 9 are set on the story character but not on the body. With Copy
  // Flags off they stay apart, and the check counts one of each.
  EXPECT_EQ(summary, "side yours, moves yours, personality yours, max health 200/200, 1 flags and 1 combat "
                     "attributes differ (Torvalen.log)");
  EXPECT_EQ(logCount("attribute ranks differ [], max health 200 / 200, flags differ [5=1], 1 combat attributes differ"), 1) << linesWith("as player check");
}

TEST_F(AsPlayer, CopyFlagsCopiesWhatDiffers) {
  *asplayer::copyFlagsOption() = true;
  const game::Entity body = becomeModel();
  // The body ends up with exactly the story character's sets, flag 5 and attribute 9, which
  // together make the "2 copied" in the log.
  EXPECT_EQ(extra(body).flags, (std::set<int>{5}));
  EXPECT_EQ(extra(body).combat, (std::set<int>{9}));
  EXPECT_EQ(logCount("combat attributes differ [9=1]: 2 copied (Copy Flags)"), 1);
}

// Experimental Options off: a new body takes no flags (the differences are
// still listed); the row stays on, and on again the next body takes them.
TEST_F(AsPlayer, CopyFlagsCopiesNothingWhileExperimentalOptionsAreOff) {
  *asplayer::copyFlagsOption() = true;
  // This switch is global and wins over the Copy Flags row without changing it. It is turned on
  // again further down, for the second body.
  ui::experimentalOptions = false;
  game::Entity body = becomeModel();
  EXPECT_TRUE(extra(body).flags.empty());
  EXPECT_TRUE(extra(body).combat.empty());
  EXPECT_EQ(logCount("as player: flags differ from the ped you were [5=1]; combat attributes differ [9=1]"), 1);
  EXPECT_EQ(logCount("copied (Copy Flags)"), 0);
  EXPECT_TRUE(*asplayer::copyFlagsOption());
  bool back = false;
  // Returns to the story character first, so the second body is again compared with the ped that
  // has flag 5 and attribute 9, not with the first body, which has neither.
  onGameLong([&] { back = game::restoreOriginalCharacter(); });
  ASSERT_TRUE(back);
  ui::experimentalOptions = true;
  body = becomeModel();
  EXPECT_EQ(extra(body).flags, (std::set<int>{5}));
  EXPECT_EQ(logCount("combat attributes differ [9=1]: 2 copied (Copy Flags)"), 1);
}

TEST_F(AsPlayer, HealthNeverAboveTheMaxNorBelowWhatTheBodyHas) {
  const game::Entity body = becomeModel();
  struct Case {
    int mineMax, mineHealth, bodyMax, bodyHealth, wantMax, wantHealth;
  };
  // The higher of the two maximums wins, then health is raised to yours, capped at that maximum.
  // In the second row the maximum goes from 150 to 200 and health from 100 to 180; in the fourth,
  // your 400 is cut to 300.
  const Case cases[] = {
      {200, 250, 300, 100, 300, 250},  // its own higher max stays; raised to your health
      {200, 180, 150, 100, 200, 180},  // your higher max comes along
      {200, 120, 200, 140, 200, 140},  // never lowered
      {200, 400, 300, 100, 300, 300},  // never above the max
      {200, 0, 200, 90, 200, 90},      // no health in the snapshot: left alone
  };
  for (const Case& c : cases) {
    // Each case sets the body anew, since the case before has already changed its health and
    // maximum.
    worldtest::setState(body, [&](entities::State& s) {
      s.maxHealth = c.bodyMax;
      s.health = c.bodyHealth;
    });
    asplayer::Snapshot snap;
    // Built by hand instead of by snapshot(), so it has to be marked valid here. Fields not set
    // keep their defaults.
    snap.valid = true;
    snap.maxHealth = c.mineMax;
    snap.health = c.mineHealth;
    worldtest::onGame([&] { asplayer::apply(body, snap, false, false); });
    const entities::State s = state(body);
    EXPECT_EQ(s.maxHealth, c.wantMax) << c.mineHealth << " " << c.bodyMax;
    EXPECT_EQ(s.health, c.wantHealth) << c.mineHealth << " " << c.bodyMax;
  }
}

TEST_F(AsPlayer, AnAnimalGetsNoStyleHealthConfigWeaponsOrUnarmedDefault) {
  const game::Entity body = becomeModel();
  unlistedfx::clear();
  // becomeModel has already applied your settings to this body as a human one. Wiping them, and
  // the recorded calls above, leaves just what the direct apply below does.
  pedsextra::with({body.a, body.b}, [](pedsextra::Ped& p) { p = pedsextra::Ped{}; });
  asplayer::Snapshot snap;
  worldtest::onGame([&] { snap = asplayer::snapshot(me); });
  // One weapon in the snapshot makes the log read "0 of 1", which shows it was withheld and not
  // simply absent.
  snap.weapons = {0x1234u};
  // The last argument marks the body as an animal. The personality is still copied; style, health
  // config and weapons are not.
  worldtest::onGame([&] { asplayer::apply(body, snap, false, true); });
  EXPECT_EQ(extra(body).personality, kMyPersonality);
  EXPECT_EQ(extra(body).brawlingStyle, 0u);
  EXPECT_EQ(unlistedfx::count(unlisted::kSetBrawlingStyle), 0);
  EXPECT_EQ(unlistedfx::count(unlisted::kSetHealthConfig), 0);
  EXPECT_EQ(unlistedfx::count(unlisted::kGetDefaultUnarmed), 0);
  EXPECT_EQ(logCount("as player: animal ped "), 1);
  EXPECT_EQ(logCount("0 of 1 weapons given (animal: none)"), 1);
}

TEST_F(AsPlayer, AnNpcTakenTwiceGetsItsFirstSettingsBack) {
  const game::Entity npc = worldtest::make(entities::kPed, 0, 3);
  pedsextra::with({npc.a, npc.b}, [](pedsextra::Ped& p) {
    p.personality = 0x0000CAFEu;
    // Two flags to tell apart: 25 is one of the blocking flags, cleared while you play as this
    // ped, and 300 is not and must stay.
    p.flags = {25, 300};
  });
  bool ok = false;
  onGameLong([&] { ok = game::playAsNearestNpc(npc); });
  ASSERT_TRUE(ok);
  ASSERT_EQ(player(), npc);
  EXPECT_EQ(extra(npc).personality, kMyPersonality);
  EXPECT_EQ(extra(npc).flags, (std::set<int>{300}));  // the blocking flag cleared
  EXPECT_EQ(logCount("as player: borrowed ped "), 1);
  EXPECT_EQ(logCount("blocking flags cleared [25]"), 1);
  // Remembered again while it plays: the first settings win.
  worldtest::onGame([&] { asplayer::rememberOwn(npc); });
  // Still one entry, and the one from before the take-over. Had the second call replaced it, the
  // NPC would get your personality and the flags without 25 back below.
  EXPECT_EQ(asplayer::rememberedCount(), 1u);
  onGameLong([&] { ok = game::restoreOriginalCharacter(); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(extra(npc).personality, 0x0000CAFEu);
  EXPECT_EQ(extra(npc).flags, (std::set<int>{25, 300}));
  // The entry is dropped once it has been given back, so a later take-over remembers the ped
  // afresh.
  EXPECT_EQ(asplayer::rememberedCount(), 0u);
  EXPECT_EQ(logCount("given back its side"), 1);
}

TEST_F(AsPlayer, FightLikeYouOffLeavesTheBodyButStillGivesBack) {
  *asplayer::fightLikeYouOption() = false;
  const game::Entity body = becomeModel();
  // 0 is the fresh ped's own value: nothing of yours was copied.
  EXPECT_EQ(extra(body).personality, 0u);
  EXPECT_EQ(worldfx::count(kSetGroup), 1);  // the set-up's own
  EXPECT_EQ(logCount("as player: new ped"), 0);
  bool ok = false;
  onGameLong([&] { ok = game::restoreOriginalCharacter(); });
  ASSERT_TRUE(ok);
  const game::Entity npc = worldtest::make(entities::kPed, 0, 3);
  pedsextra::with({npc.a, npc.b}, [](pedsextra::Ped& p) { p.personality = 0x0000BEEFu; });
  onGameLong([&] { ok = game::playAsNearestNpc(npc); });
  ASSERT_TRUE(ok);
  // The NPC's settings are remembered even though none are changed, so the return below has
  // something to give back.
  EXPECT_EQ(asplayer::rememberedCount(), 1u);
  EXPECT_EQ(extra(npc).personality, 0x0000BEEFu);
  onGameLong([&] { ok = game::restoreOriginalCharacter(); });
  EXPECT_EQ(logCount("given back its side 02B8FA80 and personality 0000BEEF"), 1) << linesWith("as player");
}

// Getters without an id in this build: the check says what it could not
// compare instead of counting it as equal.
TEST_F(AsPlayer, CheckWithoutTheGettersOfThisBuild) {
  becomeModel();
  // Each case names the getters to unbind, then the summary and the part of the log line to
  // expect. Only the parts that depend on those getters change; side and max health are compared
  // in each case.
  struct Case {
    std::vector<const char*> unbound;
    const char* summary;
    const char* logged;
  } cases[] = {
      {{"GET_PED_CONFIG_FLAG"},
       "side yours, moves yours, personality yours, max health 200/200, 1 combat attributes differ, flags not "
       "available in this game build (Torvalen.log)",
       "flags differ [not available in this game build], 1 combat attributes differ"},
      {{"_GET_PED_COMBAT_ATTRIBUTE"},
       "side yours, moves yours, personality yours, max health 200/200, 1 flags differ, combat attributes not "
       "available in this game build (Torvalen.log)",
       "flags differ [5=1], combat attributes not available in this game build, weapons carried"},
      {{"GET_PED_CONFIG_FLAG", "_GET_PED_COMBAT_ATTRIBUTE", "_GET_PED_INTERACTION_PERSONALITY",
        "_GET_PED_BRAWLING_STYLE"},
       "side yours, moves not available in this game build, personality not available in this game build, max "
       "health 200/200, flags and combat attributes not available in this game build (Torvalen.log)",
       "flags differ [not available in this game build], combat attributes not available in this game build"},
  };
  for (const Case& c : cases) {
    // Binds everything again, so a getter taken away by the case before doesn't stay missing in
    // this one.
    unlistedfx::bindAll();
    // Id 0 stands for no id in this build. If setId refuses a name the test stops, because the
    // case would then run with that getter still bound.
    for (const char* n : c.unbound) ASSERT_TRUE(unlisted::setId(n, 0)) << n;
    std::string summary;
    worldtest::onGame([&] { summary = asplayer::check(); });
    EXPECT_EQ(summary, c.summary);
    // At least one, since the log grows over the cases and just the presence of the text matters.
    EXPECT_GE(logCount(c.logged), 1) << linesWith("as player check");
  }
}

// A new body lists no differences it could not read.
TEST_F(AsPlayer, ANewBodyWithoutTheFlagGetters) {
  // Unbound before the change of body, because the comparison being tested runs during that
  // change. The next test's SetUp binds the ids again.
  ASSERT_TRUE(unlisted::setId("GET_PED_CONFIG_FLAG", 0));
  ASSERT_TRUE(unlisted::setId("_GET_PED_COMBAT_ATTRIBUTE", 0));
  becomeModel();
  EXPECT_EQ(logCount("as player: flags differ from the ped you were [not available in this game build]; combat "
                     "attributes differ [not available in this game build]"),
            1)
      << linesWith("as player");
}

// No change of body here, so check has no other ped to compare with and says so instead of listing
// equal values.
TEST_F(AsPlayer, CheckAsYourself) {
  std::string summary;
  worldtest::onGame([&] { summary = asplayer::check(); });
  EXPECT_EQ(summary, "you're your own character: nothing to compare");
}
}  // namespace
