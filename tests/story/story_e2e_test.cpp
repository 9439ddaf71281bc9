// Spawns, weapons and map markers through the hook, in the stand-in game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
std::string dumpLine(const std::vector<std::string>& dump, const std::string& start) {
  int i = find(dump, start);
  return i < 0 ? "" : dump[i];
}
}  // namespace

TEST(Story, SpawnsAheadOfThePlayerAndGivesAWeapon) {
  e2e::Game g = e2e::makeGame("spawn", {"spawner"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 500 --fps 200", 60000, L"STORY_PLUGIN_MODE=spawn");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "spawner: ped 1 "), 0);
  EXPECT_GE(find(log, "spawner: vehicle 1 "), 0);
  EXPECT_GE(find(log, "spawner: object 1 "), 0);
  EXPECT_GE(find(log, "spawner: weapon 1 "), 0);
  EXPECT_EQ(count(log, "giveWeapon: gave 0x1B06D571"), 1);
  EXPECT_EQ(count(log, "the game's TLS slot is "), 1);
  // The player stands at 100 -200 30; the ped keeps its w, the vehicle's is not passed.
  EXPECT_NE(find(dump, "ped model 0x1111 at 100.00 -197.00 30.00 w 7.00 heading 90.00 visible 1"), -1)
      << e2e::joined(dump);
  EXPECT_NE(find(dump, "vehicle model 0x2222 at 100.00 -194.00 30.00 w 0.00 heading 45.00"), -1);
  EXPECT_NE(find(dump, "object model 0x3333 at 100.00 -191.00 30.00 w 5.00"), -1);
  const std::string ped = dumpLine(dump, "entity ");
  ASSERT_FALSE(ped.empty());
  EXPECT_NE(find(dump, "weapon " + ped.substr(7, 33) + " 0x1B06D571"), -1);
  EXPECT_NE(find(dump, "story pins 0 pin-calls 4 unpin-calls 4"), -1);
  // Refused where no script runs, and for the bad arguments.
  EXPECT_GE(find(log, "spawner: outside a script 0"), 0);
  EXPECT_EQ(count(log, "spawnPed: refused: it waits for the game, so only a script can call it"), 1);
  EXPECT_GE(find(log, "spawner: null out 0, null position 0, no weapon 0"), 0);
  EXPECT_EQ(count(log, "spawnObject: refused: no position given"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Story, RefusedAndNeverFinishingTasks) {
  e2e::Game g = e2e::makeGame("tasks", {"spawner"});
  // The never-finishing vehicle is given up on after 300 frames and 12 s both:
  // about 3600 frames at 300 fps, in which the stand-in's handle table (1024,
  // one taken at each move of a pinned task) must last.
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 4200 --fps 300 --story task-refuse object --story task-never vehicle "
                        L"--story gc-every 6",
                        60000, L"STORY_PLUGIN_MODE=spawn");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  // Handles that move every sixth frame are read again: the ped and the weapon still come.
  EXPECT_GE(find(log, "spawner: ped 1 "), 0);
  EXPECT_GE(find(log, "spawner: weapon 1 in 3 frames"), 0);
  // Looks a frame apart for 12 s (the game may run a frame without the hook's tick now and then).
  const int gaveUp = find(log, "spawnVehicle: not done after ");
  ASSERT_GE(gaveUp, 0) << e2e::joined(log);
  EXPECT_EQ(count(log, "spawnVehicle: not done after "), 1);
  const int looks = std::stoi(log[gaveUp].substr(log[gaveUp].find(" after ") + 7));
  const int vehicle = find(log, "spawner: vehicle 0 0:0 in ");
  ASSERT_GE(vehicle, 0);
  const int frames = std::stoi(log[vehicle].substr(log[vehicle].find(" in ") + 4));
  EXPECT_GE(looks, 300);
  EXPECT_GE(frames, looks);
  EXPECT_LT(frames, looks + looks / 10 + 10);
  EXPECT_EQ(count(log, "spawnObject: the game refused it (error object at +0x20)"), 1);
  EXPECT_GE(find(log, "spawner: object 0 0:0 in 3 frames"), 0);
  // The timed-out task stays pinned; every other pin is released.
  EXPECT_NE(find(dump, "story pins 1 pin-calls 4 unpin-calls 3"), -1) << e2e::joined(dump);
  EXPECT_EQ(find(dump, " vehicle model "), -1);
  EXPECT_EQ(find(dump, " object model "), -1);
  EXPECT_NE(find(dump, "story task 1 vehicle never"), -1);
  EXPECT_NE(find(dump, "story task 2 object refused"), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Story, AReloadWhileASpawnWaitsReleasesItsPin) {
  e2e::Game g = e2e::makeGame("reload-waiting", {"spawner"});
  // The game moves the pinned task every other frame, rewriting its record, until the run ends.
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 400 --fps 200 --story task-never vehicle --story gc-every 2", 60000,
                        L"STORY_PLUGIN_MODE=reload-waiting");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_EQ(r.exitCode, 0u);
  const int asked = find(log, "spawner: asking for a reload while a spawn waits, previous 0");
  ASSERT_GE(asked, 0) << e2e::joined(log);
  EXPECT_LT(find(log, "spawner: waiting for a vehicle"), asked);
  EXPECT_GT(find(log, "plugin spawner.asi loaded", asked), asked);
  EXPECT_EQ(find(log, "spawner: the wait returned"), -1);
  EXPECT_NE(find(dump, "exit ok"), -1) << e2e::joined(dump);
  EXPECT_NE(find(dump, "story pins 0 pin-calls 1 unpin-calls 1"), -1) << e2e::joined(dump);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Story, MarkerFollowsItsEntity) {
  e2e::Game g = e2e::makeGame("follow", {"spawner"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 500 --fps 200 --story drift 0.5", 60000,
                        L"STORY_PLUGIN_MODE=follow");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "spawner: vehicle 1 markers 1 2 named 1"), 0);
  // The vehicle drove on to the end of the run; its marker is where it is, the fixed one stayed.
  const std::string car = dumpLine(dump, "entity ");
  ASSERT_NE(car.find(" vehicle "), std::string::npos) << e2e::joined(dump);
  const size_t at = car.find(" at ") + 4;
  const std::string where = car.substr(at, car.find(" w ") - at);
  EXPECT_NE(where, "100.00 -194.00 30.00");
  const std::string follow = dumpLine(dump, "blip 1 ");
  EXPECT_EQ(follow.rfind("blip 1 style 0x85C4987B at ", 0), 0u) << follow;
  EXPECT_NE(follow.find(" name 0x00000000 moves "), std::string::npos) << follow;
  // The markers are refreshed by the tick, and the stand-in's frames can now and
  // then pass without one: the marker is where the vehicle was a few frames ago
  // at the most (it drifts 0.5 a frame).
  float cx = 0, cy = 0, cz = 0, bx = 0, by = 0, bz = 0;
  ASSERT_EQ(sscanf(where.c_str(), "%f %f %f", &cx, &cy, &cz), 3) << car;
  ASSERT_EQ(sscanf(follow.c_str() + follow.find(" at ") + 4, "%f %f %f", &bx, &by, &bz), 3) << follow;
  EXPECT_LE(std::hypot(cx - bx, cy - by, cz - bz), 1.5f) << follow << " / " << car;
  EXPECT_GT(std::hypot(bx - 100.0f, by + 194.0f), 10.0f) << follow;  // it followed, far from where it began
  EXPECT_NE(find(dump, "blip 2 style 0x00001234 at 100.00 -200.00 30.00 name 0x0000BEEF moves 0"), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Story, MarkersGoAtAPluginReload) {
  e2e::Game g = e2e::makeGame("markers", {"spawner"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 500 --fps 200 --story blip-keep 1234", 60000,
                        L"STORY_PLUGIN_MODE=markers");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  const int asked = find(log, "spawner: asking for a reload, previous 0");
  EXPECT_GE(asked, 0);
  // The game keeps the marker of style 0x1234; the hook forgets it all the same.
  EXPECT_GT(find(log, "map markers: the game kept 1 of 2 on the reload", asked), asked);
  EXPECT_EQ(count(log, "plugin spawner.asi loaded"), 2);
  EXPECT_NE(find(dump, "blips made 2 removed 1 kept 1"), -1) << e2e::joined(dump);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
