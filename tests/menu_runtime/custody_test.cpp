// Custody of the story character against the stand-in's world: model change
// and Play as NPC, the restore, the lead swap, the wardrobe rebuild and the
// transform tick, each read back from the world.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/create.h"
#include "core/custody.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/world_bodies.h"
#include "testgame/world_custody.h"
#include "story_reset.h"
#include "world_natives.h"

namespace worldtable {
// Declared here by hand so that cleanCustody can call it. The parameter types have to match the
// definition's exactly, or the test program won't link.
int configure(const std::string& key, const std::string& value);
}  // namespace worldtable

namespace {
// The tests also write this value out as text, as 0000000000001111 in a state file and in an
// expected log line, so changing it here means changing those strings too.
constexpr uint64_t kNpcModel = 0x1111;

using storyfx::statePath;

// Passed to the base Reset as its extra cleaning step. It forgets the tick's state and the list of
// menu-made peds, since a ped on that list passes a takeover check that an ordinary ped with the
// same population type fails.
void cleanCustody() {
  game::resetTransformTick();
  game::clearMenuSpawned();
  // This program runs no game loop: the world's frame stays, so models load at once.
  worldtable::configure("model-frames", "0");
}
// Declared first in a test, so that the setup and expectations that follow start from the cleaned
// state and the object outlives them all.
struct Reset : storyfx::Reset {
  Reset() : storyfx::Reset(cleanCustody) {}
};

game::Entity g(const world::Entity& e) { return {e.a, e.b}; }
world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
// Names the ped the world began with, not whoever plays the character now: after a rebuild it
// differs from custody::characterPed(custody::kJason), and the rebuild tests rely on that
// difference.
game::Entity storyPed() { return g(world::storyPed()); }
game::Entity player() { return g(world::player()); }
// A negative result from menufx::onGame fails the assertion, but an ASSERT inside a helper returns
// from the helper alone. The test carries on, and its result variable keeps the value it had
// before the call.
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 2000000), 0); }

// Returns a copy taken at the time of the call, so a test has to ask again after each change. If
// the lookup doesn't run the callback, the result is a zeroed State.
entities::State stateOf(const game::Entity& e) {
  entities::State s{};
  entities::with(w(e), [&](entities::State& x) { s = x; });
  return s;
}
// Straight-line distance over x, y and z. The callers pass arrays of four floats, and the fourth
// is left out.
float dist(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// A ped of the world (population type given) at x, y beside the player.
game::Entity worldPed(float dx, float dy, int32_t population = 5, uint64_t model = kNpcModel) {
  float p[4];
  entities::position(world::storyPed(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2]};
  const world::Entity e = entities::create(entities::kPed, model, at, 0, 1);
  entities::with(e, [&](entities::State& s) {
    s.population = population;
    s.visible = true;
  });
  return g(e);
}
// Runs the tick on the game thread for the given seconds of the real clock.
void tickFor(double seconds) {
  onGame([&] {
    const double end = util::now() + seconds;
    while (util::now() < end) {
      game::transformTick(util::now());
      hookapi::scriptWait(0);
    }
  });
}
}  // namespace

TEST(ModelChange, TheNewPedIsThePlayerAndTheStoryPedIsStashedBelow) {
  Reset reset;
  // Below the new ped's maximum of 200, so the change has to raise it: 150 becomes 200. The next
  // test starts from 260 and expects it to stay 260.
  entities::with(world::storyPed(), [](entities::State& s) { s.health = 150; });
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  const game::Entity made = player();
  ASSERT_NE(made, storyPed());
  const entities::State now = stateOf(made);
  EXPECT_EQ(now.model, kNpcModel);
  EXPECT_TRUE(now.visible);
  EXPECT_EQ(now.health, 200);  // at least the new maximum
  // The stashed ped has to be hidden, without collision, frozen and invincible all at once,
  // because it stays in the world for as long as the player is in the other body.
  const entities::State kept = stateOf(storyPed());
  EXPECT_FALSE(kept.visible);
  EXPECT_FALSE(kept.collision);
  EXPECT_TRUE(kept.frozen);
  EXPECT_TRUE(kept.invincible);
  // The record in memory is what a later restore works from: which ped was kept, which character
  // it is, and that the new ped was made by the menu and not borrowed from the world.
  const game::StoryState& s = game::storyState();
  EXPECT_TRUE(s.away);
  EXPECT_FALSE(s.borrowed);
  EXPECT_EQ(s.originalPed, storyPed());
  EXPECT_EQ(s.originalCharacter, game::kJasonId);
  EXPECT_EQ(s.becameModels, (std::vector<uint64_t>{kNpcModel}));
  // Read back from the file and not from memory: the away mark has to be on disk as soon as the
  // change is done, or a reload of the plugin would find nothing to restore.
  EXPECT_EQ(util::iniGet([] {
              util::Ini i;
              util::readIni(i, statePath());
              return i;
            }(),
                         "away", ""),
            "1");
  // Within a second the tick has the kept ped 25 m below the player.
  tickFor(1.1);
  float p[4], k[4];
  entities::position(world::player(), p);
  entities::position(world::storyPed(), k);
  EXPECT_NEAR(k[2], p[2] - 25.0f, 0.01f);
  EXPECT_NEAR(k[0], p[0], 0.01f);

  // Back: the made ped is deleted.
  const uint64_t m = harness::mark();
  std::string error;
  onGame([&] { ok = game::restoreOriginalCharacter(&error); });
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(player(), storyPed());
  EXPECT_FALSE(entities::exists(w(made)));
  EXPECT_TRUE(stateOf(storyPed()).visible);
  EXPECT_FALSE(stateOf(storyPed()).frozen);
  EXPECT_FALSE(game::storyState().away);
  EXPECT_EQ(menufx::countMenuLines(m, "restore: you're story character 0x072B3FF4 again (the ped kept hidden), model "
                                      "0xFBF1DAE41545B75D"),
            1);
}

// Asking for the character's own model while away must not make a second ped with that model. It
// acts as a restore: control returns to the kept ped and the made one is deleted.
TEST(ModelChange, AHigherOldHealthIsKeptAndTheOwnModelWhileAwayRestores) {
  Reset reset;
  // The maximum goes up along with the health, so that 260 is within the story ped's own range
  // while still above the new ped's 200.
  entities::with(world::storyPed(), [](entities::State& s) { s.health = 260, s.maxHealth = 300; });
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(stateOf(player()).health, 260);
  const game::Entity made = player();
  onGame([&] { ok = game::becomeModel(game::kJasonModel); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(player(), storyPed());
  EXPECT_FALSE(entities::exists(w(made)));
  EXPECT_FALSE(game::storyState().away);
}

TEST(ModelChange, ChangingWhileDrivingSeatsTheNewPed) {
  Reset reset;
  float p[4];
  entities::position(world::storyPed(), p);
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
  // The seats array is one ahead of the game's seat numbers: index 2 is seat 1, so index 0 is seat
  // -1, the driver's.
  entities::with(car, [](entities::State& s) { s.seats[0] = world::storyPed(); });
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  const entities::State c = stateOf(g(car));
  EXPECT_EQ(g(c.seats[0]), player());
  EXPECT_NE(player(), storyPed());
}

TEST(ModelChange, AFailedSwitchDeletesTheNewPedAndKeepsNothing) {
  Reset reset;
  // In this mode the switch is asked for but control never moves, which takes becomeModel down the
  // path where it has to undo its own work.
  ASSERT_EQ(bodies::configure("switch-mode", "never"), 1);
  const uint64_t m = harness::mark();
  // Starts as true, so that the false expected below can only have come from the call.
  bool ok = true;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(player(), storyPed());
  // No other ped in this test has this model, so finding one would mean that the ped made for the
  // failed change was left behind.
  for (const world::Entity& e : entities::all()) EXPECT_NE(stateOf(g(e)).model, kNpcModel);
  // A failed change must leave the record as empty as before. A kept ped or an away mark here
  // would offer a restore although the player never left the character.
  const game::StoryState& s = game::storyState();
  EXPECT_TRUE(s.originalPed.zero());
  EXPECT_EQ(s.originalCharacter, 0u);
  EXPECT_FALSE(s.away);
  EXPECT_EQ(menufx::countMenuLines(m, "model change: control didn't move to the new ped"), 1);
}

// The peds are all set up first and then asked about one by one while the player is still Jason.
// The last check comes after a model change, because the story ped gets a different text once it's
// no longer the player.
TEST(PlayAsNpc, EachRefusalHasItsText) {
  Reset reset;
  const game::Entity dead = worldPed(3, 0);
  entities::with(w(dead), [](entities::State& s) { s.dead = true; });
  const game::Entity animal = worldPed(4, 0);
  entities::with(w(animal), [](entities::State& s) { s.human = false; });
  const game::Entity lucia = g(custody::bringIn(custody::kLucia));
  const game::Entity driver = worldPed(5, 0);
  float p[4];
  entities::position(world::storyPed(), p);
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
  entities::with(car, [&](entities::State& s) { s.seats[0] = w(driver); });
  // Population type 0 marks a story scene's ped, which is refused. The next ped differs from it
  // only in place and in having type 4, and is accepted.
  const game::Entity scene = worldPed(6, 0, 0);
  const game::Entity free = worldPed(7, 0, 4);
  game::Entity extra;
  // Made through the game code and not through worldPed, so that it lands on the menu's own list.
  // It then gets population type 0 like the scene ped, and must still be accepted because the list
  // counts for more than the type.
  onGame([&] { game::createPed(kNpcModel, game::makeVector3(p[0] + 8, p[1], p[2]), 0, &extra); });
  entities::with(w(extra), [](entities::State& s) { s.population = 0; });
  // A null text means that the takeover is allowed. The name is there only to tell the cases apart
  // in a failure message.
  struct Case {
    const char* name;
    game::Entity ped;
    const char* text;
  } cases[] = {
      {"zero", {}, "That ped is gone"},
      {"the player", storyPed(), "That's you"},
      {"dead", dead, "That ped is dead"},
      {"an animal", animal, "Animals can't be taken over: become one in Spawner > Ped Spawner > Animals"},
      {"Lucia", lucia, "Story characters can't be taken over"},
      {"in a car", driver, "That ped is in a vehicle"},
      {"a story scene", scene, "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them"},
      {"of the world", free, nullptr},
      {"a menu-made extra", extra, nullptr},
  };
  const uint64_t m = harness::mark();
  for (const Case& c : cases) {
    // Neither null nor one of the expected texts, so a case fails if the call doesn't set it.
    const char* got = "unset";
    onGame([&] { got = game::takeoverRefusal(c.ped); });
    if (c.text)
      EXPECT_STREQ(got, c.text) << c.name;
    else
      EXPECT_EQ(got, nullptr) << c.name;
  }
  // Exactly one line, although two of the peds have type 0: the menu-made one is accepted before
  // its type can get it refused.
  EXPECT_EQ(menufx::countMenuLines(m, "play as npc: " + game::entityLogText(scene) + " refused, population type 0"), 1);
  // The kept story ped is the player's own character.
  onGame([&] { game::becomeModel(kNpcModel); });
  // Starts as null, which EXPECT_STREQ doesn't take as equal to a text, so the check can't pass
  // unless the call returned one.
  const char* own = nullptr;
  onGame([&] { own = game::takeoverRefusal(storyPed()); });
  EXPECT_STREQ(own, "That's your own character: use Restore Original Character");
}

TEST(PlayAsNpc, TheFourSwitchBlockers) {
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* text;
  } cases[] = {
      {"dead", [] { entities::with(world::storyPed(), [](entities::State& s) { s.dead = true; }); },
       "No player character to switch from"},
      {"switching", [] { custody::configure("switch-active", "1"); }, "Wait for the character switch to finish"},
      {"faded", [] { custody::configure("screen-faded", "1"); }, "Wait for the loading screen to finish"},
      {"in a car",
       [] {
         float p[4];
         entities::position(world::storyPed(), p);
         const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
         entities::with(car, [](entities::State& s) { s.seats[0] = world::storyPed(); });
       },
       "Get out of the vehicle first"},
      {"free", [] {}, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh reset for each case, inside the loop. Without it the dead ped or the faded screen of
    // one case would still block the next, and the last case, which expects no blocker, would
    // fail.
    Reset reset;
    c.set();
    const char* got = "unset";
    onGame([&] { got = game::switchBlocker(); });
    if (c.text)
      EXPECT_STREQ(got, c.text) << c.name;
    else
      EXPECT_EQ(got, nullptr) << c.name;
  }
}

TEST(PlayAsNpc, TheNpcMovesToThePlayersSpotAndARestoreGivesItBack) {
  Reset reset;
  // About 7.2 m from the player (6 and 4 along the axes), far enough that the later check for less
  // than 1 cm can hold only if the NPC was moved.
  const game::Entity npc = worldPed(6, 4);
  float spot[4];
  entities::position(world::storyPed(), spot);
  bool ok = false;
  onGame([&] { ok = game::playAsNearestNpc(npc); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(player(), npc);
  float at[4];
  entities::position(w(npc), at);
  EXPECT_LT(dist(at, spot), 0.01f);
  // This mark decides what the restore does with the body afterwards: a borrowed ped is given back
  // to the world, while one made by a model change is deleted.
  EXPECT_TRUE(game::storyState().borrowed);
  EXPECT_EQ(stateOf(npc).heading, stateOf(storyPed()).heading);

  std::string error;
  onGame([&] { ok = game::restoreOriginalCharacter(&error); });
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(player(), storyPed());
  EXPECT_TRUE(entities::exists(w(npc)));  // given back, not deleted
  float back[4], right[4];
  entities::position(world::storyPed(), back);
  entities::position(w(npc), right);
  // The NPC stays on the spot and the story ped comes out next to it. The distance is checked
  // first, then the side, against an offset worked out from the NPC's own heading.
  EXPECT_NEAR(dist(back, right), 1.5f, 0.01f);
  // 1.5 m to the NPC's right (it faces -x, heading 90: its right is -y... in the game's frame +x offset).
  game::Vector3 expect{};
  onGame([&] { expect = game::offsetFromEntity(npc, 1.5f, 0, 0); });
  EXPECT_NEAR(back[0], expect.x, 0.01f);
  EXPECT_NEAR(back[1], expect.y, 0.01f);
  EXPECT_FALSE(game::storyState().borrowed);
}

TEST(Restore, AfterAHotReloadThroughTheKeptPed) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  // Empties the record in memory while the world keeps the hidden ped. The restore can only
  // succeed from what was stored outside that memory, and the log line about this run of the game
  // shows that the stored handle was accepted.
  game::resetStoryState();  // a new copy of the plugin
  const uint64_t m = harness::mark();
  onGame([&] { ok = game::restoreOriginalCharacter(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(player(), storyPed());
  EXPECT_EQ(menufx::countMenuLines(m, "(this run of the game)"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "again (the ped kept hidden)"), 1);
}

TEST(Restore, AfterARestartThroughTheRecordInTheCandidatesOrder) {
  Reset reset;
  const game::Entity npc = worldPed(5, 0);
  // Puts the player in a plain NPC without going through the game code, so that the only trace of
  // the old character is the file written next.
  world::setPlayer(w(npc));
  // The session x isn't the running one, so the ped handle in the file has to be ignored even
  // though it names a ped that is alive here. The character id still counts, and it is Lucia's.
  ASSERT_TRUE(util::writeFileNow(statePath(), "away=1\noriginal_char=D058819F\noriginal_session=x\noriginal_ped=" +
                                                  game::entityFileText(storyPed()) + "\n"));
  std::vector<uint32_t> order;
  onGame([&] {
    game::loadStoryState();
    order = game::restoreCandidates(player());
  });
  // The recorded character comes first and the other one follows as a fallback, so with Lucia in
  // the file the order is Lucia, then Jason.
  EXPECT_EQ(order, (std::vector<uint32_t>{game::kLuciaId, game::kJasonId}));
  EXPECT_TRUE(game::storyState().originalPed.zero());  // an earlier run's handle
  // Lucia comes in; the restore goes to her through the record.
  const uint64_t m = harness::mark();
  bool ok = false;
  onGame([&] { ok = game::restoreStoryCharacter(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(player(), g(custody::characterPed(custody::kLucia)));
  EXPECT_EQ(menufx::countMenuLines(m, "restore: 0xD058819F isn't in the world: spawning it"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "again (from the game's record)"), 1);
  // That text belongs to the fallback, where the player ends up as the other character. Lucia was
  // the recorded one, so it must not appear.
  EXPECT_EQ(menufx::countMenuLines(m, "wouldn't come back"), 0);
}

TEST(Restore, ARefusedFirstCharacterGivesTheOther) {
  Reset reset;
  const game::Entity npc = worldPed(5, 0);
  world::setPlayer(w(npc));
  custody::bringIn(custody::kLucia);
  // Makes the game's record of Jason unusable. He is first in line as the recorded character, so
  // the restore has to give up on him and go on to Lucia, who is already in the world.
  ASSERT_EQ(custody::configure("perschar-jason-valid", "0"), 1);
  ASSERT_TRUE(util::writeFileNow(statePath(), "away=1\noriginal_char=072B3FF4\n"));
  const uint64_t m = harness::mark();
  bool ok = false;
  onGame([&] { ok = game::restoreStoryCharacter(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(player(), g(custody::characterPed(custody::kLucia)));
  EXPECT_EQ(menufx::countMenuLines(m, "restore: no persistent record for 0x072B3FF4"), 1);
  // The player has to be told that this isn't the character they left, so the fallback needs its
  // own message and can't pass as an ordinary restore.
  EXPECT_EQ(menufx::countMenuLines(m, "Your own story character wouldn't come back, so you're Lucia"), 1);
}

// After a failed restore the kept ped must be hidden again and the record left whole. If either
// were dropped on the first failure, the second try would have no ped to go back to.
TEST(Restore, AFailedSwitchKeepsThePedHiddenForTheNextTry) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  ASSERT_EQ(bodies::configure("switch-mode", "never"), 1);
  std::string error;
  onGame([&] { ok = game::restoreStoryCharacter(&error); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "the game didn't hand control back");
  EXPECT_EQ(game::storyState().originalPed, storyPed());
  EXPECT_TRUE(game::storyState().away);
  EXPECT_FALSE(stateOf(storyPed()).visible);
  ASSERT_EQ(bodies::configure("switch-mode", "any"), 1);
  onGame([&] { ok = game::restoreStoryCharacter(&error); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(player(), storyPed());
}

TEST(Restore, ALongLoadingScreenIsWaitedOutFor15Seconds) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  // Stays on during the whole restore, so the wait can only end by running out. The restore then
  // goes ahead and succeeds with the screen still faded. The wait is on the real clock, so this
  // test takes at least 15 seconds.
  custody::configure("screen-faded", "1");
  const uint64_t m = harness::mark();
  double took = 0;
  onGame([&] {
    const double start = util::now();
    ok = game::restoreStoryCharacter();
    took = util::now() - start;
  });
  custody::configure("screen-faded", "0");
  EXPECT_TRUE(ok);
  EXPECT_GE(took, 15.0);
  EXPECT_EQ(menufx::countMenuLines(m, "restore: still a loading screen or a switch after 15 s; trying anyway"), 1);
}

TEST(LeadSwap, ToTheCurrentCharacterAndFromAVehicle) {
  Reset reset;
  bool ok = false;
  // The argument is true for Jason and false for Lucia. Jason is already the player, so this
  // succeeds without a switch being asked for, as the zero below shows.
  onGame([&] { ok = game::switchLead(true); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(bodies::switchesAsked(), 0);
  float p[4];
  entities::position(world::storyPed(), p);
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
  entities::with(car, [](entities::State& s) { s.seats[0] = world::storyPed(); });
  const uint64_t m = harness::mark();
  std::string error;
  onGame([&] { ok = game::switchLead(false, &error); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "Get out of the vehicle first");
  EXPECT_EQ(menufx::countMenuLines(m, "lead switch to Lucia: Get out of the vehicle first"), 1);
}

TEST(LeadSwap, ATargetOutOfTheWorldIsBroughtInAndTheTwoStandSideBySide) {
  Reset reset;
  // The game's ready check never says yes, so the swap has to wait out its 2 seconds and then go
  // on without it. The log line further down shows that this path was taken.
  ASSERT_EQ(bodies::configure("ready-frames", "-1"), 1);
  // Read before the swap: Lucia takes this exact spot and Jason is moved off it, so it can't be
  // worked out from either of them afterwards.
  float spot[4];
  entities::position(world::storyPed(), spot);
  const float heading = stateOf(storyPed()).heading;
  const uint64_t m = harness::mark();
  bool ok = false;
  std::string error;
  onGame([&] { ok = game::switchLead(false, &error); });
  ASSERT_TRUE(ok) << error;
  const game::Entity lucia = g(custody::characterPed(custody::kLucia));
  EXPECT_EQ(player(), lucia);
  float at[4], left[4];
  entities::position(w(lucia), at);
  entities::position(world::storyPed(), left);
  EXPECT_LT(dist(at, spot), 0.01f);
  // The character left behind stands 3 m away with the same heading as before, so the two don't
  // end up inside each other.
  EXPECT_NEAR(dist(left, spot), 3.0f, 0.01f);
  EXPECT_FLOAT_EQ(stateOf(lucia).heading, heading);
  EXPECT_FLOAT_EQ(stateOf(storyPed()).heading, heading);
  EXPECT_EQ(menufx::countMenuLines(m, "lead switch to Lucia: in the world (brought in)"), 1);
  EXPECT_EQ(menufx::countMenuLines(
                m, "lead switch to Lucia: the game's ready check still says no after 2 s; switching anyway (VISE does)"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "lead switch: now Lucia (character 0xD058819F), brought into the world for it"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "Lucia wasn't out in the world, so Lumicade brought them in for the swap."), 1);
}

TEST(LeadSwap, TheRecordIsNotedClearedAndSwitchedBack) {
  Reset reset;
  // Outside the results this test expects, which are 1 for switched back, 0 for nothing to switch
  // back and -1 when the player is neither character.
  int back = 9;
  onGame([&] { back = game::switchBackLeadSwap(); });
  EXPECT_EQ(back, 0);  // nothing recorded
  const uint64_t m = harness::mark();
  // Jason is the player: noting a swap away from Lucia records it.
  onGame([] { game::noteLeadSwap(0); });
  // 0 is Lucia, 1 is Jason and -1 is no swap. Since 0 is a real character, it can't be used as the
  // empty value.
  EXPECT_EQ(game::swappedFrom(), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "lead swap: away from Lucia (Match Body)"), 1);
  onGame([&] { back = game::switchBackLeadSwap(); });
  EXPECT_EQ(back, 1);
  EXPECT_EQ(player(), g(custody::characterPed(custody::kLucia)));
  EXPECT_EQ(game::swappedFrom(), -1);
  EXPECT_EQ(menufx::countMenuLines(m, "lead swap: switched back to Lucia"), 1);
  // Away from Jason, then back on him: cleared.
  onGame([] { game::noteLeadSwap(1); });
  EXPECT_EQ(game::swappedFrom(), 1);
  world::setPlayer(world::storyPed());
  // The same call as the one that recorded the swap. What it does depends on who the player is: on
  // another character it notes the swap, and on the named character it clears it.
  onGame([] { game::noteLeadSwap(1); });
  EXPECT_EQ(game::swappedFrom(), -1);
  EXPECT_EQ(menufx::countMenuLines(m, "lead swap: back where you started"), 1);
  // Neither character: -1.
  onGame([] { game::noteLeadSwap(0); });
  world::setPlayer(w(worldPed(4, 4)));
  // Set directly, so that there is a swap on record while the player is a plain NPC. The answer
  // must then be -1 and not the 0 that an empty record gives.
  game::storyState().swappedFrom = 1;
  onGame([&] { back = game::switchBackLeadSwap(); });
  EXPECT_EQ(back, -1);
}

TEST(Rebuild, ARespawnFarAwayIsMovedBackBehindAHeldView) {
  Reset reset;
  // The game's respawn lands 40 m away, so the rebuild has to notice the distance and move the new
  // ped back itself.
  ASSERT_EQ(custody::configure("spawn-away", "40"), 1);
  float spot[4];
  entities::position(world::storyPed(), spot);
  const uint64_t m = harness::mark();
  bool ok = false;
  onGame([&] { ok = game::rebuildStoryCharacter(game::kJasonId); });
  ASSERT_TRUE(ok);
  const game::Entity fresh = g(custody::characterPed(custody::kJason));
  EXPECT_EQ(player(), fresh);
  // The rebuild gives the character a new ped, so the handle from before no longer names the
  // player. The new ped is looked up through the character.
  EXPECT_NE(fresh, storyPed());
  float at[4];
  entities::position(w(fresh), at);
  EXPECT_LT(dist(at, spot), 0.01f);
  EXPECT_TRUE(stateOf(fresh).visible);
  // The last camera's type shows that the view was held during the move. The two checks after it
  // show that the camera was deleted and the view handed back, without which the screen would stay
  // on the old spot.
  EXPECT_EQ(bodies::lastCameraType(), util::joaat("DEFAULT_SCRIPTED_CAMERA"));
  EXPECT_EQ(bodies::camerasAlive(), 0);
  EXPECT_FALSE(bodies::scriptCamsRendering());
  EXPECT_TRUE(game::storyState().standIn.zero());
  EXPECT_EQ(menufx::countMenuLines(m, "wardrobe rebuild: the game spawned 0x072B3FF4 40 m from you; back on your spot"),
            1);
  // Only the rebuilt character is left: the stand-in is gone.
  for (const world::Entity& e : entities::all()) EXPECT_NE(stateOf(g(e)).model, entities::kPlayerModel) << "stand-in";
}

TEST(Rebuild, NoRespawnLeavesThePlayerInTheStandIn) {
  Reset reset;
  ASSERT_EQ(custody::configure("spawn-frames", "-1"), 1);
  const uint64_t m = harness::mark();
  bool ok = true, other = false;
  onGame([&] {
    ok = game::rebuildStoryCharacter(game::kJasonId);
    // Asked in the same job, straight after the rebuild returns, so no other job's work can change
    // the answer in between.
    other = game::isInOtherBody();
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(other);
  EXPECT_EQ(player(), game::storyState().standIn);
  // The failed rebuild is recorded as being away from Jason, which is what lets Restore Original
  // Character bring him back later. The view is given back on this path as well.
  EXPECT_TRUE(game::storyState().away);
  EXPECT_EQ(game::storyState().originalCharacter, game::kJasonId);
  EXPECT_EQ(bodies::camerasAlive(), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "wardrobe rebuild: story character 0x072B3FF4 did not respawn"), 1);
  EXPECT_EQ(menufx::countMenuLines(
                m, "The game didn't hand the character back: press Model Changer > Restore Original Character"),
            1);
}

// A reload while a rebuild of the player waits for the game's respawn: the
// rebuild's fiber never runs again, so the undo chain's step gives the view
// back and leaves the player in the stand-in, shown and free, and away from
// the character, whom Restore Original Character brings back.
TEST(Rebuild, AReloadMidRebuildGivesTheViewBackAndShowsTheStandIn) {
  Reset reset;
  // Delays the respawn long enough for the loop below to catch the rebuild while it's still
  // waiting.
  ASSERT_EQ(custody::configure("spawn-frames", "200"), 1);
  // Posted and not run through onGame, which would come back only once the rebuild was over. The
  // test steps the frames itself so that it can act in the middle.
  harness::postJob([] { game::rebuildStoryCharacter(game::kJasonId); });
  game::Entity standIn;
  for (int i = 0; i < 2000 && standIn.zero(); ++i) {
    menufx::frame();
    const game::Entity s = game::storyState().standIn;
    if (!s.zero() && player() == s && custody::characterPed(custody::kJason).a == 0) standIn = s;
  }
  ASSERT_FALSE(standIn.zero()) << "the rebuild waits for the respawn in the stand-in";
  ASSERT_EQ(bodies::camerasAlive(), 1);
  ASSERT_TRUE(bodies::scriptCamsRendering());
  ASSERT_FALSE(stateOf(standIn).visible);
  ASSERT_TRUE(stateOf(standIn).frozen);
  const uint64_t m = harness::mark();
  // The step as the hook's reload runs it: on the game thread in the tick,
  // here in a script of another module.
  static const HMODULE unloader = harness::addPlugin(L"unloader.asi");
  ASSERT_TRUE(harness::inScript(unloader, [] { game::shutdownRebuild(); }));
  EXPECT_EQ(bodies::camerasAlive(), 0);
  EXPECT_FALSE(bodies::scriptCamsRendering());
  EXPECT_EQ(player(), standIn);
  const entities::State now = stateOf(standIn);
  EXPECT_TRUE(now.visible);
  EXPECT_FALSE(now.frozen);
  EXPECT_TRUE(now.collision);
  EXPECT_TRUE(game::storyState().away);
  EXPECT_EQ(game::storyState().originalCharacter, game::kJasonId);
  // A reloaded plugin starts with empty memory, so the away mark and the character's id have to be
  // in the file by the time the step returns.
  util::Ini ini;
  util::readIni(ini, statePath());
  EXPECT_EQ(util::iniGet(ini, "away", ""), "1");
  EXPECT_EQ(util::iniGet(ini, "original_char", ""), "072B3FF4");
  EXPECT_EQ(menufx::countMenuLines(m, "wardrobe rebuild: the menu was unloaded: you're in a stand-in of 0x072B3FF4; "
                                      "Restore Original Character brings them back"),
            1);
  // Here the rebuild's fiber does run on: it finishes as it would have.
  for (int i = 0; i < 2000000 && !harness::jobDone(); ++i) menufx::frame();
  ASSERT_TRUE(harness::jobDone());
}

// The rebuilt character is the one kept hidden, not the player. The player must stay in the made
// ped, while the record has to move to the new handle and the new ped has to be hidden like the
// old one.
TEST(Rebuild, TheKeptPedRebuiltWhileAwayStaysKept) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  const game::Entity made = player();
  onGame([&] { ok = game::rebuildStoryCharacter(game::kJasonId); });
  ASSERT_TRUE(ok);
  const game::Entity fresh = g(custody::characterPed(custody::kJason));
  EXPECT_EQ(player(), made);
  EXPECT_EQ(game::storyState().originalPed, fresh);
  EXPECT_FALSE(stateOf(fresh).visible);
  EXPECT_EQ(bodies::camerasAlive(), 0);
}

TEST(Tick, IdleWhileABodyChangeRunsEvenWhenThePlayerDies) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  entities::with(world::player(), [](entities::State& s) { s.dead = true; });
  game::storyState().busy = 1;
  // Clears the call log after the setup, so the zero below counts the tick's own calls alone.
  // While busy is set the tick mustn't touch the world at all, nor queue a restore for the dead
  // player.
  worldfx::clear();
  tickFor(3.0);
  EXPECT_EQ(worldfx::calls().size(), 0u);
  EXPECT_FALSE(jobs::busy());
  game::storyState().busy = 0;
}

TEST(Tick, TheGamesOwnSwitchBackAndAReloadedSaveAreNoticed) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  // The kept ped is gone from the world, as after loading a save. The tick has to drop the dead
  // handle but stay away, because the character can still be reached through the game's own
  // record.
  world::change("reload-save", 1);
  uint64_t m = harness::mark();
  tickFor(1.2);
  EXPECT_EQ(menufx::countMenuLines(m, "is gone (a reloaded save, a respawn); the game's record of 0x072B3FF4 is used "
                                      "from now on"),
            1);
  EXPECT_TRUE(game::storyState().originalPed.zero());
  EXPECT_TRUE(game::storyState().away);
  // The game switches the player to Jason's ped by itself.
  world::setPlayer(custody::characterPed(custody::kJason));
  m = harness::mark();
  tickFor(1.2);
  EXPECT_EQ(menufx::countMenuLines(m, "restore state: you're story character 0x072B3FF4 again"), 1);
  EXPECT_FALSE(game::storyState().away);
}

TEST(Tick, TheOtherBodyDyingBringsTheCharacterBackOnce) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  const uint64_t m = harness::mark();
  entities::with(world::player(), [](entities::State& s) { s.dead = true; });
  double queuedAt = 0;
  const double diedAt = util::now();
  // Runs for 6 seconds, well past the expected moment, so that a second restore queued for the
  // same death would have time to show up.
  onGame([&] {
    const double end = util::now() + 6.0;
    while (util::now() < end) {
      game::transformTick(util::now());
      // Keeps the first moment only. Zero means not queued yet, so later passes leave the time
      // alone.
      if (!queuedAt && jobs::busy()) queuedAt = util::now();
      hookapi::scriptWait(0);
    }
  });
  ASSERT_TRUE(jobs::busy());
  // The tick only queues the restore, and the test has to run the job itself. If nothing is
  // waiting after this one, it was queued once.
  onGame([] { jobs::runNext(); });
  EXPECT_FALSE(jobs::busy());  // queued once
  EXPECT_GE(queuedAt - diedAt, 2.5);
  EXPECT_LT(queuedAt - diedAt, 3.5);
  EXPECT_EQ(player(), storyPed());
  EXPECT_EQ(menufx::countMenuLines(m, "Your ped died: back to your story character"), 1);
}

TEST(Tick, AnUnsettledRebuildsSpotIsKeptUntilACar) {
  Reset reset;
  game::StoryState& s = game::storyState();
  float p[4];
  entities::position(world::storyPed(), p);
  // The record an unsettled rebuild leaves behind, filled in by hand: whom to hold, where, which
  // way they face and until when. The end lies 3 seconds ahead, so both short runs of the tick
  // fall inside it.
  s.spotKeep.ped = storyPed();
  for (int i = 0; i < 4; ++i) s.spotKeep.spot[i] = p[i];
  s.spotKeep.heading = 45;
  s.spotKeep.until = util::now() + 3.0;
  // Pushes the ped 5 m along x, the way the game might after a rebuild. The tick has to put it
  // back and turn it to the recorded 45.
  entities::with(world::storyPed(), [](entities::State& x) { x.pos[0] += 5; });
  const uint64_t m = harness::mark();
  tickFor(0.2);
  float now[4];
  entities::position(world::storyPed(), now);
  EXPECT_LT(dist(now, p), 0.01f);
  EXPECT_FLOAT_EQ(stateOf(storyPed()).heading, 45);
  EXPECT_EQ(menufx::countMenuLines(m, "wardrobe rebuild: the game moved you off your spot again: put back"), 1);
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
  entities::with(car, [](entities::State& x) { x.seats[0] = world::storyPed(); });
  tickFor(0.1);
  // Getting into a car ends the hold before its time is up. Otherwise the tick would go on pulling
  // the ped back to the spot while it sat in the car.
  EXPECT_TRUE(s.spotKeep.ped.zero());
}

TEST(Restore, ACharacterInABecameModelIsRebuiltAndTheModelNoted) {
  Reset reset;
  // Jason's own ped wears the NPC model. Because that model is on the list of models the player
  // became, the restore can tell that the body isn't his and rebuilds him instead of just
  // switching to him.
  entities::with(world::storyPed(), [](entities::State& s) { s.model = kNpcModel; });
  game::noteBecameModel(kNpcModel);
  ASSERT_TRUE(util::writeFileNow(statePath(), "away=1\noriginal_char=072B3FF4\nbecame_models=0000000000001111\n"));
  const uint64_t m = harness::mark();
  bool ok = false;
  onGame([&] { ok = game::restoreStoryCharacter(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(stateOf(player()).model, game::kJasonModel);
  EXPECT_EQ(player(), g(custody::characterPed(custody::kJason)));
  // The model has to stay on the list after the rebuild, so that it's still known as not the
  // character's own the next time.
  EXPECT_EQ(game::storyState().becameModels.back(), kNpcModel);
  EXPECT_EQ(menufx::countMenuLines(m, "restore: 0x072B3FF4 is in a body that isn't theirs (0x0000000000001111): "
                                      "rebuilding them from their record"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "restore: rebuilt 0x072B3FF4: body 0xFBF1DAE41545B75D"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "again (rebuilt in place)"), 1);
  EXPECT_FALSE(game::storyState().away);
  // Prints the log since the mark when a check above has failed, as the counts alone don't say
  // which line came out differently.
  if (HasFailure())
    for (const std::string& l : harness::linesSince(m)) printf("%s\n", l.c_str());
}

TEST(Rebuild, APlayerInACarIsPutBackIntoTheSameSeat) {
  Reset reset;
  float p[4];
  entities::position(world::storyPed(), p);
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, p, 0, 0);
  entities::with(car, [](entities::State& s) { s.seats[2] = world::storyPed(); });  // seat 1
  // The respawn lands 40 m from the car, so the new ped can only be in the seat if the rebuild put
  // it there.
  ASSERT_EQ(custody::configure("spawn-away", "40"), 1);
  bool ok = false;
  onGame([&] { ok = game::rebuildStoryCharacter(game::kJasonId); });
  ASSERT_TRUE(ok);
  const game::Entity fresh = g(custody::characterPed(custody::kJason));
  EXPECT_EQ(player(), fresh);
  EXPECT_EQ(g(stateOf(g(car)).seats[2]), fresh);
  EXPECT_EQ(bodies::camerasAlive(), 0);
}

TEST(LeadSwap, SwitchingBackWhenAlreadyThereClearsTheRecord) {
  Reset reset;
  int back = 9;
  onGame([&] {
    // Loaded first, because it fills the same record that the next line changes.
    game::loadStoryState();
    game::storyState().swappedFrom = 1;  // the player is Jason
    back = game::switchBackLeadSwap();
  });
  EXPECT_EQ(back, 0);
  EXPECT_EQ(game::swappedFrom(), -1);
  // The player is already the character swapped away from, so the record is just cleared and no
  // switch is asked for.
  EXPECT_EQ(bodies::switchesAsked(), 0);
}

TEST(HandOver, KeepingTheCurrentBody) {
  Reset reset;
  // A ped whose record is not found from it, but that is Jason's persistent ped.
  ASSERT_EQ(custody::configure("perschar-no-reverse", "1"), 1);
  bool kept = false;
  onGame([&] {
    game::loadStoryState();
    kept = game::keepCurrentBody(storyPed());
  });
  EXPECT_TRUE(kept);
  EXPECT_EQ(game::storyState().originalCharacter, game::kJasonId);
  EXPECT_TRUE(game::storyState().away);
  // With a story ped kept, another keep changes nothing.
  const game::Entity other = worldPed(3, 3);
  onGame([&] { kept = game::keepCurrentBody(other); });
  EXPECT_FALSE(kept);
  EXPECT_EQ(game::storyState().originalPed, storyPed());
}

TEST(HandOver, LeavingABody) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });  // Jason kept hidden
  ASSERT_TRUE(ok);
  const game::Entity borrowed = worldPed(3, 0);
  const game::Entity made = worldPed(4, 0);
  const game::Entity lucia = g(custody::bringIn(custody::kLucia));
  game::Entity extra;
  float p[4];
  entities::position(world::storyPed(), p);
  onGame([&] { game::createPed(kNpcModel, game::makeVector3(p[0] + 6, p[1], p[2]), 0, &extra); });
  // The second argument says whether the body was borrowed. Two ordinary peds get different
  // answers and Lucia gets false, yet she must not be deleted like the other ped with false.
  onGame([&] {
    game::leaveBody(borrowed, true);
    game::leaveBody(made, false);
    game::leaveBody(lucia, false);
  });
  EXPECT_TRUE(entities::exists(w(borrowed)));  // given back, never deleted
  EXPECT_FALSE(entities::exists(w(made)));     // an ordinary ped: deleted
  EXPECT_TRUE(entities::exists(w(lucia)));     // another story character while Jason is kept: left standing
  EXPECT_TRUE(stateOf(lucia).visible);
  EXPECT_EQ(game::storyState().originalPed, storyPed());
  // A borrowed NPC of the world is released to the game; one the menu made is not.
  worldfx::clear();
  onGame([&] { game::giveBackNpc(extra); });
  // The log isn't cleared between the two calls, so the count goes from 0 for the menu's ped to 1
  // for the world's.
  EXPECT_EQ(worldfx::count(0xE9D4698BB68E2D07ull), 0);
  onGame([&] { game::giveBackNpc(borrowed); });
  EXPECT_EQ(worldfx::count(0xE9D4698BB68E2D07ull), 1);
}

TEST(HandOver, LuciasPedLeftBesideTheRestoredCharacterIsNormalAgain) {
  Reset reset;
  const game::Entity lucia = g(custody::bringIn(custody::kLucia));
  // Hides her first, so that the checks below have something to undo: leaving her beside Jason has
  // to bring back sight, movement, collision and harm together.
  onGame([&] { game::stashPed(lucia, true); });
  ASSERT_FALSE(stateOf(lucia).visible);
  onGame([&] { game::leaveBodyBeside(lucia, false, storyPed()); });
  const entities::State s = stateOf(lucia);
  EXPECT_TRUE(s.visible);
  EXPECT_FALSE(s.frozen);
  EXPECT_TRUE(s.collision);
  EXPECT_FALSE(s.invincible);
  float a[4], b[4];
  entities::position(w(lucia), a);
  entities::position(world::storyPed(), b);
  EXPECT_NEAR(dist(a, b), 1.5f, 0.01f);
}

TEST(HandOver, ADownCharacterIsRevivedBeforeItsPedIsLookedFor) {
  Reset reset;
  const game::Entity lucia = g(custody::bringIn(custody::kLucia));
  // Set after she's brought in, so that her ped is in the world but down. The same ped has to come
  // back, not a new one.
  custody::setDead(custody::kLucia, true);
  const uint64_t m = harness::mark();
  game::Entity got;
  double took = 0;
  onGame([&] {
    const double start = util::now();
    got = game::bringCharacterIntoWorld(game::kLuciaId);
    took = util::now() - start;
  });
  EXPECT_EQ(got, lucia);
  // A little under 200 ms, as the wait and the measurement run on different clocks and may
  // disagree slightly.
  EXPECT_GE(took, 0.19);  // the 200 ms wait, on a clock of its own
  EXPECT_EQ(menufx::countMenuLines(m, "restore: 0xD058819F is down: reviving"), 1);
  // The revive came before the first look for the ped.
  const std::vector<uint64_t> ids = worldfx::order();
  const auto revive = std::find(ids.begin(), ids.end(), 0x687EADEAB6573D32ull);
  ASSERT_NE(revive, ids.end());
  EXPECT_EQ(std::find(revive, ids.end(), 0x9351E011CE38F58Eull) != ids.end(), true);
  // Searches only the calls before the revive. Getting the end of that range back means that no
  // look for the ped was among them, while the check above shows that there was one afterwards.
  EXPECT_EQ(std::find(ids.begin(), revive, 0x9351E011CE38F58Eull), revive);
}

TEST(Tick, ANewBodyIsKeptVisibleWhileItSettles) {
  Reset reset;
  bool ok = false;
  onGame([&] { ok = game::becomeModel(kNpcModel); });
  ASSERT_TRUE(ok);
  entities::setVisible(world::player(), false);  // the game hid it
  tickFor(0.1);
  EXPECT_TRUE(stateOf(player()).visible);
  // Moves the end of the settling time into the past so the test needn't wait for it. From then on
  // the tick must leave a hidden body hidden, or it would fight the game whenever the game hides
  // the player.
  game::storyState().settleUntil = util::now() - 1.0;  // settled: left as the game has it
  entities::setVisible(world::player(), false);
  tickFor(0.1);
  EXPECT_FALSE(stateOf(player()).visible);
}

TEST(Tick, BackOnTheCharacterALeadSwapAwayFromThemIsDropped) {
  Reset reset;
  onGame([] {
    game::loadStoryState();
    game::storyState().swappedFrom = 1;  // swapped away from Jason; the player is Jason
  });
  const uint64_t m = harness::mark();
  tickFor(0.1);
  EXPECT_EQ(game::swappedFrom(), -1);
  EXPECT_EQ(menufx::countMenuLines(m, "lead swap: you're Jason again: nothing to switch back"), 1);
  // Jason's own model is learned on the way (the built-in key counts as learned too).
  EXPECT_EQ(menufx::countMenuLines(m, "story model: 0x072B3FF4 is 0xFBF1DAE41545B75D"), 1);
}
