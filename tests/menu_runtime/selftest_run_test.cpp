// The self test's run against the stand-in's world (a crowd around the
// player, peds that drift unless frozen), with one native dropped each time:
// a line per test, the check that needs the dropped call a FAIL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/create.h"
#include "core/made.h"
#include "harness.h"
#include "story_fixture.h"
#include "menu_fixture.h"
#include "services/featurecalls.h"
#include "services/selftest.h"
#include "testgame/entities.h"
#include "testgame/tasks.h"
#include "testgame/world.h"
#include "testgame/world_population.h"
#include "world_natives.h"
#include "world_settings.h"

namespace {
constexpr uint64_t kGiveWeaponCollection = 0x338DA2FB7665FB50ull;

std::vector<settings::PedModel> standInPeds() {
  return {{0x6B13B6B43F959856ull, "Story", true}, {0x2000, "Ambient Male", false}, {0x1111, "Ambient Male", true}};
}

// The stand-in's population line after a run.
std::string populationLine() {
  FILE* f = tmpfile();
  if (!f) return "";
  worldpop::dump(f);
  rewind(f);
  char line[512] = {};
  if (!fgets(line, sizeof line, f)) line[0] = 0;
  fclose(f);
  return line;
}

struct Run {
  uint64_t dropped;
  bool ignoreFreeze;  // every ped thawed at each frame's end, as a game that ignores the call
  std::vector<const char*> lines;
  std::function<void()> eachFrame = nullptr;  // at each frame's end instead
  std::function<void()> after = nullptr;      // right after the run, before the world is cleared
};

void thawAll() {
  for (const world::Entity& e : entities::all()) entities::with(e, [](entities::State& s) { s.frozen = false; });
}

void runWithout(const Run& r) {
  menufx::setUp();
  worldfx::bind();
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  entities::resetAll();
  worldpop::reset();
  worldpop::addCrowd(12);
  entities::setPedDrift(1.0f);  // a metre a second
  settings::resetFeatureCalls();
  settings::featureCalls().pedModels = standInPeds;
  worldfx::drop(r.dropped);
  if (r.ignoreFreeze) fixture::onFrame = thawAll;
  if (r.eachFrame) fixture::onFrame = r.eachFrame;
  const uint64_t m = harness::mark();
  const int steps = menufx::onGame(selftest::run, 1000000);
  fixture::onFrame = nullptr;
  if (r.after) r.after();
  worldfx::restore(r.dropped);
  ASSERT_GE(steps, 0);
  entities::setPedDrift(0);
  settings::resetFeatureCalls();
  game::clearMenuSpawned();
  const std::string population = populationLine();
  entities::resetAll();
  worldpop::reset();

  EXPECT_EQ(menufx::countMenuLines(m, "selftest: start (v0.13.1-alpha)"), 1);
  for (const char* line : r.lines) EXPECT_EQ(menufx::countMenuLines(m, line), 1) << line;
  // B was told to flee and A to put its hands up.
  EXPECT_NE(population.find(" fleeing 1 hands-up 1 crowd 12"), std::string::npos) << population;
  const int lines = menufx::countMenuLines(m, "selftest: PASS  ") + menufx::countMenuLines(m, "selftest: FAIL  ");
  EXPECT_EQ(lines, selftest::passed() + selftest::failed());
  EXPECT_EQ(menufx::countMenuLines(m, "selftest: done, " + std::to_string(selftest::passed()) + " passed, " +
                                          std::to_string(selftest::failed()) + " failed"),
            1);
  if (::testing::Test::HasFailure())
    for (const std::string& l : harness::linesSince(m))
      if (l.find("selftest: ") != std::string::npos) printf("%s\n", l.c_str());
}

TEST(SelfTestRun, EveryTestLogsALineAndAMissingCallFails) {
  runWithout({kGiveWeaponCollection, false,
              {"selftest: PASS  create vehicle (banshee)",
               "selftest: PASS  vehicle has the requested model",
               "selftest: PASS  vehicle is a vehicle",
               "selftest: PASS  an accepted ped model is known  -- 0x0000000000001111 ",
               "selftest: PASS  create ped A",
               "selftest: PASS  create ped B",
               "selftest: PASS  nearby scan finds the test peds  -- ",
               "selftest: PASS  freeze holds the ped in place",
               "selftest: FAIL  weapon set call accepted  -- not in this game build",
               "selftest: PASS  TASK_COMBAT_PED: A fights B",
               "selftest: PASS  TASK_FLEE_PED: B flees",
               "selftest: PASS  TASK_HANDS_UP accepted",
               "selftest: PASS  nearby scan reads the game's array (more than ring sampling's 9)",
               "selftest: PASS  delete ped A",
               "selftest: PASS  delete ped B"}});
}

// A game that ignores the freeze lets the drifting ped walk off.
TEST(SelfTestRun, AnIgnoredFreezeFails) {
  runWithout({kGiveWeaponCollection, true,
              {"selftest: FAIL  freeze holds the ped in place",
               "selftest: PASS  create ped A",
               "selftest: PASS  TASK_FLEE_PED: B flees"}});
}

bool same(const world::Entity& x, const world::Entity& y) { return x.a == y.a && x.b == y.b; }

// The helpers the run lists while its car and peds are in the game (a
// reload's chain deletes them): the most at once, whether the car and the
// player's ped were among them.
struct Helpers {
  int most = 0;
  bool car = false, player = false;
  void look() {
    const std::vector<game::Entity> listed = made::entriesForTests(made::kHelper);
    most = std::max(most, (int)listed.size());
    for (const game::Entity& e : listed) {
      int kind = -1;
      entities::with({e.a, e.b}, [&](entities::State& s) { kind = s.kind; });
      car = car || kind == entities::kVehicle;
      player = player || same({e.a, e.b}, world::player());
    }
  }
};

// The game refuses the switch back: ped A stays the player's ped, and the
// test never deletes the ped the player is in, nor lists it for the chain to
// delete. While the car and the peds are in the game they are the chain's
// helpers, and each leaves the list when the run deletes it.
TEST(SelfTestRun, ThePlayersCurrentPedIsNeverDeleted) {
  const world::Entity own = world::storyPed();
  bool refused = false;
  bool aStood = false;
  made::resetForTests();
  Helpers helpers;
  bool listedAfter = true;
  runWithout({kGiveWeaponCollection, false,
              {"selftest: PASS  CHANGE_PLAYER_PED candidate: you control ped A",
               "selftest: FAIL  switched back to your character",
               "selftest: FAIL  delete ped A  -- ped A is your current ped: left in place",
               "selftest: PASS  delete ped B"},
              [&] {
                helpers.look();
                if (!refused && !same(world::player(), own)) {
                  refused = true;
                  worldfx::setting("switch-mode", "never");
                }
              },
              [&] {
                listedAfter = !made::entriesForTests(made::kHelper).empty();
                aStood = !same(world::player(), own) && entities::exists(world::player());
                worldfx::setting("switch-mode", "any");
                world::setPlayer(own);
              }});
  EXPECT_TRUE(refused) << "the switch to A landed";
  EXPECT_TRUE(aStood) << "ped A, the player's ped, is still there";
  EXPECT_TRUE(helpers.car) << "the test car";
  EXPECT_GE(helpers.most, 2) << "peds A and B";
  EXPECT_FALSE(helpers.player) << "the player's ped was listed for the chain to delete";
  EXPECT_FALSE(listedAfter) << "a deleted ped or car is still listed";
  made::resetForTests();
}
}  // namespace
