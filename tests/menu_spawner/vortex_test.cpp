// The Tornado and the Black Hole against the stand-in's world: what they
// catch, throw, hold and swallow, and their particle slots.
#include <cmath>

#include "core/create.h"
#include "core/world.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_settings.h"

namespace tgptfx {
// Declared by hand, so both signatures must stay equal to the definitions. The tests read live()
// as the number of effects still running.
size_t kept();
size_t live();
}  // namespace tgptfx

namespace {
using namespace sandboxfx;
using game::Entity;

// In the words recorded for this call, the x component is at index 2.
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kDrawLight = 0xF206D80B2D261FB3ull;

world::Entity w(const Entity& e) { return {e.a, e.b}; }
// Starts from true, so an entity whose state is not visited reads as having gravity.
bool gravityOf(const Entity& e) {
  bool g = true;
  entities::with(w(e), [&](entities::State& s) { g = s.gravity; });
  return g;
}
bool caught(const std::vector<sandbox::Caught>& list, const Entity& e) {
  for (const sandbox::Caught& c : list)
    if (c.entity == e) return true;
  return false;
}
// Writes only the seat; the player's own position is not changed here.
void sitIn(const Entity& v) {
  entities::with(w(v), [](entities::State& s) { s.seats[0] = world::player(); });
}
// Frames from..to every 0.1 s.
void frames(double from, double to) {
  // Adding 0.1 repeatedly drifts, so the small margin keeps the last frame: frames(10, 10.5) gives
  // six ticks.
  for (double t = from; t <= to + 1e-9; t += 0.1) tickAt(t);
}

struct VortexTest : Fixture {
  // A tornado that stays put dx east of the player, on the ground.
  game::Vector3 tornadoAt(float dx) {
    const Pos p = where(me());
    sandbox::tornado.on = sandbox::tornado.placed = true;
    // A test that wants another movement must set it after this call, as the follow test does.
    sandbox::tornado.movement = 2;
    sandbox::tornado.position = sandbox::tornado.wanderTarget = game::makeVector3(p.x + dx, p.y, p.z - 1);
    return sandbox::tornado.position;
  }
  game::Vector3 holeAt(float dx, float dz) {
    const Pos p = where(me());
    sandbox::hole.on = sandbox::hole.placed = true;
    sandbox::hole.centre = game::makeVector3(p.x + dx, p.y, p.z + dz);
    return sandbox::hole.centre;
  }
};

TEST_F(VortexTest, TheTornadosSmokeSlotsFollowItsRadius) {
  struct Case {
    float radius;
    size_t smoke;
  };
  const Case cases[] = {{5, 20}, {8, 40}, {10, 60}, {30, 60}};
  tornadoAt(30);
  double t = 10;
  for (const Case& c : cases) {
    sandbox::tornado.radius = c.radius;
    // t runs on across the cases, so time never goes backwards when the radius changes.
    for (int i = 0; i < 5; ++i) tickAt(t += 0.1);                       // the asset loads after a few frames
    EXPECT_EQ(sandbox::tornado.slots.size(), c.smoke + 1) << c.radius;  // and the dirt
    // Slots left running would add up: the second case would count 21 + 41 = 62 instead of 41.
    EXPECT_EQ(tgptfx::live(), c.smoke + 1) << c.radius;                 // the old ones stopped
  }
  sandbox::tornado.on = false;
  tickAt(t += 0.1);
  EXPECT_TRUE(sandbox::tornado.slots.empty());
  EXPECT_EQ(tgptfx::live(), 0u);
  EXPECT_TRUE(sandbox::effects.empty());
}

TEST_F(VortexTest, LookNothingStartsNoEffectAndStillCatches) {
  const game::Vector3 at = tornadoAt(20);
  sandbox::tornado.look = 2;
  const Entity ped = pedAt(22, 0);
  // Seven ticks, more than the five that are enough for the asset in the smoke test, so a count of
  // zero cannot just mean it was still loading.
  frames(10, 10.6);
  EXPECT_TRUE(caught(sandbox::tornado.caught, ped));
  EXPECT_EQ(tgptfx::kept(), 0u);
  EXPECT_TRUE(sandbox::tornado.slots.empty());
  (void)at;
}

TEST_F(VortexTest, WhatIsThrownOutOfTheTopIsImmuneForFourSeconds) {
  const game::Vector3 at = tornadoAt(20);
  sandbox::tornado.look = 2;
  const Entity ped = pedAt(22, 0);
  tickAt(10);
  ASSERT_TRUE(caught(sandbox::tornado.caught, ped));
  place(ped, at.x + 2, at.y, at.z + 46);  // past the 45 m top
  tickAt(10.05);
  EXPECT_FALSE(caught(sandbox::tornado.caught, ped));
  const std::vector<uint64_t> v = lastCallOn(kSetVelocity, ped);
  ASSERT_GE(v.size(), 4u);
  EXPECT_FLOAT_EQ(wordFloat(v[2]), 0.8f * 25);  // outward, along +x
  EXPECT_FLOAT_EQ(wordFloat(v[3]), 4);
  EXPECT_TRUE(gravityOf(ped));
  // Within reach again at once, so only the immunity can keep the ped free.
  place(ped, at.x + 2, at.y, at.z + 1);  // back inside
  // Thrown out at 10.05, the ped is immune until 14.05. These frames end before that moment and
  // the next ones start after it.
  frames(10.1, 13.9);
  EXPECT_FALSE(caught(sandbox::tornado.caught, ped));
  frames(14.1, 14.3);
  EXPECT_TRUE(caught(sandbox::tornado.caught, ped));
}

TEST_F(VortexTest, FollowsYouStopsOneMetreShort) {
  tornadoAt(10);
  sandbox::tornado.movement = 1;
  sandbox::tornado.look = 2;
  frames(10, 13);
  const Pos p = where(me());
  // Height is left out, since tornadoAt puts the tornado 1 m below the player's position.
  const float d = std::hypot(sandbox::tornado.position.x - p.x, sandbox::tornado.position.y - p.y);
  EXPECT_LE(d, 1.0f);
  // From 10 m, 15 steps leave 1.0 m. If rounding leaves slightly more, one further step ends at
  // 0.4 m, which the lower bound still admits.
  EXPECT_GT(d, 0.35f);  // steps of 0.6 m: it stops once within 1 m
}

TEST_F(VortexTest, ACaughtCarThePlayerGetsIntoIsLetGoNeverSwallowed) {
  const game::Vector3 c = holeAt(10, 2);
  sandbox::hole.look = 2;
  const Entity v = vehicleAt(14, 0);
  tickAt(10);
  ASSERT_TRUE(caught(sandbox::hole.caught, v));
  // Seated before the car is moved to the core, so the next tick finds both conditions at once and
  // letting go has to win over swallowing.
  sitIn(v);
  place(v, c.x, c.y, c.z);  // at the core
  tickAt(10.05);
  EXPECT_TRUE(exists(v));
  EXPECT_FALSE(caught(sandbox::hole.caught, v));
  EXPECT_TRUE(gravityOf(v));
  // The player is still seated, so these frames show that the car is not caught again.
  frames(10.1, 10.5);
  EXPECT_TRUE(exists(v));
  EXPECT_FALSE(caught(sandbox::hole.caught, v));
  EXPECT_EQ(sandbox::hole.swallowed, 0);
}

TEST_F(VortexTest, TheTornadoLetsGoOfACarThePlayerGetsInto) {
  tornadoAt(20);
  sandbox::tornado.look = 2;
  const Entity v = vehicleAt(22, 0);
  tickAt(10);
  ASSERT_TRUE(caught(sandbox::tornado.caught, v));
  sitIn(v);
  // Release may take up to five ticks here; the black hole test expects it after one.
  frames(10.05, 10.45);
  EXPECT_FALSE(caught(sandbox::tornado.caught, v));
  EXPECT_TRUE(gravityOf(v));
}

TEST_F(VortexTest, TheCoreSwallowsOnlyWhatItMay) {
  struct Case {
    bool swallow, mission, menuMade;
    bool deleted;
  };
  const Case cases[] = {
      {true, false, false, true},
      {false, false, false, false},  // piles up at the core
      {true, true, false, false},    // a story mission vehicle: held
      {true, true, true, true},      // one the menu made
  };
  for (const Case& k : cases) {
    // Called again for each case to start from fresh state. Without it the last case would count 2
    // swallowed, because the first one already swallowed a car.
    SetUp();
    const game::Vector3 c = holeAt(10, 2);
    sandbox::hole.look = 2;
    sandbox::hole.swallow = k.swallow;
    const Entity v = vehicleAt(16, 0);  // outside the core at first
    entities::with(w(v), [&](entities::State& s) { s.mission = k.mission; });
    if (k.menuMade) game::noteMenuSpawned(v);
    tickAt(10);
    ASSERT_TRUE(caught(sandbox::hole.caught, v));
    place(v, c.x + 1, c.y, c.z);  // inside the 3 m core
    // Drops the calls of the first tick, so the velocity read below can only come from the tick at
    // the core.
    worldfx::clear();
    tickAt(10.05);
    EXPECT_EQ(!exists(v), k.deleted) << k.swallow << k.mission << k.menuMade;
    EXPECT_EQ(sandbox::hole.swallowed, k.deleted ? 1 : 0);
    if (!k.deleted) {
      EXPECT_TRUE(caught(sandbox::hole.caught, v));
      EXPECT_FALSE(gravityOf(v));
      const std::vector<uint64_t> vel = lastCallOn(kSetVelocity, v);
      ASSERT_GE(vel.size(), 4u);
      // The car is 1 m from the centre along +x, so the pull is -1 on x.
      EXPECT_FLOAT_EQ(wordFloat(vel[2]), -1);  // towards the centre
    }
    // Keeps the mark of a menu-made vehicle from reaching the next case or a later test.
    game::clearMenuSpawned();
  }
}

TEST_F(VortexTest, TheBlackHolesSlotsAndLightAndADroppedEffectRestarts) {
  const game::Vector3 c = holeAt(30, 8);
  for (double t = 10; t < 10.6; t += 0.1) tickAt(t);
  ASSERT_EQ(sandbox::hole.slots.size(), 26u);
  EXPECT_EQ(tgptfx::live(), 26u);
  const std::vector<uint64_t> light = worldfx::lastWords(kDrawLight);
  ASSERT_GE(light.size(), 7u);
  EXPECT_FLOAT_EQ(wordFloat(light[0]), c.x);
  EXPECT_EQ((int)light[2], 150);
  EXPECT_EQ((int)light[4], 255);
  EXPECT_FLOAT_EQ(wordFloat(light[5]), 8 * 3 + 15);
  // Copied before the tick, because the restart puts a new handle in the same slot.
  const int dropped = sandbox::hole.slots[18].handle;
  worldfx::setting("ptfx-drop", std::to_string(dropped));
  tickAt(10.7);
  EXPECT_GT(sandbox::hole.slots[18].handle, 0);
  EXPECT_NE(sandbox::hole.slots[18].handle, dropped);
  // Still 26: the dropped effect was replaced, not joined by an extra one.
  EXPECT_EQ(tgptfx::live(), 26u);
  // The hole stays on; changing the look alone must stop its particles within one tick.
  sandbox::hole.look = 1;
  tickAt(10.8);
  EXPECT_TRUE(sandbox::hole.slots.empty());
  EXPECT_EQ(tgptfx::live(), 0u);
}

TEST_F(VortexTest, AllOffLetsEverythingGo) {
  holeAt(10, 2);
  // On the other side of the player from the hole, so each vortex has its own catch.
  tornadoAt(-20);
  // A look with particles, so that allOff has effects to stop.
  sandbox::hole.look = sandbox::tornado.look = 0;
  const Entity a = vehicleAt(14, 0), b = pedAt(-22, 0);
  frames(10, 10.5);
  ASSERT_TRUE(caught(sandbox::hole.caught, a));
  ASSERT_TRUE(caught(sandbox::tornado.caught, b));
  ASSERT_GT(tgptfx::live(), 0u);
  // No tick follows, so gravity, effects and switches must all be settled by the call itself,
  // whereas the smoke test allows a tick after switching off.
  onGame([] { sandbox::allOff(); });
  EXPECT_TRUE(gravityOf(a));
  EXPECT_TRUE(gravityOf(b));
  EXPECT_EQ(tgptfx::live(), 0u);
  EXPECT_TRUE(sandbox::effects.empty());
  EXPECT_FALSE(sandbox::hole.on || sandbox::tornado.on);
}

}  // namespace
