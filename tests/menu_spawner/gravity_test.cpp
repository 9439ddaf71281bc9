// The Gravity Inverter, Low-Gravity Cars and Telekinesis.
#include <algorithm>
#include <cmath>

#include "core/world.h"
#include "player/bodyguards.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_settings.h"

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kHasGravity = 0x5EF7C058F31248D7ull;

world::Entity w(const Entity& e) { return {e.a, e.b}; }
bool gravityOf(const Entity& e) {
  // True, the normal state, is also the answer when the callback doesn't run.
  bool g = true;
  entities::with(w(e), [&](entities::State& s) { g = s.gravity; });
  return g;
}
bool listed(const Entity& e) {
  for (const sandbox::Lifted& l : sandbox::inverter.floating)
    if (l.entity == e) return true;
  return false;
}
// The z of the last SET_ENTITY_VELOCITY on e; NAN for none.
float lastVelocityZ(const Entity& e) {
  const std::vector<uint64_t> v = lastCallOn(kSetVelocity, e);
  return v.size() >= 4 ? wordFloat(v[3]) : NAN;
}
// The index aim-at takes for e (creation order, from 1).
std::string aimIndex(const Entity& e) {
  const std::vector<world::Entity> all = entities::all();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].a == e.a && all[i].b == e.b) return std::to_string(i + 1);
  // Zero aims at nothing. The index is a place in the present list, so it has to be looked up
  // again once entities come or go.
  return "0";
}
void aimAt(const Entity& e) { worldfx::setting("aim-at", aimIndex(e)); }

using InverterTest = Fixture;

// 40 peds and 21 vehicles make 61 things for 60 records. The one left over keeps its gravity
// through a second scan and is taken as soon as a listed thing is deleted.
TEST_F(InverterTest, SixtyAtMostAndTheNextWaitsForAFreeRecord) {
  sandbox::inverter.on = true;
  std::vector<Entity> all;
  for (int i = 0; i < 40; ++i) all.push_back(pedAt(float(i % 8) * 2 - 8, float(i / 8) * 2 + 3));
  for (int i = 0; i < 21; ++i) all.push_back(vehicleAt(float(i % 7) * 3 - 9, -float(i / 7) * 4 - 5));
  tickAt(10);
  ASSERT_EQ(sandbox::inverter.floating.size(), 60u);
  const auto waiting = std::find_if(all.begin(), all.end(), [](const Entity& e) { return !listed(e); });
  ASSERT_NE(waiting, all.end());
  EXPECT_TRUE(gravityOf(*waiting));
  tickAt(10.2);
  EXPECT_FALSE(listed(*waiting));
  // Copied, not held by reference, because the next tick drops this record from the list.
  Entity gone = sandbox::inverter.floating.front().entity;
  entities::remove(w(gone));
  tickAt(10.4);
  EXPECT_EQ(sandbox::inverter.floating.size(), 60u);
  EXPECT_TRUE(listed(*waiting));
  EXPECT_FALSE(gravityOf(*waiting));
}

// A record outlives the player's nearness: hundreds of metres away the vehicle is still held at
// zero speed. Dropping it there would let it fall.
TEST_F(InverterTest, AThingPastItsCeilingHangsThereUntilSwitchedOff) {
  sandbox::inverter.on = true;
  const Entity v = vehicleAt(5, 0);
  tickAt(10);
  ASSERT_TRUE(listed(v));
  EXPECT_FALSE(gravityOf(v));
  EXPECT_EQ(forcesOn(v).size(), 1u);  // the first lift
  const Pos p = where(v);
  place(v, p.x, p.y, p.z + 16);  // past the 15 m ceiling
  tickAt(10.05);
  EXPECT_EQ(lastVelocityZ(v), 0.0f);
  place(me(), 400, -200, 30);  // the player walks away
  worldfx::clear();
  tickAt(10.5);
  EXPECT_TRUE(listed(v));
  EXPECT_EQ(lastVelocityZ(v), 0.0f);
  // Gravity was switched off once, when the vehicle was caught; holding it in place needs no
  // further call.
  EXPECT_EQ(callsOn(kHasGravity, v), 0);
  sandbox::inverter.on = false;
  tickAt(10.6);
  EXPECT_TRUE(gravityOf(v));
  EXPECT_TRUE(sandbox::inverter.floating.empty());
}

TEST_F(InverterTest, PedsRiseAtLiftAndStopAtTheCeiling) {
  sandbox::inverter.on = true;
  const Entity ped = pedAt(4, 0);
  tickAt(10);
  ASSERT_TRUE(listed(ped));
  setRagdoll(ped, true);
  const Pos p = where(ped);
  // 3 m up is below the ceiling, so the ped rises at 6. The heights are counted from where it was
  // caught, and at 15 m it stops.
  place(ped, p.x, p.y, p.z + 3);
  tickAt(10.05);
  EXPECT_FLOAT_EQ(lastVelocityZ(ped), 6.0f);
  place(ped, p.x, p.y, p.z + 15);
  tickAt(10.1);
  EXPECT_FLOAT_EQ(lastVelocityZ(ped), 0.0f);
}

using LowGravityTest = Fixture;

TEST_F(LowGravityTest, YourVehicleOnFootPushesNothing) {
  sandbox::lowgrav.on = true;
  const Entity v = vehicleAt(5, 0);
  tickAt(10);
  tickAt(10.05);
  EXPECT_TRUE(sandbox::lowgrav.vehicles.empty());
  EXPECT_TRUE(forcesOn(v).empty());
  EXPECT_TRUE(gravityOf(v));
}

// The vehicles are chosen by a scan at 10 and again at 10.5, so a car left in between keeps low
// gravity until the second one.
TEST_F(LowGravityTest, TheCarLeftBehindGetsGravityBackAtTheNextScan) {
  sandbox::lowgrav.on = true;
  const Entity v = car();
  tickAt(10);
  EXPECT_FALSE(gravityOf(v));
  world::change("driver", 0);
  tickAt(10.2);
  EXPECT_FALSE(gravityOf(v));  // the scan is every 0.5 s
  tickAt(10.5);
  EXPECT_TRUE(gravityOf(v));
  EXPECT_TRUE(sandbox::lowgrav.vehicles.empty());
}

// With gravity off, the share to keep is pushed back as 9.8 x share x frame time. For 25 percent
// that is 9.8 x 0.25 x 0.1 = 0.245 on the first tick and half of it on the second, which is 0.05 s
// long. A share of zero pushes nothing.
TEST_F(LowGravityTest, TheKeptShareIsADownwardImpulseEachFrame) {
  struct Case {
    int gravity;
    float first, second;  // the pushes at dt 0.1 (clamped) and 0.05
  };
  const Case cases[] = {{25, -0.245f, -0.1225f}, {0, 0, 0}, {90, -0.882f, -0.441f}};
  for (const Case& c : cases) {
    SetUp();
    sandbox::lowgrav.on = true;
    sandbox::lowgrav.gravity = c.gravity;
    const Entity v = car();
    tickAt(10);
    tickAt(10.05);
    const std::vector<Force> f = forcesOn(v);
    if (c.gravity == 0) {
      EXPECT_TRUE(f.empty());
      continue;
    }
    ASSERT_EQ(f.size(), 2u) << c.gravity;
    EXPECT_NEAR(f[0].z, c.first, 1e-4f);
    EXPECT_NEAR(f[1].z, c.second, 1e-4f);
    EXPECT_EQ(f[1].x, 0);
  }
}

TEST_F(LowGravityTest, AllAroundSparesGuardsAndTheMagazineAndOthersOnlySparesYours) {
  const Entity mine = car();
  const Entity other = vehicleAt(10, 10), loaded = vehicleAt(-10, 10);
  sandbox::launcher.magazine.push_back(loaded);
  sandbox::lowgrav.on = true;
  sandbox::lowgrav.which = 1;
  tickAt(10);
  EXPECT_FALSE(gravityOf(mine));
  EXPECT_FALSE(gravityOf(other));
  EXPECT_TRUE(gravityOf(loaded));
  // which is 1 for all around and 2 for others only. The change takes hold at the next scan,
  // whereas switching off below gives gravity back on the next frame.
  sandbox::lowgrav.which = 2;
  tickAt(10.5);
  EXPECT_TRUE(gravityOf(mine));
  EXPECT_FALSE(gravityOf(other));
  sandbox::lowgrav.on = false;
  tickAt(10.55);
  EXPECT_TRUE(gravityOf(other));
  sandbox::launcher.magazine.clear();
}

using TelekinesisTest = Fixture;

TEST_F(TelekinesisTest, WhatCanBeGrabbed) {
  enum What { kPed, kDriver, kOwnCar, kMagazine, kGuard, kNothing };
  struct Case {
    What what;
    const char* notice;  // nullptr: grabbed
  };
  const Case cases[] = {
      {kPed, nullptr},
      {kDriver, nullptr},
      {kOwnCar, "Can't grab that"},
      {kMagazine, "Can't grab that"},
      {kGuard, "Can't grab that"},
      {kNothing, "Nothing to grab there: look at a ped, a vehicle or a prop"},
  };
  for (const Case& c : cases) {
    SetUp();
    Entity aimed, want;
    if (c.what == kPed) aimed = want = pedAt(0, 6);
    if (c.what == kDriver) {
      // Aiming at a driver grabs the vehicle, so what is aimed at and what should be held differ
      // in this case.
      want = vehicleAt(0, 8);
      aimed = pedAt(0, 8);
      entities::with(w(want), [&](entities::State& s) { s.seats[0] = w(aimed); });
    }
    if (c.what == kOwnCar) aimed = car();
    if (c.what == kMagazine) {
      aimed = vehicleAt(0, 8);
      sandbox::launcher.magazine.push_back(aimed);
    }
    if (c.what == kGuard) {
      aimed = pedAt(0, 6);
      bodyguards::Guard g;
      g.ped = aimed;
      bodyguards::guards().push_back(g);
    }
    // For kNothing both handles stay zero and no aim is set.
    if (!aimed.zero()) aimAt(aimed);
    onGame([] { sandbox::grabOrThrow(); });
    if (c.notice) {
      EXPECT_EQ(logLines(c.notice), 1) << c.what;  // a warning: shown only with warning notices on
      EXPECT_TRUE(sandbox::tk.held.zero()) << c.what;
    } else {
      EXPECT_TRUE(sandbox::tk.held == want) << c.what;
      EXPECT_FALSE(gravityOf(want)) << c.what;
    }
    sandbox::launcher.magazine.clear();
  }
}

TEST_F(TelekinesisTest, HeldThingsFloatAheadAndAreThrownTheWayYouLook) {
  const Entity v = vehicleAt(0, 8);
  aimAt(v);
  onGame([] { sandbox::grabOrThrow(); });
  ASSERT_TRUE(sandbox::tk.held == v);
  tickAt(10);
  // The camera looks west from 4 m behind: 8 m in front of the player.
  const std::vector<uint64_t> vel = lastCallOn(kSetVelocity, v);
  ASSERT_GE(vel.size(), 4u);
  const float vx = wordFloat(vel[2]), vy = wordFloat(vel[2], true), vz = wordFloat(vel[3]);
  EXPECT_NEAR(std::sqrt(vx * vx + vy * vy + vz * vz), 60, 0.01f);  // cut to 60
  // The vehicle is 8 m to the player's side and the point it is drawn to lies 8 m west of the
  // player, so it must move towards lower x and lower y.
  EXPECT_LT(vx, 0);
  EXPECT_LT(vy, 0);
  // Something is held now, so the same call throws it: gravity comes back and a launch is recorded
  // at 60, nearly all of it westward.
  onGame([] { sandbox::grabOrThrow(); });
  EXPECT_TRUE(sandbox::tk.held.zero());
  EXPECT_TRUE(gravityOf(v));
  ASSERT_EQ(sandbox::launches.size(), 1u);
  const game::Vector3 t = sandbox::launches[0].velocity;
  EXPECT_NEAR(std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z), 60, 0.01f);
  EXPECT_LT(t.x, -50);
}

TEST_F(TelekinesisTest, AThrowAfterTheGameDeletedItLaunchesNothing) {
  const Entity v = vehicleAt(0, 8);
  aimAt(v);
  onGame([] { sandbox::grabOrThrow(); });
  ASSERT_TRUE(sandbox::tk.held == v);
  entities::remove(w(v));
  // Without an aim the second call has nothing new to grab. The deleted vehicle no longer counts
  // as held, so the call is treated as a grab and gives the notice instead of a launch.
  worldfx::setting("aim-at", "0");
  onGame([] { sandbox::grabOrThrow(); });
  EXPECT_TRUE(sandbox::launches.empty());
  EXPECT_TRUE(sandbox::tk.held.zero());
  EXPECT_TRUE(hasNotice("Nothing to grab there: look at a ped, a vehicle or a prop"));
}

}  // namespace
