// The Dash, the Super Punch's hit test and Chain Explosions.
#include <cmath>
#include <map>

#include "core/world.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_settings.h"

namespace pedscombat {
void setPlayerShooting(bool on, uint32_t weapon);
void setMelee(bool on, const world::Entity& target);
void setSpeed(const world::Entity& e, float speed);
void damage(const world::Entity& victim, const world::Entity& attacker, int amount);
void addWall(const float* lo, const float* hi);
}  // namespace pedscombat
namespace worldtable {
bool groundHeight(float x, float y, float* out);
}

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kForwardSpeed = 0x60ED09180606D50Bull;
constexpr uint64_t kExplode = 0x13A896288A231261ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;

world::Entity w(const Entity& e) { return {e.a, e.b}; }
float ground(float x, float y) {
  float g = 0;
  EXPECT_TRUE(worldtable::groundHeight(x, y, &g));
  return g;
}
bool dead(const Entity& e) {
  bool d = false;
  entities::with(w(e), [&](entities::State& s) { d = s.dead; });
  return d;
}
void wreck(const Entity& e) {
  onGame([&] { game::invokeNative(kExplode, e, true, false, Entity{}); });
}
void sitIn(const Entity& v) {
  entities::with(w(v), [](entities::State& s) { s.seats[0] = world::player(); });
}
// A wall across the player's way west (the camera looks along -x), dx ahead.
void wallAhead(float dx) {
  const Pos p = where(me());
  const float lo[3] = {p.x - dx - 0.5f, p.y - 5, p.z - 5}, hi[3] = {p.x - dx, p.y + 5, p.z + 5};
  pedscombat::addWall(lo, hi);
}

using HitsTest = Fixture;

TEST_F(HitsTest, DashOnFootStopsBeforeAWall) {
  struct Case {
    float wall;  // metres ahead, 0 for none
    float moved;
    const char* line;
  };
  const Case cases[] = {
      {5, 4.0f, "sandbox: dash 4.0 m (stopped before a wall)"},  // hit 4.6 m from the start, less 0.6
      {0, 12.0f, "sandbox: dash 12.0 m"},
      {30, 12.0f, "sandbox: dash 12.0 m"},  // past the probe's end
  };
  for (const Case& c : cases) {
    SetUp();
    const Pos start = where(me());
    if (c.wall > 0) wallAhead(c.wall);
    onGame([] { sandbox::dash(); });
    const Pos end = where(me());
    EXPECT_NEAR(start.x - end.x, c.moved, 0.01f) << c.wall;
    EXPECT_NEAR(end.y, start.y, 0.01f);
    EXPECT_EQ(logLines(c.line), 1) << c.line;
  }
}

TEST_F(HitsTest, DashWithTooLittleRoomDoesNothing) {
  const Pos start = where(me());
  wallAhead(0.9f);  // 0.5 m from the start: -0.1 m free
  onGame([] { sandbox::dash(); });
  EXPECT_TRUE(hasNotice("Something is in the way"));
  EXPECT_NEAR(where(me()).x, start.x, 0.001f);
  EXPECT_EQ(logLines("sandbox: dash"), 0);
}

TEST_F(HitsTest, DashKeepsTheHeightAboveTheGround) {
  worldfx::setting("slope", "1");
  const Pos start = where(me());
  onGame([] { sandbox::dash(); });
  const Pos end = where(me());
  ASSERT_NEAR(start.x - end.x, 12, 0.01f);
  const float rise = ground(end.x, end.y) - ground(start.x, start.y);
  EXPECT_GT(rise, 0.5f);  // onto the slope
  EXPECT_NEAR(end.z - start.z, rise, 0.01f);
  EXPECT_NEAR(end.z - ground(end.x, end.y), start.z - ground(start.x, start.y), 0.01f);
}

TEST_F(HitsTest, DashInAVehicleKeepsItsSpeedAboveOneMetreASecond) {
  for (float speed : {20.0f, 0.5f}) {
    SetUp();
    const Entity v = car();
    pedscombat::setSpeed(w(v), speed);
    const Pos start = where(v);
    onGame([] { sandbox::dash(); });
    const Pos end = where(v);
    EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), 12, 0.01f);
    const std::vector<uint64_t> set = lastCallOn(kForwardSpeed, v);
    if (speed > 1) {
      ASSERT_EQ(set.size(), 4u);
      EXPECT_FLOAT_EQ(wordFloat(set[2]), speed);
    } else {
      EXPECT_TRUE(set.empty());
    }
  }
}

struct PunchTest : Fixture {
  void TearDown() override {
    pedscombat::setPlayerShooting(false, 0);
    pedscombat::setMelee(false, {0, 0});
    Fixture::TearDown();
  }
  // One frame; the player shooting during it or not.
  void frame(double now, bool shooting) {
    pedscombat::setPlayerShooting(shooting, 0x1B06D571);
    tickAt(now);
    pedscombat::setPlayerShooting(false, 0);
  }
  bool flung(const Entity& e) {
    for (const sandbox::Fling& f : sandbox::punch.flings)
      if (f.entity == e) return true;
    return false;
  }
};

TEST_F(PunchTest, OnlyAHitThatLandsThrows) {
  struct Case {
    const char* what;
    double hurtAt;  // after the last shot at 10
    int damage;
    bool melee, isTarget;
    bool thrown;
    const char* line;
  };
  const Case cases[] = {
      {"a shot's wound", 0.2, 20, false, false, false, nullptr},
      {"hurt 0.6 s after the last shot", 0.6, 20, false, false, true,
       "sandbox: super punch ped at 2.0 m (melee 0, target 0)"},
      {"no health lost", 0.6, 0, false, false, false, nullptr},
      {"in a melee action", 0.2, 20, true, false, true, "sandbox: super punch ped at 2.0 m (melee 1, target 0)"},
      {"the melee target", 0.2, 20, false, true, true, "sandbox: super punch ped at 2.0 m (melee 0, target 1)"},
  };
  for (const Case& c : cases) {
    SetUp();
    sandbox::punch.on = true;
    const Entity ped = pedAt(2, 0);
    frame(10, true);
    pedscombat::damage(w(ped), world::player(), c.damage);
    pedscombat::setMelee(c.melee, c.isTarget ? w(ped) : world::Entity{0, 0});
    frame(10 + c.hurtAt, false);
    EXPECT_EQ(flung(ped), c.thrown) << c.what;
    if (c.line) {
      EXPECT_EQ(logLines(c.line), 1) << c.what;
    }
    pedscombat::setMelee(false, {0, 0});
  }
}

TEST_F(PunchTest, NeverThePlayerFarOnesOrThoseNotHurtByThePlayer) {
  sandbox::punch.on = true;
  const Entity far = pedAt(7, 0), other = pedAt(0, 2);
  const Entity stranger = pedAt(20, 20);
  pedscombat::setMelee(true, {0, 0});
  frame(10, false);
  pedscombat::damage(w(far), world::player(), 20);
  pedscombat::damage(w(other), w(stranger), 20);  // hurt, by someone else
  frame(10.1, false);
  EXPECT_FALSE(flung(far));
  EXPECT_FALSE(flung(other));
  EXPECT_FALSE(flung(me()));
}

TEST_F(PunchTest, PunchShockwaveThrowsThoseNearTheTarget) {
  sandbox::punch.on = sandbox::punch.shockwave = true;
  const Entity target = pedAt(2, 0), near = pedAt(2, 5), beyond = pedAt(2, -7);
  frame(10, false);
  pedscombat::damage(w(target), world::player(), 20);
  pedscombat::setMelee(true, w(target));
  worldfx::clear();
  frame(10.1, false);
  ASSERT_TRUE(flung(target));
  const std::vector<Force> f = forcesOn(near);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_GT(f[0].y, 0);  // away from the target, along +y
  EXPECT_NEAR(f[0].z, std::hypot(f[0].x, f[0].y) * 0.4f, 0.01f);
  EXPECT_TRUE(forcesOn(beyond).empty());  // 7 m from the target
}

struct ChainTest : Fixture {
  std::map<uint64_t, double> blewAt;
  // Frames every 0.05 s from..to, noting when each vehicle first is a wreck.
  void run(double from, double to, const std::vector<Entity>& watch) {
    for (double t = from; t <= to + 1e-9; t += 0.05) {
      tickAt(t);
      for (const Entity& v : watch)
        if (dead(v) && !blewAt.count(v.a)) blewAt[v.a] = t;
    }
  }
};

TEST_F(ChainTest, AWreckSetsOffItsNeighboursEachAtItsOwnTime) {
  sandbox::chain.on = true;
  const Entity first = vehicleAt(0, 20), a = vehicleAt(7, 20), b = vehicleAt(-7, 20), c = vehicleAt(14, 20);
  tickAt(10);
  wreck(first);
  tickAt(10.1);
  ASSERT_EQ(sandbox::chain.pending.size(), 2u);  // a and b; c is 14 m away
  for (const sandbox::Until& p : sandbox::chain.pending) {
    EXPECT_TRUE(p.entity == a || p.entity == b);
    EXPECT_GE(p.until, 10.1 + 0.3 - 1e-9);
    EXPECT_LE(p.until, 10.1 + 0.7);
  }
  std::map<uint64_t, double> due;
  for (const sandbox::Until& p : sandbox::chain.pending) due[p.entity.a] = p.until;
  run(10.15, 12, {a, b, c});
  for (const Entity& v : {a, b}) {
    ASSERT_TRUE(blewAt.count(v.a));
    EXPECT_GE(blewAt[v.a], due[v.a] - 1e-9);  // not before its own time
    EXPECT_LT(blewAt[v.a], due[v.a] + 0.05 + 1e-9);
  }
  ASSERT_TRUE(blewAt.count(c.a));  // a's neighbour
  EXPECT_GT(blewAt[c.a], blewAt[a.a] + 0.3 - 1e-9);
}

TEST_F(ChainTest, PendingOnesGoOffAfterSwitchingOffAndOldWrecksStartNothing) {
  sandbox::chain.on = true;
  const Entity first = vehicleAt(0, 20), a = vehicleAt(7, 20);
  tickAt(10);
  wreck(first);
  tickAt(10.1);
  ASSERT_EQ(sandbox::chain.pending.size(), 1u);
  sandbox::chain.on = false;
  run(10.15, 11, {a});
  EXPECT_TRUE(dead(a));
  EXPECT_TRUE(sandbox::chain.alive.empty());

  // On again: both are old wrecks now, and a third next to them starts nothing.
  const Entity b = vehicleAt(0, 27);
  sandbox::chain.on = true;
  run(11.05, 13, {b});
  EXPECT_FALSE(dead(b));
  EXPECT_TRUE(sandbox::chain.pending.empty());
}

TEST_F(ChainTest, APendingExplosionOfTheCarThePlayerTookIsDropped) {
  sandbox::chain.on = true;
  const Entity first = vehicleAt(0, 20), a = vehicleAt(7, 20);
  tickAt(10);
  wreck(first);
  tickAt(10.1);
  ASSERT_EQ(sandbox::chain.pending.size(), 1u);
  sitIn(a);
  worldfx::clear();
  run(10.15, 11.5, {a});
  EXPECT_FALSE(dead(a));
  EXPECT_EQ(worldfx::count(kExplode), 0);
  EXPECT_TRUE(sandbox::chain.pending.empty());
}

}  // namespace
