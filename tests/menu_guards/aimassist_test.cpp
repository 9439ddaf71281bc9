// Aim assist in-process: the lock (nearest in the circle, ties, walls, who
// is never locked), the shots in both modes and their follow-up, the
// nobody-locked log and the circle's dots.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "guards_fixture.h"
#include "player/aimassist.h"
#include "player/bodyguards.h"
#include "app/alloff.h"
#include "testgame/peds_combat.h"
#include "world_fixture.h"

using namespace worldtest;

namespace {
constexpr uint32_t kPistol = 0x1B06D571;

struct AimAssist : guardstest::GuardsFixture {
  void SetUp() override {
    guardstest::GuardsFixture::SetUp();
    aimassist::mode = 2;
    aimassist::targetFilter = 2;
    pedscombat::setPlayerShooting(false, kPistol);
  }
  // One tick a little later (the scan and the pick both due).
  void step(double by = 0.3) {
    now += by;
    onGame([] { aimassist::tick(now); });
  }
  game::Entity locked() { return aimassist::lock().ped; }
  // A ped dx metres ahead (negative x) whose head sits on the camera's line of view.
  game::Entity foe(float dx, float dy) {
    const game::Entity e = make(entities::kPed, dx, dy);
    place(e, dx, dy);
    return e;
  }
  void place(const game::Entity& e, float dx, float dy) {
    float p[4];
    entities::position(::world::player(), p);
    // The camera sits 4 m behind and 1.2 m above, looking down 0.2 m a metre.
    const float z = p[2] + 1.2f - 0.2f * (4 - dx) - 0.62f;
    setState(e, [&](entities::State& s) { s.pos[0] = p[0] + dx, s.pos[1] = p[1] + dy, s.pos[2] = z; });
  }
  int health(const game::Entity& e) {
    int h = -1;
    setState(e, [&](entities::State& s) { h = s.health; });
    return h;
  }
};

TEST_F(AimAssist, LocksTheNearestInTheCircleAndATieKeepsTheCurrentLock) {
  aimassist::lineOfSight = false;  // the stand-in's probe also stops at peds within 1 m
  const game::Entity a = foe(-10, 0.6f), b = foe(-10, 0.2f),
                     out = foe(-10, 6);
  step();
  EXPECT_EQ(locked(), b);
  EXPECT_NE(locked(), out);
  // a moves onto b's spot: equal offsets, b stays.
  place(a, -10, 0.2f);
  step();
  EXPECT_EQ(locked(), b);
  // Without a lock the same tie goes to the first candidate.
  aimassist::resetState();
  step();
  EXPECT_EQ(locked(), a);
}

TEST_F(AimAssist, TheThreeNearestBehindWallsGiveNoLockThoughAFourthIsInView) {
  float p[4];
  entities::position(::world::player(), p);
  const float lo[3] = {p[0] - 5, p[1] - 0.6f, p[2] - 10}, hi[3] = {p[0] - 4, p[1] + 1.6f, p[2] + 10};
  pedscombat::addWall(lo, hi);
  foe(-10, 0);
  foe(-10, 0.5f);
  const game::Entity third = foe(-10, 1.0f);
  const game::Entity seen = foe(-10, -1.5f);
  step();
  EXPECT_TRUE(locked().zero());
  // Without the check the nearest is locked, wall or not.
  aimassist::lineOfSight = false;
  step();
  EXPECT_FALSE(locked().zero());
  EXPECT_NE(locked(), seen);
  // Two behind walls and one in view: the third probe gives the lock.
  aimassist::lineOfSight = true;
  entities::remove({third.a, third.b});
  step();
  EXPECT_EQ(locked(), seen);
}

TEST_F(AimAssist, NeverThePassengerAGuardOrAnAnimal) {
  aimassist::lineOfSight = false;  // seated, the probe would stop at the player's own ped
  const game::Entity v = make(entities::kVehicle, 0, 0);
  seat(v, -1, me());
  const game::Entity passenger = foe(-10, 0);
  seat(v, 0, passenger);
  step();
  EXPECT_TRUE(locked().zero());
  entities::resetAll();
  const game::Entity guard = foe(-10, 0);
  bodyguards::Guard g;
  g.ped = guard;
  bodyguards::guards().push_back(g);
  aimassist::resetState();
  step();
  EXPECT_TRUE(locked().zero());
  bodyguards::guards().clear();
  step();
  EXPECT_EQ(locked(), guard);  // the same ped, no longer a guard
  entities::resetAll();
  const game::Entity deer = foe(-10, 0);
  setState(deer, [](entities::State& s) { s.model = util::nameHash("a_c_deer"); });
  aimassist::resetState();
  step();
  EXPECT_TRUE(locked().zero());
  // Hostile Only passes a bystander over until it fights the player.
  entities::resetAll();
  const game::Entity bystander = foe(-10, 0);
  aimassist::targetFilter = 0;
  aimassist::resetState();
  step();
  EXPECT_TRUE(locked().zero());
  pedscombat::fight({bystander.a, bystander.b}, {me().a, me().b});
  step();
  EXPECT_EQ(locked(), bystander);
}

TEST_F(AimAssist, HeadWithDamage100Takes200AndNeverBelowZero) {
  const game::Entity a = foe(-10, 0);
  setState(a, [](entities::State& s) { s.health = s.maxHealth = 500; });
  step();
  ASSERT_EQ(locked(), a);
  pedscombat::setPlayerShooting(true, kPistol);
  step(0.06);
  EXPECT_EQ(health(a), 300);
  setState(a, [](entities::State& s) { s.health = 150; });
  step(0.06);
  EXPECT_EQ(health(a), 0);
  EXPECT_TRUE(locked().zero());  // a killing hit drops the lock
  EXPECT_EQ(guardstest::logCount("aim assist: first shot this session (direct hit, weapon 1B06D571, "), 1);
}

TEST_F(AimAssist, AMissedBulletIsFollowedByADirectHitAfterItsCheckTime) {
  aimassist::mode = 1;
  pedscombat::setBulletsMiss(true);
  const game::Entity a = foe(-10, 0);
  step();
  ASSERT_EQ(locked(), a);
  pedscombat::setPlayerShooting(true, kPistol);
  step(0.06);
  EXPECT_EQ(health(a), 200);
  ASSERT_EQ(aimassist::pending().size(), 1u);
  pedscombat::setPlayerShooting(false, kPistol);
  step(0.1);  // 0.1 s after the shot: not yet
  EXPECT_EQ(health(a), 200);
  step(0.06);
  EXPECT_EQ(health(a), 0);
  EXPECT_EQ(guardstest::logCount(
                "aim assist: a bullet (weapon 1B06D571) didn't hurt its target; 200 health taken instead (200 -> 0)"),
            1);
  // A bullet that hits needs no follow-up.
  pedscombat::setBulletsMiss(false);
  const game::Entity b = foe(-10, 0);
  setState(b, [](entities::State& s) { s.health = s.maxHealth = 1000; });
  step();
  ASSERT_EQ(locked(), b);
  pedscombat::setPlayerShooting(true, kPistol);
  step(0.06);
  pedscombat::setPlayerShooting(false, kPistol);
  step(0.2);
  EXPECT_EQ(health(b), 800);
}

TEST_F(AimAssist, AShotWithNobodyLockedLogsAtMostOnceInTenSeconds) {
  pedscombat::setPlayerShooting(true, kPistol);
  for (int i = 0; i < 40; ++i) step(0.2);  // 8 s
  EXPECT_EQ(guardstest::logCount("aim assist: a shot with nobody locked (0 people around, filter 2, circle 12%, "
                                 "line of sight on)"),
            1);
  for (int i = 0; i < 15; ++i) step(0.2);  // past 10 s
  EXPECT_EQ(guardstest::logCount("aim assist: a shot with nobody locked"), 2);
}

// Turn Everything Off, Unload and the reset switch it off with the rest.
TEST_F(AimAssist, TheAllOffSequenceSwitchesItOffAndDropsTheLock) {
  aimassist::lineOfSight = false;
  const game::Entity a = foe(-10, 0);
  step();
  ASSERT_EQ(locked(), a);
  ASSERT_FALSE(aimassist::candidates().empty());
  onGame([] { app::allOff(); });
  EXPECT_EQ(aimassist::mode, 0);
  EXPECT_TRUE(locked().zero());
  EXPECT_TRUE(aimassist::candidates().empty());
  // Off, it neither locks again nor sends a shot.
  const int before = health(a);
  pedscombat::setPlayerShooting(true, kPistol);
  step();
  EXPECT_TRUE(locked().zero());
  EXPECT_EQ(health(a), before);
}

TEST_F(AimAssist, TheCircleHasNinetySixDotsAtTwelvePercentAndThirtyFourAtThree) {
  struct Case {
    int radius, dots;
  };
  for (const Case c : {Case{12, 96}, Case{3, 34}, Case{35, 96}}) {
    aimassist::fovRadius = c.radius;
    EXPECT_EQ(aimassist::circleDots(), c.dots) << c.radius;
  }
}

}  // namespace
