// The spawn queue and job: Despawn Previous, Spawn Limit, the full queue,
// taking over the speed, the one the player stayed in, the sink watch, and
// the road-vehicle test and info text.
#include <cmath>
#include <functional>

#include "core/clock.h"
#include "core/hookapi.h"
#include "menu_fixture.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/create.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/models.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "vehicles_fixture.h"

using namespace vehfx;


namespace {
constexpr uint64_t kCar = 0x2222;

struct VehiclesSpawn : Fixture {};

// onGame has to finish before this returns, since the lambda writes to a local. The entity is zero
// when the player is in no vehicle.
game::Entity playerVehicle() {
  game::Entity v;
  onGame([&] { v = game::playerVehicle(); });
  return v;
}

TEST_F(VehiclesSpawn, DespawnPreviousKeepsOnlyTheLastRequest) {
  int called[3] = {};
  for (int i = 0; i < 3; ++i)
    vehicles::queueSpawn(kCar, "Car " + std::to_string(i), "", [&called, i](const game::Entity&) { ++called[i]; });
  // With Despawn Previous on, a new request replaces the one still waiting, since its car would be
  // removed at once anyway. The callbacks of the first two are dropped with them.
  EXPECT_EQ(vehicles::waitingSpawns(), 1u);
  runJobs();
  EXPECT_EQ(called[0], 0);
  EXPECT_EQ(called[1], 0);
  EXPECT_EQ(called[2], 1);
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  EXPECT_EQ(playerVehicle(), vehicles::spawned()[0]);
  EXPECT_EQ(vehicles::lastSpawnedName(), "Car 2");
  EXPECT_TRUE(hasNotice("Spawned Car 2"));
  EXPECT_FALSE(vehicles::spawnJobQueued());
  // Another: the first goes, the player sits in the new one.
  const game::Entity first = vehicles::spawned()[0];
  vehicles::queueSpawn(kCar, "Car 3", "", nullptr);
  runJobs();
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  // The handle has to be a new one: the old car is gone, not moved and reused.
  EXPECT_NE(vehicles::spawned()[0], first);
  EXPECT_FALSE(exists(first));
  EXPECT_EQ(playerVehicle(), vehicles::spawned()[0]);
  EXPECT_EQ(logLines("1 earlier removed, you're in it"), 1);
}

TEST_F(VehiclesSpawn, SpawnLimitRemovesTheOldestThePlayerIsNotIn) {
  // Has to be off for the limit to matter, as otherwise one car at most would remain.
  vehicles::spawner().despawnPrevious = false;
  vehicles::spawner().spawnInside = false;
  vehicles::spawner().spawnLimit = 2;
  std::vector<game::Entity> made;
  for (int i = 0; i < 3; ++i) {
    vehicles::queueSpawn(kCar, "Car", "", [&made](const game::Entity& e) { made.push_back(e); });
    runJobs();
    // From here the oldest car is the player's. When the third car goes over the limit of 2, the
    // second has to go in its place.
    if (i == 0) seat(me(), made[0]);  // the player gets into the oldest
  }
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(exists(made[0]));  // the player's stays
  EXPECT_FALSE(exists(made[1]));
  EXPECT_TRUE(exists(made[2]));
  ASSERT_EQ(vehicles::spawned().size(), 2u);
  EXPECT_EQ(vehicles::spawned()[0], made[0]);
  EXPECT_EQ(vehicles::spawned()[1], made[2]);
  // One line for each of the three spawns, with Spawn Inside off.
  EXPECT_EQ(logLines("you stay where you are"), 3);
  // A car that is spared mustn't be left frozen.
  EXPECT_FALSE(where(made[0]).frozen);
}

TEST_F(VehiclesSpawn, NinthWaitingRequestIsRefused) {
  // With Despawn Previous on the requests would replace each other and the queue would never fill.
  vehicles::spawner().despawnPrevious = false;
  bool ninth = false;
  for (int i = 0; i < 8; ++i) vehicles::queueSpawn(kCar, "Car", "", nullptr);
  vehicles::queueSpawn(kCar, "Car", "", [&ninth](const game::Entity&) { ninth = true; });
  // Eight can wait. The ninth is refused when it is queued, with a notice, and its callback isn't
  // kept for later.
  EXPECT_EQ(vehicles::waitingSpawns(), 8u);
  EXPECT_TRUE(hasNotice("Still spawning: wait for the vehicles already on their way"));
  runJobs();
  EXPECT_FALSE(ninth);
  EXPECT_EQ(vehicles::spawned().size(), 8u);
  EXPECT_EQ(vehicles::waitingSpawns(), 0u);
}

TEST_F(VehiclesSpawn, FromASpawnedCarTheNewOneTakesTheSpeed) {
  vehicles::queueSpawn(kCar, "Old", "", nullptr);
  runJobs();
  const game::Entity old = playerVehicle();
  ASSERT_FALSE(old.zero());
  set("vehicle-speed", "10");
  worldvehicles::Vehicle settled = worldvehicles::state({old.a, old.b});
  // Together with the rest height set below, this makes the old car one standing on the ground
  // with no fall left in it. What is left to hand over is the speed along the ground.
  settled.vel[2] = 0;  // on the ground
  worldvehicles::setState({old.a, old.b}, settled);
  const Pos at = where(old);
  place(old, at.x, at.y, worldvehicles::restZ(kCar, at.x, at.y));
  vehicles::queueSpawn(kCar, "New", "", nullptr);
  runJobs();
  const game::Entity now = playerVehicle();
  ASSERT_NE(now, old);
  EXPECT_FALSE(exists(old));
  const worldvehicles::Vehicle s = worldvehicles::state({now.a, now.b});
  // Read after the old car is gone, and just to explain a failure.
  const worldvehicles::Vehicle o = worldvehicles::state({old.a, old.b});
  // Speed over the ground alone, so the test doesn't depend on the direction or on any small drop
  // at the spawn.
  EXPECT_NEAR(std::hypot(s.vel[0], s.vel[1]), 10.0f, 0.01f)
      << s.vel[0] << " " << s.vel[1] << " " << s.vel[2] << " old " << o.vel[0] << " " << o.vel[1] << " " << o.vel[2];
  const std::string line = logLine("spawn \"New\": made at");
  EXPECT_NE(line.find("1 earlier removed, you're in it"), std::string::npos) << line;
}

TEST_F(VehiclesSpawn, StayingInTheOldOneKeepsItUnfrozen) {
  vehicles::queueSpawn(kCar, "Old", "", nullptr);
  runJobs();
  const game::Entity old = playerVehicle();
  ASSERT_FALSE(old.zero());
  set("vehicle-seat-refuse", "1");  // the player doesn't get in
  vehicles::queueSpawn(kCar, "New", "", nullptr);
  runJobs();
  EXPECT_TRUE(exists(old));
  EXPECT_FALSE(where(old).frozen);
  EXPECT_EQ(playerVehicle(), old);
  // Both cars stay on the menu's list, since the old one wasn't removed and the new one was made.
  ASSERT_EQ(vehicles::spawned().size(), 2u);
  const std::string line = logLine("spawn \"New\": made at");
  // A removal depends on the player having really left the car, not on Spawn Inside being on.
  EXPECT_NE(line.find("0 earlier removed (the one you were in stayed: you're still in it), you didn't get in"),
            std::string::npos)
      << line;
}

// A reload deletes the spawn job in one of its waits and the undo chain's step
// runs: the car the player sat in, frozen across those waits, is let go
// (once: the step has nothing more to give back after it, or between jobs).
TEST_F(VehiclesSpawn, AReloadMidSpawnLetsTheCarThePlayerSatInGo) {
  // The wait is picked by whether a new vehicle exists yet: made false reloads before it does,
  // made true after.
  struct Case {
    const char* what;
    bool made;  // the reload comes once the new vehicle exists
  };
  const Case cases[] = {
      {"while the vehicle is being made", false},
      {"while the player is being seated in it (and doesn't get in)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The player's own car, not one from the spawner: letting go has to work for any car the
    // player sat in.
    const game::Entity mine = car();
    if (c.made) set("vehicle-seat-refuse", "1");
    bool reloaded = false;
    Pos left{};
    menufx::besideTheJob([&] {
      // Waits for the moment the case is about. The last test returns while "no vehicle yet"
      // equals made, so made = false goes on while there is none and made = true once there is
      // one.
      if (reloaded || !where(mine).frozen || vehicles::lastSpawned().zero() == c.made) return;
      vehicles::shutdownSpawn();
      // Read straight after the shutdown, so the job itself can't have been the one to unfreeze
      // the car.
      left = where(mine);
      reloaded = true;
    });
    vehicles::queueSpawn(kCar, "New", "", nullptr);
    runJobs();
    // The callback holds references to this case's locals, so it has to go before they do.
    menufx::besideTheJob(nullptr);
    ASSERT_TRUE(reloaded) << testing::PrintToString(logSince());
    EXPECT_FALSE(left.frozen);
    EXPECT_EQ(logLines("spawn: a reload came during a spawn: the vehicle you were in let go"), 1);
    // A second shutdown finds nothing to let go, and the count of log lines stays at 1.
    onGame([] { vehicles::shutdownSpawn(); });
    EXPECT_EQ(logLines("spawn: a reload came"), 1);
    TearDown();
  }
}

// Who rides in a spawned car the menu removes. The stand-in deletes a car's
// riders with it, as the game does, and CLEAR_PED_TASKS_IMMEDIATELY unseats.
enum Rider { kGuard, kStranger, kLucia, kMissionPed };
// Makes the rider and puts them in seat 0, which leaves the player's seat alone for the car swap
// cases. Lucia is the story character already in the world, and the others are newly created peds.
game::Entity seatRider(Rider r, const game::Entity& vehicle) {
  game::Entity who;
  if (r == kLucia) {
    world::change("lucia-in", 1);
    onGame([&] { who = game::characterPed(game::kLuciaId); });
  } else {
    const Pos at = where(vehicle);
    const float p[3] = {at.x, at.y, at.z};
    const world::Entity e = entities::create(entities::kPed, 0x1111, p, 0, 1.0f);
    who = {e.a, e.b};
    // The bodyguard gets the mission mark too, so that mark alone can't decide who is left in
    // peace.
    entities::with(e, [&](entities::State& s) { s.mission = r == kGuard || r == kMissionPed; });
    // This note is the one thing that sets a bodyguard apart from a mission's ped, and it is why
    // the car may go from under the one and not the other.
    if (r == kGuard) onGame([&] { game::noteMenuSpawned(who); });  // a bodyguard: the menu's own
  }
  seat(who, vehicle, 0);
  return who;
}
// Looks through the seats of every entity, so it needs no car and still gives an answer after the
// old one is deleted.
bool seated(const game::Entity& ped) {
  bool in = false;
  for (const world::Entity& v : entities::all())
    entities::with(v, [&](entities::State& s) {
      for (const world::Entity& x : s.seats) in = in || (x.a == ped.a && x.b == ped.b);
    });
  return in;
}

// Despawn Previous (Spawn Inside off: the old car is the player's no more, or
// on: the car swap), Spawn Limit and Delete Last Spawned take everyone out of
// a car before it goes, and leave a car another story character or a
// mission's ped sits in.
TEST_F(VehiclesSpawn, RemovalsEmptyTheSeatsAndSpareStoryAndMissionRiders) {
  // The four ways the menu takes a spawned car away. The same riders go through each, since all
  // four have to follow the same rule.
  enum How { kDespawn, kSwap, kLimit, kDeleteLast };
  struct Case {
    const char* what;
    How how;
    Rider rider;
    bool carGoes;
  } cases[] = {
      {"Despawn Previous, a bodyguard in the old car", kDespawn, kGuard, true},
      {"Despawn Previous, a stranger in the old car", kDespawn, kStranger, true},
      {"Despawn Previous, Lucia in the old car", kDespawn, kLucia, false},
      {"Despawn Previous, a mission's ped in the old car", kDespawn, kMissionPed, false},
      {"the car swap, a bodyguard beside the player", kSwap, kGuard, true},
      {"the car swap, Lucia beside the player", kSwap, kLucia, false},
      {"Spawn Limit, a bodyguard in the oldest", kLimit, kGuard, true},
      {"Spawn Limit, a mission's ped in the oldest", kLimit, kMissionPed, false},
      {"Delete Last Spawned, a bodyguard in it", kDeleteLast, kGuard, true},
      {"Delete Last Spawned, Lucia in it", kDeleteLast, kLucia, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set("vehicle-riders", "1");
    vehicles::spawner().spawnInside = c.how == kSwap;
    // The limit cases need it off, or the second car would already have pushed out the first.
    vehicles::spawner().despawnPrevious = c.how != kLimit;
    vehicles::spawner().spawnLimit = 2;
    vehicles::queueSpawn(kCar, "Old", "", nullptr);
    runJobs();
    ASSERT_EQ(vehicles::spawned().size(), 1u);
    const game::Entity old = vehicles::spawned()[0];
    // The swap is about a car the player is sitting in, so that has to hold before the rider gets
    // in beside them.
    if (c.how == kSwap) {
      ASSERT_EQ(playerVehicle(), old);
    }
    const game::Entity rider = seatRider(c.rider, old);
    if (c.how == kDeleteLast) {
      onGame([&] { vehicles::deleteVehicle(old, "Old"); });
      runJobs();
    } else {
      // The limit is 2: a second car fills it, and "New" as the third is what makes the oldest go.
      if (c.how == kLimit) {
        vehicles::queueSpawn(kCar, "Second", "", nullptr);
        runJobs();
      }
      vehicles::queueSpawn(kCar, "New", "", nullptr);
      runJobs();
    }
    EXPECT_EQ(exists(old), !c.carGoes);
    // A deleted car takes its riders with it, so a rider who is still there was taken out first.
    EXPECT_TRUE(exists(rider)) << "the rider went with the car";
    // Where the car stays the rider stays seated as well. Emptying the seats before deciding would
    // fail here.
    EXPECT_EQ(seated(rider), !c.carGoes);
    // Holds for both outcomes: a car that stays is let go, and one that is gone doesn't read as
    // frozen.
    EXPECT_FALSE(where(old).frozen);
    if (c.how == kDeleteLast) {
      EXPECT_TRUE(hasNotice(c.carGoes ? "Deleted Old" : "Old stays: a story character or a mission's ped is in it"));
    }
    if (c.how == kSwap) {
      // Even when the old car has to stay for Lucia's sake, the player still moves to the new one.
      EXPECT_NE(playerVehicle(), old);
      const std::string line = logLine("spawn \"New\": made at");
      EXPECT_EQ(line.find("(the one you were in stayed: someone the menu leaves alone is in it)") != std::string::npos,
                !c.carGoes)
          << line;
    }
    TearDown();
  }
}

// High over the field (in a helicopter's seat or falling), Spawn Inside on:
// no car is made in the air and the player stays where they are.
TEST_F(VehiclesSpawn, NothingIsMadeInTheAir) {
  // 31 m for the ped's origin is 30 m for the feet, far outside the 2.5 m within which a surface
  // counts.
  const float high = plane(100, -200) + 31.0f;
  place(me(), 100, -200, high, 90);
  vehicles::queueSpawn(kCar, "Car", "", nullptr);
  runJobs();
  EXPECT_TRUE(vehicles::spawned().empty());
  EXPECT_TRUE(playerVehicle().zero());
  // With no car there is no seat to go to, so the player mustn't have been moved.
  EXPECT_NEAR(where(me()).z, high, 0.01f);
  EXPECT_TRUE(hasNotice("No clear spot near you for Car: move somewhere more open"))
      << (notices().empty() ? std::string("no notice") : notices().back()) << " / " << logLine("spawn \"Car\": made");
}

// A spawn refused for want of ground (high over the field, swimming, a roof
// whose spots are taken) removes nothing: Despawn Previous and Spawn Limit
// wait until the new vehicle has its spot. With a spot, the new one still
// takes the old one's place.
TEST_F(VehiclesSpawn, ARefusedSpawnRemovesNothing) {
  // Each case sets up cars that a successful spawn would remove, then moves the player to where a
  // spawn is refused.
  struct Case {
    const char* what;
    bool despawn, inside;
    int where;  // 0 high over the field, 1 the open sea, 2 a roof whose spots are taken
  } cases[] = {
      {"Despawn Previous, high over the field", true, false, 0},
      {"Despawn Previous, Spawn Inside, out of it and swimming", true, true, 1},
      {"Despawn Previous, on a full roof", true, false, 2},
      {"Spawn Limit 2, high over the field", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    vehicles::spawner().despawnPrevious = c.despawn;
    vehicles::spawner().spawnInside = c.inside;
    vehicles::spawner().spawnLimit = 2;
    std::vector<game::Entity> old;
    // One old car is enough for Despawn Previous. Two bring the limit of 2 to the point where a
    // third would push one out.
    for (int i = 0; i < (c.despawn ? 1 : 2); ++i) {
      vehicles::queueSpawn(kCar, "Old", "", [&old](const game::Entity& e) { old.push_back(e); });
      runJobs();
    }
    ASSERT_EQ(old.size(), c.despawn ? 1u : 2u) << testing::PrintToString(notices());
    if (c.inside) {
      ASSERT_EQ(playerVehicle(), old[0]);
      // Empties the seats directly in the entity's state: the player is out of the car, but it is
      // still the last one spawned and so the one due to be removed.
      entities::with({old[0].a, old[0].b}, [](entities::State& st) {
        for (world::Entity& x : st.seats) x = {0, 0};
      });
    }
    if (c.where == 0) place(me(), 100, -200, plane(100, -200) + 31.0f, 90);
    if (c.where == 1) place(me(), 7000, 0, 1.0f, 90);
    if (c.where == 2) {
      for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
          const float x = 500 + 6.0f * i, y = -200 + 6.0f * j;
          // Leaves the player's own place free and fills x 500 to 518, y -212 to -188, which takes
          // up the spots on the roof.
          if ((i || j) && x >= 497 && x <= 530 && y >= -215 && y <= -185)
            makeVehicle(worldvehicles::kHeavyModel, x, y);
        }
      place(me(), 500, -200, plane(500, -200) + 13.0f, 90);
    }
    // Clears what the earlier spawns said, so the notice below can only be about "New".
    ui::clearNotices();
    vehicles::queueSpawn(kCar, "New", "", nullptr);
    runJobs();
    EXPECT_TRUE(hasNotice("No clear spot near you for New: move somewhere more open"))
        << testing::PrintToString(notices());
    for (const game::Entity& e : old) {
      EXPECT_TRUE(exists(e)) << "the old car was removed";
      // Cars the spawn froze while looking for a spot would have to be let go again after the
      // refusal.
      EXPECT_FALSE(where(e).frozen);
    }
    // The menu's list is unchanged too, order included, so the next successful spawn still knows
    // which car is the oldest.
    EXPECT_EQ(vehicles::spawned(), old);
    TearDown();
  }
  // With a spot: the old one goes and the new one stands where it stood.
  SetUp();
  vehicles::spawner().spawnInside = false;
  vehicles::queueSpawn(kCar, "Old", "", nullptr);
  runJobs();
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  const game::Entity old = vehicles::spawned()[0];
  // Kept now, because the old car is gone by the time the places are compared.
  const Pos was = where(old);
  vehicles::queueSpawn(kCar, "New", "", nullptr);
  runJobs();
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  EXPECT_FALSE(exists(old));
  const Pos now = where(vehicles::spawned()[0]);
  // The old car still stands there while the spot is chosen. It mustn't count as an obstacle, or
  // the new one would end up a lane further over.
  EXPECT_NEAR(now.x, was.x, 0.01f);
  EXPECT_NEAR(now.y, was.y, 0.01f);
  EXPECT_EQ(logLines("1 earlier removed, you stay where you are"), 1);
}

TEST_F(VehiclesSpawn, SinkerPutBackOnce) {
  vehicles::spawner().spawnInside = false;
  vehicles::queueSpawn(worldvehicles::kSinkerModel, "Sinker", "", nullptr);
  runJobs();
  ASSERT_EQ(vehicles::spawned().size(), 1u);
  const game::Entity v = vehicles::spawned()[0];
  // The watch runs five times, but a car that keeps sinking is put back once and not over and
  // over.
  for (int i = 0; i < 5; ++i) onGame([] { vehicles::sinkWatch(util::now()); });
  EXPECT_EQ(logLines("spawn \"Sinker\": it sank to z"), 1);
  const std::string line = logLine("spawn \"Sinker\": made at");
  float x, y, z;
  // The place the car was made at is taken from the log line. Printed numbers are rounded, hence
  // the looser 0.11 m below.
  ASSERT_EQ(sscanf(line.c_str() + line.find("made at"), "made at (%f, %f, %f)", &x, &y, &z), 3) << line;
  EXPECT_NEAR(where(v).z, z, 0.11f);
  EXPECT_NEAR(where(v).x, x, 0.11f);
}

TEST_F(VehiclesSpawn, RefusalsShowTheirNotice) {
  // The queue takes any key. Whether the model exists comes out when the job runs, which is when
  // the notice appears.
  vehicles::queueSpawn(0xDEAD, "Nothing", "", nullptr);
  runJobs();
  EXPECT_TRUE(hasNotice("\"Nothing\" isn't a model in this game build (key 0x000000000000DEAD)"))
      << (notices().empty() ? std::string("no notice") : notices().back()) << " / " << logLine("spawn");
  EXPECT_TRUE(vehicles::spawned().empty());
}

TEST_F(VehiclesSpawn, DeleteVehicleJob) {
  vehicles::queueSpawn(kCar, "Car", "", nullptr);
  runJobs();
  const game::Entity v = playerVehicle();
  ASSERT_FALSE(v.zero());
  onGame([&] { vehicles::deleteVehicle(v, "Car"); });
  runJobs();
  EXPECT_FALSE(exists(v));
  EXPECT_TRUE(hasNotice("Deleted Car"));
  // The deleted car has to leave the menu's list as well, or the limit would go on counting it.
  EXPECT_TRUE(vehicles::spawned().empty());
  // The car is already gone, so the answer comes at once and no job has to run.
  onGame([&] { vehicles::deleteVehicle(v, "Car"); });
  EXPECT_TRUE(hasNotice("Nothing to delete"));
}

TEST_F(VehiclesSpawn, RoadVehicleAndInfoText) {
  struct Case {
    const char* name;
    bool road;
  } cases[] = {{"buffalo", true}, {"tg_dinghy", false}, {"tg_patrol_boat", false}};
  onGame([&] {
    EXPECT_FALSE(vehicles::isRoadVehicle(0));
    for (const Case& c : cases) {
      EXPECT_EQ(vehicles::isRoadVehicle(nameKey(c.name)), c.road) << c.name;
      // Asked a second time on purpose: the single log line per model below shows that the answer
      // is kept after the first.
      EXPECT_EQ(vehicles::isRoadVehicle(nameKey(c.name)), c.road) << c.name;
    }
  });
  EXPECT_EQ(logLines("vehicle buffalo (Muscle): a road vehicle"), 1);
  EXPECT_EQ(logLines("vehicle tg_dinghy (Boats): a boat, aircraft or trailer: no Grip or Vehicle Jump"), 1);
  // A zero key has no name to print, so the log shows all 16 hex digits. It counts as no road
  // vehicle.
  EXPECT_EQ(logLines("vehicle 0x0000000000000000 (not in the list)"), 1);
  models::Model m;
  m.name = "buffalo";
  m.category = "Muscle";
  m.key = 0x4A107770FE63D53Aull;
  // State -1 is what makes the text end in REJECTED.
  m.state = -1;
  EXPECT_EQ(vehicles::modelInfoText(m),
            "Muscle  |  model \"buffalo\", key 0x4A107770FE63D53A, REJECTED by this game build.");
}
}  // namespace
