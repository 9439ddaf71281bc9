// The push rule, Shockwave, Force Field, Ground Slam, Earthquake and the
// fling list.
#include <algorithm>
#include <cmath>

#include "core/hash.h"
#include "core/world.h"
#include "player/player.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "world_settings.h"
#include "testgame/world.h"

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kShake = 0xAFADFAD6264CE4B9ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;

using PushTest = Fixture;

TEST_F(PushTest, PushAwayIsFullAtTheCentreAndHalfAtTheRadius) {
  const Entity e = pedAt(3, 4);
  struct Case {
    float tx, ty, distance, radius, strength, lift;
    Force want;
  };
  const Case cases[] = {
      {3, 4, 0, 10, 40, 0.5f, {24, 32, 20}},      // at the centre: full, along (3, 4)
      {3, 4, 10, 10, 40, 0.5f, {12, 16, 10}},     // at the radius: half
      {3, 4, 25, 10, 40, 0.5f, {12, 16, 10}},     // past it: still half
      {0.01f, 0.02f, 0, 10, 40, 0.35f, {0, 40, 14}},  // right under it: +y
      {3, 4, 1, 0, 40, 0, {12, 16, 0}},           // radius 0 counts as 0.1
  };
  for (const Case& c : cases) {
    worldfx::clear();
    const sandbox::Target t{e, game::makeVector3(c.tx, c.ty, 0), c.distance};
    onGame([&] { sandbox::pushAway(t, game::makeVector3(0, 0, 0), c.radius, c.strength, c.lift); });
    const std::vector<Force> f = forcesOn(e);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].x, c.want.x, 0.01f) << c.distance;
    EXPECT_NEAR(f[0].y, c.want.y, 0.01f) << c.distance;
    EXPECT_NEAR(f[0].z, c.want.z, 0.01f) << c.distance;
  }
}

TEST_F(PushTest, ShockwaveThrowsWhatIsAroundAndLogsTheCount) {
  onGame([] { sandbox::shockwave(); });
  EXPECT_EQ(logLines("sandbox: shockwave 15 m, strength 40: 0 pushed"), 1);
  const Entity near = pedAt(5, 0), car = vehicleAt(0, 8), far = pedAt(30, 0);
  sandbox::shock.blast = true;
  onGame([] { sandbox::shockwave(); });
  EXPECT_EQ(logLines("sandbox: shockwave 15 m, strength 40: 2 pushed"), 1);
  ASSERT_EQ(forcesOn(near).size(), 1u);
  EXPECT_GT(forcesOn(near)[0].x, 0);
  EXPECT_NEAR(forcesOn(near)[0].z, forcesOn(near)[0].x * 0.35f, 0.01f);
  ASSERT_EQ(forcesOn(car).size(), 1u);
  EXPECT_GT(forcesOn(car)[0].y, 0);
  EXPECT_TRUE(forcesOn(far).empty());
  EXPECT_EQ(worldfx::count(0x6256DACF8290A709ull), 1);  // the blast
}

TEST_F(PushTest, ForceFieldPulsesTenTimesASecond) {
  const Entity e = pedAt(3, 0);
  sandbox::field.on = true;
  for (double t : {10.0, 10.05, 10.11, 10.16, 10.22, 10.3}) tickAt(t);
  EXPECT_EQ(forcesOn(e).size(), 3u);  // 10.0, 10.11, 10.22
  sandbox::field.on = false;
  tickAt(11);
  EXPECT_EQ(forcesOn(e).size(), 3u);
}

TEST_F(PushTest, GroundSlamNeedsAJumpOnFoot) {
  car();
  onGame([] { sandbox::groundSlam(); });
  EXPECT_TRUE(hasNotice("Ground Slam: get out of the vehicle first"));
  world::change("driver", 0);
  world::change("vehicle", 0);
  onGame([] { sandbox::groundSlam(); });
  EXPECT_TRUE(hasNotice("Ground Slam: jump first"));
  EXPECT_LT(sandbox::slam.fallStart, 0);
  EXPECT_EQ(sandbox::slam.armedUntil, 0);
}

TEST_F(PushTest, ASlamArmedDuringALowJumpLandsAndPushes) {
  for (const bool god : {false, true}) {
    SCOPED_TRACE(god ? "God Mode" : "no God Mode");
    SetUp();
    player::options().godMode = god;
    if (god) onGame([] { sandbox::setInvincible(game::playerPed(), true); });
    const Entity e = pedAt(4, 0);
    // A jump that has not left the ground yet: the jump flag up, the ped on
    // its feet (the stand-in's jump is in the air at once).
    worldfx::setting("physics", "1");
    worldfx::setting("jump", "1");
    onGame([] {});
    worldfx::setting("physics", "0");
    const Pos at = where(me());
    place(me(), at.x, at.y, 30);
    double t = 50;
    onGame([] { sandbox::groundSlam(); });
    EXPECT_GT(sandbox::slam.armedUntil, 0);
    EXPECT_LT(sandbox::slam.fallStart, 0);
    worldfx::setting("lift", "3");  // high enough now
    bool started = false, landed = false;
    for (int i = 0; i < 40 && !landed; ++i) {
      t += 0.033;
      tickAt(t);
      started = started || sandbox::slam.fallStart >= 0;
      landed = started && sandbox::slam.fallStart < 0;
      if (started && !god) {
        EXPECT_TRUE(invincible(me()) || landed);
      }
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(logLines("sandbox: ground slam after"), 1);
    EXPECT_FALSE(forcesOn(e).empty());
    EXPECT_EQ(worldfx::lastWords(kShake).at(0), util::joaat("JOLT_SHAKE"));
    for (int i = 0; i < 30; ++i) tickAt(t += 0.033);  // past the 0.6 s after landing
    EXPECT_EQ(invincible(me()), god);
  }
}

TEST_F(PushTest, EarthquakeJoltsTheCameraAndFallsOffWithDistance) {
  sandbox::quake.on = true;
  sandbox::quake.radius = 0.5f;  // below 1 m: the falloff uses 1 m
  srand(7);
  const Entity car = vehicleAt(0.4f, 0);
  for (int i = 0; i < 60; ++i) tickAt(20 + 0.1 * i);
  ASSERT_GT(worldfx::count(kShake), 5);
  const std::vector<uint64_t> w = worldfx::lastWords(kShake);
  EXPECT_EQ((uint32_t)w.at(0), util::joaat("JOLT_SHAKE"));
  EXPECT_FLOAT_EQ(wordFloat(w.at(1)), 4 * 0.15f);
  // A vehicle 0.4 m off hops with e = (1 - 0.6 x 0.4 / 1) x 4.
  const std::vector<Force> f = forcesOn(car);
  ASSERT_FALSE(f.empty());
  const float e = (1 - 0.6f * 0.4f) * 4;
  for (const Force& h : f) {
    EXPECT_LE(std::fabs(h.x), 0.35f * e + 0.001f);
    EXPECT_GE(h.z, 0.2f * e - 0.001f);
    EXPECT_LE(h.z, (99.0f / 250 + 0.2f) * e + 0.001f);
  }
}

TEST_F(PushTest, AFlungPedFliesAfterAtMostOnePointTwoSeconds) {
  const Entity ped = pedAt(2, 0), car = vehicleAt(0, 5);
  onGame([&] {
    sandbox::fling(ped, game::entityCoords(game::playerPed()), 100, 30, 0.5f);
    sandbox::fling(car, game::entityCoords(game::playerPed()), 100, 30, 0.5f);
    sandbox::fling(ped, game::makeVector3(0, 0, 0), 100, 99, 9);  // a second fling changes nothing
  });
  ASSERT_EQ(sandbox::punch.flings.size(), 2u);
  EXPECT_EQ(callsOn(kCanRagdoll, ped), 1);
  // The vehicle flies at once, for 0.2 s.
  tickAt(100.05);
  EXPECT_EQ(callsOn(kSetVelocity, car), 1);
  tickAt(100.3);
  EXPECT_EQ(sandbox::punch.flings.size(), 1u);
  // The ped, never ragdolled, is nudged every 0.25 s, then carried from 1.2 s.
  double t = 100.3;
  while (t < 101.15) tickAt(t += 0.05);
  EXPECT_EQ(callsOn(kSetVelocity, ped), 0);
  EXPECT_GE(forcesOn(ped).size(), 3u);
  const Force nudge = forcesOn(ped)[0];
  EXPECT_NEAR(nudge.x, 4, 0.01f);
  EXPECT_NEAR(nudge.z, 6, 0.01f);
  tickAt(t += 0.1);
  const std::vector<uint64_t> v = worldfx::lastWords(kSetVelocity);
  ASSERT_EQ(v.at(0), ped.a);
  EXPECT_NEAR(wordFloat(v.at(2)), 30, 0.01f);
  EXPECT_NEAR(wordFloat(v.at(3)), 15, 0.01f);
  while (t < 101.7) tickAt(t += 0.05);
  EXPECT_TRUE(sandbox::punch.flings.empty());
  const int carried = callsOn(kSetVelocity, ped);
  tickAt(t += 0.05);
  EXPECT_EQ(callsOn(kSetVelocity, ped), carried);
}

TEST_F(PushTest, ARagdollingPedFliesAtOnceAndNothingPastOnePointSix) {
  const Entity ped = pedAt(0, 3);
  setRagdoll(ped, true);
  onGame([&] { sandbox::fling(ped, game::entityCoords(game::playerPed()), 10, 20, 1); });
  tickAt(10.05);
  EXPECT_EQ(callsOn(kSetVelocity, ped), 1);
  // A record that never started flying goes after 1.6 s all the same.
  setRagdoll(ped, false);
  sandbox::punch.flings.clear();
  onGame([&] { sandbox::fling(ped, game::entityCoords(game::playerPed()), 20, 20, 1); });
  sandbox::punch.flings[0].start = 20;
  tickAt(21.7);
  EXPECT_TRUE(sandbox::punch.flings.empty());
}
}  // namespace

namespace {
using namespace sandboxfx;

// With the stand-in's ballistic step: what the Sandbox pushes and launches
// moves, falls and comes to rest.
TEST_F(Fixture, PushedAndLaunchedThingsFlyAndLand) {
  worldfx::setting("physics", "1");
  const game::Entity ped = pedAt(5, 0), car = vehicleAt(0, 6);
  const Pos ped0 = where(ped), car0 = where(car);
  sandbox::shock.strength = 150;
  double t = 30;
  tickAt(t);  // the launch's 0.3 s count from the Sandbox's frame time
  onGame([] { sandbox::shockwave(); });
  onGame([&] { sandbox::launch(car, game::makeVector3(0, 0, 12)); });
  float top = car0.z;
  for (int i = 0; i < 120; ++i) {
    tickAt(t += 1.0 / 30);
    top = std::max(top, where(car).z);
  }
  EXPECT_GT(where(ped).x, ped0.x + 0.5f);  // away from the player (east of it)
  EXPECT_GT(top, car0.z + 3);             // 0.3 s at 12 m/s, then a fall
  EXPECT_NEAR(where(car).z, 30, 0.01f);   // back on the ground
  EXPECT_TRUE(sandbox::launches.empty());
  worldfx::setting("physics", "0");
}
}  // namespace
