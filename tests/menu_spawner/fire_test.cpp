// The Fire Trail, Ignition Touch, the Meteor Shower, the Ejector Seat and
// Zombie Mode against the stand-in's world.
#include <algorithm>
#include <cmath>

#include "core/world.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_settings.h"

namespace tgfires {
size_t burning();
void setOnFire(const world::Entity& e, bool on);
bool isOnFire(const world::Entity& e);
}  // namespace tgfires
namespace tgptfx {
// These hand-written declarations are not checked against the definitions by the compiler: a
// changed parameter list shows up at link time at the earliest.
size_t live();
}
namespace pedscombat {
void setSpeed(const world::Entity& e, float speed);
}

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ull;
constexpr uint64_t kNoCollision = 0x7DDC3C721FC840F9ull;
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kTaskCombat = 0xF8453B7B0E991B7Bull;
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;  // CLEAR_PED_TASKS
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;

world::Entity w(const Entity& e) { return {e.a, e.b}; }
// The flag is copied out inside the callback; the result stays false if the callback doesn't run.
bool dead(const Entity& e) {
  bool d = false;
  entities::with(w(e), [&](entities::State& s) { d = s.dead; });
  return d;
}

using FireTrailTest = Fixture;

TEST_F(FireTrailTest, StandingStillStartsNoFire) {
  sandbox::trail.on = true;
  for (double t = 10; t < 12; t += 0.05) tickAt(t);
  EXPECT_TRUE(sandbox::trail.fires.empty());
  EXPECT_EQ(tgfires::burning(), 0u);
}

// The limit of five is enforced a tick late: the sixth fire is in the list at the end of the tick
// that lights it, and the following tick removes the oldest. The loop therefore stops at six and
// one more tick is run.
TEST_F(FireTrailTest, RunningLeavesFiresSpacedApartAndTheOldestGoesAtTheSixth) {
  sandbox::trail.on = true;
  sandbox::trail.most = 5;
  // Longer than the run: 400 steps of 0.05 s are 20 s, so a fire that goes has gone because of the
  // limit, not its age.
  sandbox::trail.burnTime = 60;
  double t = 10;
  Pos p = where(me());
  size_t most = 0;
  for (int i = 0; i < 400 && sandbox::trail.fires.size() < 6; ++i) {
    place(me(), p.x -= 0.5f, p.y, p.z);  // 10 m/s west
    tickAt(t += 0.05);
    most = std::max(most, sandbox::trail.fires.size());
  }
  ASSERT_EQ(sandbox::trail.fires.size(), 6u);
  for (size_t i = 1; i < sandbox::trail.fires.size(); ++i) {
    const game::Vector3 a = sandbox::trail.fires[i - 1].position, b = sandbox::trail.fires[i].position;
    // Fires are dropped on the way, not at the player's feet, so neighbours must be at least 2.5 m
    // apart, less a little for float rounding.
    EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 2.5f - 1e-3f);
  }
  // The newest fire is at the back of the list and the oldest at the front. Walking west lowers x,
  // so a fire behind the player has the larger x.
  const game::Vector3 behind = sandbox::trail.fires.back().position;
  EXPECT_GE(behind.x - p.x, 2.5f);  // behind the player
  const game::Vector3 oldest = sandbox::trail.fires.front().position;
  // With the trail off the next tick lights nothing new, so the drop from six to five shows the
  // removal alone. Fires already lit burn on, while the marks of the path are cleared.
  sandbox::trail.on = false;
  tickAt(t += 0.05);
  ASSERT_EQ(sandbox::trail.fires.size(), 5u);
  EXPECT_EQ(tgfires::burning(), 5u);
  EXPECT_NE(sandbox::trail.fires.front().position.x, oldest.x);
  EXPECT_TRUE(sandbox::trail.marks.empty());
}

// Under a roof (a shop, a tunnel) the fires start on the street, the first
// ground under the trail, not on the roof above it.
TEST_F(FireTrailTest, UnderARoofTheFiresStartOnTheGroundBelow) {
  sandbox::trail.on = true;
  sandbox::trail.burnTime = 60;
  auto street = [](float x, float y) { return 29.0f + 0.01f * (x - 100.0f) + 0.02f * (y + 200.0f); };
  float x = 528;
  place(me(), x, -200, street(x, -200) + 1.0f);
  double t = 10;
  for (int i = 0; i < 40; ++i) {
    x -= 0.5f;  // 10 m/s west
    place(me(), x, -200, street(x, -200) + 1.0f);
    tickAt(t += 0.05);
  }
  ASSERT_FALSE(sandbox::trail.fires.empty());
  for (const auto& f : sandbox::trail.fires)
    EXPECT_NEAR(f.position.z, street(f.position.x, f.position.y), 0.01f) << f.position.x;
}

using IgnitionTest = Fixture;

// On foot the distance alone decides. In a vehicle a ped 2 m off catches at any speed tried, one
// 2.8 m off needs the speed, and one 3.5 m off is out of reach even then.
TEST_F(IgnitionTest, OnFootWithinTouchDistanceAndInAVehicleByTouchOrSpeed) {
  struct Case {
    bool inVehicle;
    // Despite its name, dx is handed to pedAt as the second offset, so it moves the ped along y,
    // to the side of the player or the car.
    float dx, speed;
    bool catches;
  };
  const Case cases[] = {
      {false, 1.2f, 0, true}, {false, 2.0f, 0, false},  // Touch Distance 1.5
      {true, 2.0f, 0, true},                            // the car touches it
      {true, 2.8f, 0, false}, {true, 2.8f, 5, true},    // slow, or fast within 3 m
      {true, 3.5f, 5, false},
  };
  for (const Case& c : cases) {
    SetUp();
    sandbox::ignite.on = true;
    float x = 0;
    if (c.inVehicle) {
      const Entity v = car();
      pedscombat::setSpeed(w(v), c.speed);
      // pedAt counts from the player, not from the car, so the car's own x offset is added to put
      // the ped level with it.
      x = where(v).x - where(me()).x;
    }
    const Entity ped = pedAt(x, c.dx);
    for (int i = 0; i < 5; ++i) tickAt(10 + 0.05 * i);
    EXPECT_EQ(tgfires::isOnFire(w(ped)), c.catches) << c.inVehicle << " " << c.dx << " " << c.speed;
    if (c.catches) {
      // The ped stays within reach for five ticks, yet it gets one record and one log line: a ped
      // already lit isn't lit again.
      ASSERT_EQ(sandbox::ignite.burning.size(), 1u);
      EXPECT_EQ(logLines(c.inVehicle ? "(your vehicle)" : "sandbox: ignition touch: a ped at"), 1);
    }
  }
}

// Nobody seated in the player's vehicle catches, whichever seat the player
// has; a ped just beside it still does.
TEST_F(IgnitionTest, NobodyInYourVehicleCatches) {
  struct Case {
    const char* what;
    int seat;        // the ped's seat (-1 the driver's), or 9: beside the car
    bool playerRides;  // the player in the front passenger seat
    bool catches;
  };
  const Case cases[] = {
      {"a passenger while you drive", 0, false, false},
      {"the driver while you ride", -1, true, false},
      {"a ped beside the car", 9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    sandbox::ignite.on = true;
    const Entity v = car();
    pedscombat::setSpeed(w(v), 5);
    const float x = where(v).x - where(me()).x;
    const Entity ped = pedAt(x, c.seat == 9 ? 2.0f : 0.0f);
    entities::with(w(v), [&](entities::State& s) {
      // The player is copied from the driver's seat to the passenger's before the next line may
      // put the ped in the driver's seat. The other way round the ped would be copied and the
      // player lost from the car.
      if (c.playerRides) s.seats[1] = s.seats[0];
      // seats starts with the driver, whose seat number is -1, so the index is the seat number
      // plus one: -1 gives seats[0] and 0 gives seats[1].
      if (c.seat != 9) s.seats[c.seat + 1] = w(ped);
    });
    for (int i = 0; i < 5; ++i) tickAt(10 + 0.05 * i);
    EXPECT_EQ(tgfires::isOnFire(w(ped)), c.catches);
  }
}

TEST_F(IgnitionTest, TheBigFlameEndsAfterFlameTimeAndYouAreFireproof) {
  // Done before the first tick, so that the flame can start together with the fire; the effect
  // handle checked below must be above zero.
  for (int i = 0; i < 4; ++i) onGame([] { sandbox::effectAssetReady(); });  // the asset loaded
  sandbox::ignite.on = true;
  const Entity ped = pedAt(1, 0);
  tickAt(10);
  ASSERT_EQ(sandbox::ignite.burning.size(), 1u);
  EXPECT_GT(sandbox::ignite.burning[0].effect, 0);
  EXPECT_EQ(tgptfx::live(), 1u);
  // With fireproof still on, the next tick puts the player's fire out. The same step near the end,
  // with fireproof off, leaves it burning.
  tgfires::setOnFire(world::player(), true);
  tickAt(10.1);
  EXPECT_FALSE(tgfires::isOnFire(world::player()));
  EXPECT_EQ(sandbox::ignite.burning.size(), 1u);  // lit once
  // The ped was lit at 10, so the flame is still live after 5.9 s and gone after 6.05 s.
  tickAt(15.9);
  EXPECT_EQ(tgptfx::live(), 1u);
  place(ped, 300, -200, 30);  // out of reach, or it would be lit again
  tickAt(16.05);
  EXPECT_TRUE(sandbox::ignite.burning.empty());
  EXPECT_EQ(tgptfx::live(), 0u);
  EXPECT_TRUE(sandbox::effects.empty());
  // Flame and fire are separate: the end of the flame drops the record and the effect handle but
  // leaves the ped's own fire alone.
  EXPECT_TRUE(tgfires::isOnFire(w(ped)));  // it burns on
  EXPECT_EQ(logLines("sandbox: ignition touch: a ped at 1.0 m"), 1);
  sandbox::ignite.fireproof = false;
  tgfires::setOnFire(world::player(), true);
  tickAt(17.2);
  EXPECT_TRUE(tgfires::isOnFire(world::player()));
}

using MeteorTest = Fixture;

// A safe radius of 50 in a shower of radius 10 would leave nowhere to strike. It is held to 1 m
// less than the radius, so the strikes land between 9 and 10 m from the player.
TEST_F(MeteorTest, TheSafeRadiusNeverReachesTheEdge) {
  sandbox::meteor.on = true;
  sandbox::meteor.radius = 10;
  sandbox::meteor.safeRadius = 50;
  sandbox::meteor.rate = 10;
  const Pos p = where(me());
  int n = 0;
  // At ten a second a strike is due every 0.1 s; steps of 0.11 s make one due on each tick.
  for (double t = 10; t < 13; t += 0.11) {
    worldfx::clear();
    tickAt(t);
    const std::vector<uint64_t> e = worldfx::lastWords(kAddExplosion);
    if (e.empty()) continue;
    ++n;
    // x and y share the first word of the call: wordFloat reads x from it, and y when its second
    // argument is true.
    const float d = std::hypot(wordFloat(e[0]) - p.x, wordFloat(e[0], true) - p.y);
    EXPECT_GE(d, 9 - 1e-3f);
    EXPECT_LE(d, 10 + 1e-3f);
  }
  EXPECT_GE(n, 25);  // one each frame
}

// The rate is raised to 0.1 a second. Taken as given, 0.01 would mean 100 s between strikes and a
// single one in this run; the loop ends at 29.5, before a third is due at 30.
TEST_F(MeteorTest, ARateBelowATenthIsOneEveryTenSeconds) {
  sandbox::meteor.on = true;
  sandbox::meteor.rate = 0.01f;
  for (double t = 10; t < 29.95; t += 0.5) tickAt(t);
  EXPECT_EQ(worldfx::count(kAddExplosion), 2);  // at 10 and 20
}

struct EjectTest : Fixture {
  void TearDown() override {
    // God mode lives in the player's options, outside the sandbox state, so it is put back here
    // even when a test stops at a failed ASSERT.
    player::options().godMode = false;
    Fixture::TearDown();
  }
  float upward() {
    const std::vector<uint64_t> v = lastCallOn(kSetVelocity, me());
    // An entity takes two words, then x and y share one, so z is word 3. NAN stands for no call;
    // it equals nothing, itself included, so callers must test it with isnan.
    return v.size() >= 4 ? wordFloat(v[3]) : NAN;
  }
  // The SET_ENTITY_NO_COLLISION_ENTITY calls since the last clear: their flags.
  std::vector<bool> collisionFlags() {
    std::vector<bool> out;
    for (const worldfx::Call& c : worldfx::calls())
      if (c.id == kNoCollision && c.words.size() >= 5) out.push_back(c.words[4] != 0);
    return out;
  }
};

TEST_F(EjectTest, OnFootItAsksForAVehicle) {
  onGame([] { sandbox::eject(); });
  EXPECT_EQ(logLines("Get in a vehicle first"), 1);
  EXPECT_EQ(worldfx::count(kSetVelocity), 0);
}

TEST_F(EjectTest, ThrustRisesToFullInATenthAndHoldsToFourTenths) {
  const Entity v = car();
  sandbox::ejector.blowUp = true;
  // Sets the clock to 10 before the launch, as the steps below are counted from that time.
  tickAt(10);
  worldfx::clear();
  onGame([] { sandbox::eject(); });
  EXPECT_FLOAT_EQ(upward(), 0.4f * 35);
  EXPECT_EQ(collisionFlags(), (std::vector<bool>{true, true}));
  EXPECT_TRUE(invincible(me()));
  struct Step {
    double at;
    float want;  // NAN: not set this frame
  };
  const Step steps[] = {{10.05, 0.7f * 35}, {10.1, 35}, {10.3, 35}, {10.39, 35}, {10.45, NAN}};
  for (const Step& s : steps) {
    worldfx::clear();
    tickAt(s.at);
    if (std::isnan(s.want)) {
      EXPECT_TRUE(std::isnan(upward())) << s.at;
    } else {
      EXPECT_NEAR(upward(), s.want, 1e-3f) << s.at;
    }
    EXPECT_EQ(dead(v), s.at > 10.4) << s.at;  // blown up once clear of it
  }
  // The player and the vehicle stay apart for one second: nothing is written at 0.95 s, and the
  // two calls that end it come by 1.05 s.
  worldfx::clear();
  tickAt(10.95);
  EXPECT_TRUE(collisionFlags().empty());
  tickAt(11.05);
  EXPECT_EQ(collisionFlags(), (std::vector<bool>{false, false}));
}

// Turn Everything Off (and so Unload) or a reload's chain within the second
// after the launch: the player and the vehicle collide again at once, and
// the tick writes nothing more later.
TEST_F(EjectTest, AllOffRightAfterTheLaunchLetsPlayerAndVehicleCollide) {
  for (const bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "a reload" : "Turn Everything Off");
    SetUp();
    car();
    tickAt(10);
    onGame([] { sandbox::eject(); });
    world::change("driver", 0);
    // Drops the launch's own two calls, so the flags read next come from the switching off alone.
    worldfx::clear();
    if (reload)
      onGame([] { sandbox::shutdown(); });
    else
      onGame([] { sandbox::allOff(); });
    EXPECT_EQ(collisionFlags(), (std::vector<bool>{false, false}));
    worldfx::clear();
    tickAt(11.05);
    EXPECT_TRUE(collisionFlags().empty());
  }
}

// In the first second the player stays protected even on the ground, so the launch itself can't
// count as a landing. After that, touching the ground ends it, and so do twenty seconds even in
// mid-air.
TEST_F(EjectTest, SafeLandingLastsWhileInTheAirUpToTwentySeconds) {
  struct Case {
    double at;
    float height;  // above the ground
    bool stillSafe;
  };
  const Case cases[] = {{10.9, 0, true}, {11.5, 20, true}, {11.5, 0, false}, {29.9, 20, true}, {30.2, 20, false}};
  for (const Case& c : cases) {
    SetUp();
    car();
    tickAt(10);
    onGame([] { sandbox::eject(); });
    world::change("driver", 0);
    const Pos p = where(me());
    place(me(), p.x, p.y, 30 + c.height);
    tickAt(c.at);
    EXPECT_EQ(invincible(me()), c.stillSafe) << c.at << " " << c.height;
  }
}

// With God Mode on, the ejector must leave invincibility alone from launch to switch-off: one call
// to end its own protection would also end God Mode's. Hence no call at all is expected, not even
// one that switches it on.
TEST_F(EjectTest, GodModeIsNeverSwitchedOffByTheLanding) {
  player::options().godMode = true;
  car();
  tickAt(10);
  worldfx::clear();
  onGame([] { sandbox::eject(); });
  world::change("driver", 0);
  for (double t = 10.1; t < 12; t += 0.1) tickAt(t);
  onGame([] { sandbox::allOff(); });
  EXPECT_EQ(callsOn(kInvincible, me()), 0);
}

struct ZombieTest : Fixture {
  std::vector<Entity> peds;
  void crowd(int n) {
    // Rows of nine, 3 m apart, starting 4 m from the player. Ped 13 is in column 4 of row 1, at
    // offset (0, 7).
    for (int i = 0; i < n; ++i) peds.push_back(pedAt(float(i % 9) * 3 - 12, float(i / 9) * 3 + 4));
  }
  // The target of the zombie's last TASK_COMBAT_PED; zero for none.
  Entity targetOf(const Entity& z) {
    const std::vector<uint64_t> v = lastCallOn(kTaskCombat, z);
    // Words 0 and 1 are the zombie, 2 and 3 its target.
    return v.size() >= 4 ? Entity{v[2], v[3]} : Entity{};
  }
};

TEST_F(ZombieTest, AllTurnedGoForYouOnlyWithIncludesYou) {
  for (bool you : {true, false}) {
    SetUp();
    // SetUp renews the world but not this list, whose handles would still name the last round's
    // peds.
    peds.clear();
    sandbox::zombies.on = true;
    sandbox::zombies.share = 100;
    sandbox::zombies.includesYou = you;
    crowd(6);
    tickAt(10);
    ASSERT_EQ(sandbox::zombies.list.size(), 6u);
    for (const Entity& p : peds) {
      // Gives 0 when the call was never made, so a missing call fails as a mismatch instead of
      // reading past the end.
      EXPECT_EQ(lastCallOn(kSetCurrent, p).size() > 2 ? (uint32_t)lastCallOn(kSetCurrent, p)[2] : 0u, 0xA2719263u);
      // At a share of 100 nobody is left unturned to be attacked, so the player is the one
      // possible target; without them no combat task is given.
      EXPECT_TRUE(you ? targetOf(p) == me() : targetOf(p).zero());
    }
  }
}

TEST_F(ZombieTest, FortyAreSplitAtMostAndStartOverSplitsAnew) {
  sandbox::zombies.on = true;
  sandbox::zombies.share = 50;
  crowd(45);
  tickAt(10);
  ASSERT_EQ(sandbox::zombies.list.size(), 40u);
  int turned = 0;
  for (const sandbox::Zombie& z : sandbox::zombies.list) turned += z.turned;
  // The split isn't held to an exact number, just to both groups having someone in them.
  EXPECT_GT(turned, 0);
  EXPECT_LT(turned, 40);
  // A turned one goes for the nearest of the player and the targets.
  for (const sandbox::Zombie& z : sandbox::zombies.list) {
    if (!z.turned) continue;
    const Entity t = targetOf(z.ped);
    ASSERT_FALSE(t.zero());
    const Pos a = where(z.ped), b = where(t);
    const float d = std::hypot(a.x - b.x, a.y - b.y);
    for (const sandbox::Zombie& o : sandbox::zombies.list) {
      if (!o.turned) {
        EXPECT_LE(d, std::hypot(a.x - where(o.ped).x, a.y - where(o.ped).y) + 1e-3f);
      }
    }
  }
  worldfx::clear();
  onGame([] { sandbox::releaseZombies(); });
  EXPECT_TRUE(sandbox::zombies.list.empty());
  // Turned peds alone had their events blocked, so letting go takes one call for each of them and
  // none for the rest.
  EXPECT_EQ(worldfx::count(kBlockEvents), turned);
  // Letting go doesn't restart the one-second wait: the last split was at 10, so 10.5 is too early
  // and 11 fills the list again.
  tickAt(10.5);
  EXPECT_TRUE(sandbox::zombies.list.empty());  // once a second
  tickAt(11);
  EXPECT_EQ(sandbox::zombies.list.size(), 40u);
}

// The player walks 100 m on: the peds left behind leave the list (the turned
// ones let go), and the new ones around the player are split and set on.
// A turned ped the player recruits leaves the list as it is: the guard's
// set-up (its events blocked) is the guards' to hold, not taken back.
TEST_F(ZombieTest, ATurnedPedRecruitedLeavesTheListWithItsGuardSetUp) {
  sandbox::zombies.on = true;
  // Makes certain that the single ped is turned, whatever the split.
  sandbox::zombies.share = 100;
  sandbox::zombies.range = 30;
  const Entity ped = pedAt(0, 6);
  tickAt(10);
  ASSERT_EQ(sandbox::zombies.list.size(), 1u);
  ASSERT_TRUE(sandbox::zombies.list[0].turned);
  bodyguards::Guard g;
  g.ped = ped;
  bodyguards::guards().push_back(g);
  // From here on, a recorded call on the ped can only come from its leaving the list.
  worldfx::clear();
  tickAt(11);
  EXPECT_TRUE(sandbox::zombies.list.empty()) << "now the player's own";
  EXPECT_EQ(callsOn(kBlockEvents, ped), 0) << "its events blocked as the guards keep them";
  EXPECT_EQ(callsOn(kClearTasks, ped), 0) << "its guard task kept";
}

TEST_F(ZombieTest, PedsOutOfRangeLeaveTheListAndNewOnesAreTurned) {
  sandbox::zombies.on = true;
  sandbox::zombies.share = 50;
  sandbox::zombies.range = 30;
  crowd(40);
  tickAt(10);
  ASSERT_EQ(sandbox::zombies.list.size(), 40u);
  std::vector<Entity> turnedBefore;
  for (const sandbox::Zombie& z : sandbox::zombies.list)
    if (z.turned) turnedBefore.push_back(z.ped);
  ASSERT_FALSE(turnedBefore.empty());
  const Pos p = where(me());
  // The old crowd is at most 20 m from where the player stood, so 100 m leaves it well outside the
  // range of 30. The new peds must be made after this move, as pedAt counts from the player's
  // present place.
  place(me(), p.x + 100, p.y, p.z);
  std::vector<Entity> fresh;
  for (int i = 0; i < 10; ++i) fresh.push_back(pedAt(float(i % 5) * 3 - 6, float(i / 5) * 3 + 4));
  // Raised after the first split, so that the new peds must all turn, while the old crowd still
  // had both kinds.
  sandbox::zombies.share = 100;
  worldfx::clear();
  tickAt(11);
  ASSERT_EQ(sandbox::zombies.list.size(), 10u);
  int turned = 0;
  for (const sandbox::Zombie& z : sandbox::zombies.list) {
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), z.ped), fresh.end()) << "only the peds around the player";
    turned += z.turned;
  }
  EXPECT_EQ(turned, 10);
  for (const Entity& e : turnedBefore) {
    EXPECT_EQ(callsOn(kBlockEvents, e), 1) << "a turned ped left behind is let go";
    EXPECT_TRUE(lastCallOn(kTaskCombat, e).empty()) << "and set on nobody";
  }
}
}  // namespace
