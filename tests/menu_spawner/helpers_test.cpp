// The target searches, the camera's right, the caught lists, Collapse and
// Put It Where I Look.
#include <cmath>
#include <functional>
#include <string>

#include "player/bodyguards.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/fires.h"
#include "testgame/world_custody.h"
#include "testgame/world_population.h"
#include "world_settings.h"

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kHasGravity = 0x5EF7C058F31248D7ull;

bool holds(const std::vector<sandbox::Target>& list, const Entity& e) {
  for (const sandbox::Target& t : list)
    if (t.entity == e) return true;
  return false;
}

using HelpersTest = Fixture;

TEST_F(HelpersTest, NearbyTargetsKeepToAffectsAndSpareBodyguards) {
  const Entity ped = pedAt(3, 0), guard = pedAt(1, 1), car = vehicleAt(0, 6), far = pedAt(40, 0);
  bodyguards::Guard g;
  g.ped = guard;
  bodyguards::guards().push_back(g);
  struct Case {
    int affects;
    bool ped, car;
  };
  for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}}) {
    std::vector<sandbox::Target> got;
    onGame([&] { got = sandbox::nearbyTargets(20, c.affects); });
    EXPECT_EQ(holds(got, ped), c.ped) << c.affects;
    EXPECT_EQ(holds(got, car), c.car) << c.affects;
    EXPECT_FALSE(holds(got, guard));
    EXPECT_FALSE(holds(got, far));
    if (c.affects == 0) {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].entity, ped);  // peds first
      EXPECT_NEAR(got[0].distance, 3, 0.01f);
    }
  }
}

TEST_F(HelpersTest, AColumnTakesItsHeightsAndHorizontalDistance) {
  const Pos p = where(me());
  // Base 10 m below the point, 20 m above: from 10 m below to 10 m above it.
  const Entity low = pedAt(2, 0, -10), high = pedAt(-2, 0, 10), under = pedAt(0, 2, -10.5f), over = pedAt(0, -2, 10.5f),
               wide = vehicleAt(6, 0);
  std::vector<sandbox::Target> got;
  onGame([&] { got = sandbox::targetsInColumn(game::makeVector3(p.x, p.y, p.z - 10), 5, 0, 20, 0); });
  EXPECT_TRUE(holds(got, low));
  EXPECT_TRUE(holds(got, high));
  EXPECT_FALSE(holds(got, under));
  EXPECT_FALSE(holds(got, over));
  EXPECT_FALSE(holds(got, wide));
  for (const sandbox::Target& t : got) EXPECT_NEAR(t.distance, 2, 0.01f);
}

world::Entity w(const Entity& e) { return {e.a, e.b}; }

// The player's own around them: the other story character 1 m off (on foot,
// or in a car there), the car the player just left, and the Vehicle Gun's
// hidden magazine car under them; an ambient ped and car show a search ran.
struct Own {
  Entity lucia, luciaCar, lastCar, magazine, ped, car;
};
Own ownAround(bool luciaInCar) {
  custody::reset();
  worldpop::reset();
  Own o;
  const Pos p = where(me());
  const world::Entity l = custody::bringIn(custody::kLucia);
  o.lucia = {l.a, l.b};
  place(o.lucia, p.x + 1, p.y, p.z);
  if (luciaInCar) {
    o.luciaCar = vehicleAt(1, 0);
    entities::with(w(o.luciaCar), [&](entities::State& s) { s.seats[1] = w(o.lucia); });
  }
  o.lastCar = vehicleAt(-6, 0);
  worldpop::setLastVehicle(w(o.lastCar));
  // A loaded Vehicle Gun keeps its magazine while it is on.
  o.magazine = vehicleAt(0, 0, -25);
  sandbox::launcher.on = true;
  sandbox::launcher.vehicleClass = sandbox::launcher.modelsClass = sandbox::launcher.magazineClass = 0;
  sandbox::launcher.magazine.push_back(o.magazine);
  o.ped = pedAt(0, 1.2f);
  o.car = vehicleAt(0, -7);
  return o;
}
void leaveOwn() {
  sandbox::launcher.magazine.clear();
  sandbox::launcher.on = false;
  custody::reset();
  worldpop::reset();
}
std::vector<Entity> ownOf(const Own& o) {
  std::vector<Entity> out{o.lucia, o.lastCar, o.magazine};
  if (!o.luciaCar.zero()) out.push_back(o.luciaCar);
  return out;
}

// The target lists every toy takes its targets from spare the other story
// character and a car they sit in, the car the player just left and the
// magazine, as they spare the player's guards.
TEST_F(HelpersTest, TargetListsSpareTheOtherStoryCharacterYourCarsAndTheMagazine) {
  for (bool inCar : {false, true}) {
    SCOPED_TRACE(inCar ? "in a car" : "on foot");
    SetUp();
    const Own o = ownAround(inCar);
    const Pos p = where(me());
    std::vector<sandbox::Target> around, column;
    onGame([&] {
      around = sandbox::nearbyTargets(30, 0);
      column = sandbox::targetsInColumn(game::makeVector3(p.x, p.y, p.z - 30), 10, 0, 40, 0);
    });
    for (const std::vector<sandbox::Target>* list : {&around, &column}) {
      EXPECT_TRUE(holds(*list, o.ped) && holds(*list, o.car)) << "the search ran";
      EXPECT_FALSE(holds(*list, o.lucia)) << "the other story character";
      EXPECT_FALSE(holds(*list, o.lastCar)) << "the car just left";
      EXPECT_FALSE(holds(*list, o.magazine)) << "the magazine";
      if (inCar) {
        EXPECT_FALSE(holds(*list, o.luciaCar)) << "their car";
      }
    }
    leaveOwn();
  }
}

// Each toy around the player, run for a second: it reaches the ambient ped,
// and never the player's own.
TEST_F(HelpersTest, NoToyReachesTheOtherStoryCharacterYourCarsOrTheMagazine) {
  auto inCaught = [](const std::vector<sandbox::Caught>& list, const Entity& e) {
    for (const sandbox::Caught& c : list)
      if (c.entity == e) return true;
    return false;
  };
  struct Case {
    const char* toy;
    void (*start)(const Own& o);
    std::function<bool(const Entity&)> reached;
  } cases[] = {
      {"Tornado",
       [](const Own&) {
         const Pos p = where(me());
         sandbox::tornado.on = sandbox::tornado.placed = true;
         sandbox::tornado.movement = 2;
         sandbox::tornado.position = sandbox::tornado.wanderTarget = game::makeVector3(p.x, p.y, p.z - 1);
       },
       [&](const Entity& e) { return inCaught(sandbox::tornado.caught, e); }},
      {"Black Hole",
       [](const Own& o) {
         const Pos l = where(o.lucia);
         sandbox::hole.on = sandbox::hole.placed = true;
         sandbox::hole.centre = game::makeVector3(l.x, l.y, l.z + 1);
       },
       [&](const Entity& e) { return inCaught(sandbox::hole.caught, e) || !exists(e); }},
      {"Gravity Inverter", [](const Own&) { sandbox::inverter.on = true; },
       [](const Entity& e) {
         for (const sandbox::Lifted& l : sandbox::inverter.floating)
           if (l.entity == e) return true;
         return false;
       }},
      {"Force Field", [](const Own&) { sandbox::field.on = true; },
       [](const Entity& e) { return !forcesOn(e).empty(); }},
      {"Shockwave", [](const Own&) { onGame([] { sandbox::shockwave(); }); },
       [](const Entity& e) { return !forcesOn(e).empty(); }},
      {"Zombie Mode",
       [](const Own&) {
         sandbox::zombies.on = true;
         sandbox::zombies.share = 100;
       },
       [](const Entity& e) {
         for (const sandbox::Zombie& z : sandbox::zombies.list)
           if (z.ped == e) return true;
         return false;
       }},
      {"Ignition Touch", [](const Own&) { sandbox::ignite.on = true; },
       [](const Entity& e) { return tgfires::isOnFire(w(e)); }},
  };
  for (bool inCar : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.toy) + (inCar ? ", Lucia in a car" : ", Lucia on foot"));
      SetUp();
      const Own o = ownAround(inCar);
      worldfx::clear();
      c.start(o);
      for (double t = 10; t < 11.05; t += 0.1) tickAt(t);
      EXPECT_TRUE(c.reached(o.ped)) << "the toy ran";
      for (const Entity& e : ownOf(o)) {
        EXPECT_TRUE(exists(e));
        EXPECT_FALSE(c.reached(e)) << (e == o.lucia ? "Lucia" : e == o.lastCar ? "the car just left"
                                                     : e == o.magazine         ? "the magazine"
                                                                               : "Lucia's car");
      }
      leaveOwn();
    }
}

TEST_F(HelpersTest, ACaughtListHoldsSixtyWithoutDuplicates) {
  std::vector<sandbox::Target> targets;
  for (int i = 0; i < 70; ++i) {
    const Entity e = i % 2 ? pedAt(1.0f + i, 0) : vehicleAt(1.0f + i, 0);
    targets.push_back({e, {}, 0});
  }
  std::vector<sandbox::Caught> list;
  onGame([&] {
    sandbox::catchTargets(list, {targets[0], targets[1], targets[0]});
    sandbox::catchTargets(list, targets);
  });
  ASSERT_EQ(list.size(), 60u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].entity, targets[i].entity);
    EXPECT_EQ(list[i].isPed, i % 2 == 1);
    EXPECT_EQ(list[i].lastPush, 0);
  }
}

TEST_F(HelpersTest, CameraRightIsTheHorizontalRightOfTheCamera) {
  // The stand-in's camera looks west (yaw 90 degrees).
  struct Case {
    const char* yawAdd;
    float x, y;
  };
  for (const Case c : {Case{"-90", 1, 0}, Case{"-180", 0, -1}, Case{"0", 0, 1}}) {
    worldfx::setting("cam-yaw-add", c.yawAdd);
    game::Vector3 r{};
    onGame([&] { r = sandbox::cameraRight(); });
    EXPECT_NEAR(r.x, c.x, 0.001f) << c.yawAdd;
    EXPECT_NEAR(r.y, c.y, 0.001f) << c.yawAdd;
    EXPECT_EQ(r.z, 0);
  }
  worldfx::setting("cam-yaw-add", "0");
}

TEST_F(HelpersTest, CollapseThrowsWhatIsLeftAndLogsTheSwallowed) {
  const Entity held = pedAt(5, 0), around = vehicleAt(8, 0);
  const Pos p = where(me());
  sandbox::hole.on = sandbox::hole.placed = true;
  sandbox::hole.centre = game::makeVector3(p.x + 5, p.y, p.z);
  sandbox::hole.caught.push_back({held, true, 0});
  sandbox::hole.swallowed = 4;
  onGame([] { sandbox::collapseHole(); });
  EXPECT_FALSE(sandbox::hole.on);
  EXPECT_FALSE(sandbox::hole.placed);
  EXPECT_TRUE(sandbox::hole.caught.empty());
  EXPECT_EQ(callsOn(kHasGravity, held), 1);
  EXPECT_EQ(worldfx::count(0x6256DACF8290A709ull), 1);
  EXPECT_FALSE(forcesOn(around).empty());
  EXPECT_EQ(logLines("sandbox: black hole collapsed, 4 swallowed while it was open"), 1);
  EXPECT_EQ(sandbox::hole.swallowed, 0);
  onGame([] { sandbox::collapseHole(); });
  EXPECT_TRUE(hasNotice("No black hole open"));
  EXPECT_EQ(worldfx::count(0x6256DACF8290A709ull), 1);
}

TEST_F(HelpersTest, PutItWhereILookTakesTheGroundWithinSixtyMetres) {
  // The camera sits 4 m behind the player (east of it), 1.2 m up, looking at
  // the player 0.4 m up: 24 m from the camera the ray is 3.6 m below the
  // player's origin, 20 m west of it.
  struct Case {
    float playerZ;
    bool groundTaken;
  };
  for (const Case c : {Case{30, true}, Case{200, false}}) {
    SetUp();
    Pos p = where(me());
    place(me(), p.x, p.y, c.playerZ);
    const Entity target = pedAt(-20, 0, -3.6f);
    const Pos t = where(target);
    onGame([] { sandbox::tornadoToAim(); });
    EXPECT_TRUE(sandbox::tornado.on);
    EXPECT_TRUE(sandbox::tornado.placed);
    const float ground = 29.0f + 0.01f * (t.x - 100.0f) + 0.02f * (t.y + 200.0f);
    // The ray meets the ped's model box, on the camera's side of its origin.
    EXPECT_GE(sandbox::tornado.position.x, t.x - 0.01f);
    EXPECT_LE(sandbox::tornado.position.x, t.x + 1.1f);
    EXPECT_NEAR(sandbox::tornado.position.z, c.groundTaken ? ground : t.z, 0.3f) << c.playerZ;
    EXPECT_EQ(sandbox::tornado.wanderTarget.z, sandbox::tornado.position.z);
  }
  // The sky: 40 m ahead along the camera's horizontal direction, on the ground.
  SetUp();
  const Pos p = where(me());
  onGame([] { sandbox::tornadoToAim(); });
  EXPECT_TRUE(sandbox::tornado.placed);
  EXPECT_NEAR(sandbox::tornado.position.x, p.x - 40, 0.01f);
  EXPECT_NEAR(sandbox::tornado.position.y, p.y, 0.01f);
  EXPECT_NEAR(sandbox::tornado.position.z, 29.0f + 0.01f * (p.x - 40 - 100.0f) + 0.02f * (p.y + 200.0f), 0.01f);
}
}  // namespace

// testgame/fires.h's (its context header clashes with the hook's names here).
namespace tgfires {
size_t burning();
}  // namespace tgfires

namespace {
using namespace sandboxfx;

TEST_F(Fixture, PutOutAllStopsEveryFireAndItsFlame) {
  const game::Vector3 spots[3] = {game::makeVector3(1, 2, 3), game::makeVector3(4, 5, 6), game::makeVector3(7, 8, 9)};
  onGame([&] {
    for (const game::Vector3& at : spots) game::invokeNative(0xFBAFC777947C9E81ull, at, 25, false, 0.6f, 0);
    game::invokeNative(0xFBAFC777947C9E81ull, game::makeVector3(1, 2, 6), 25, false, 0.6f, 0);  // not the trail's
  });
  ASSERT_EQ(tgfires::burning(), 4u);
  sandbox::effects = {4, 5};
  sandbox::trail.fires.push_back({spots[0], 10, 4});
  sandbox::trail.fires.push_back({spots[1], 11, 5});
  sandbox::trail.fires.push_back({spots[2], 12, 0});  // no flame
  sandbox::trail.marks.push_back({game::makeVector3(0, 0, 0), 12});
  onGame([] { sandbox::putOutTrail(); });
  EXPECT_EQ(worldfx::count(0x42BDE8F724C70DB8ull), 3);  // STOP_FIRE_IN_RANGE
  const std::vector<uint64_t> w = worldfx::lastWords(0x42BDE8F724C70DB8ull);
  EXPECT_FLOAT_EQ(wordFloat(w.at(0)), 7);
  EXPECT_FLOAT_EQ(wordFloat(w.at(2)), 1.2f);
  EXPECT_EQ(worldfx::count(0xF774ECC4DD68F0C5ull), 2);  // the two flames
  EXPECT_TRUE(sandbox::effects.empty());
  EXPECT_TRUE(sandbox::trail.fires.empty());
  EXPECT_TRUE(sandbox::trail.marks.empty());
  EXPECT_EQ(tgfires::burning(), 1u);  // 3 m from the nearest: out of the 1.2 m range
}
}  // namespace
