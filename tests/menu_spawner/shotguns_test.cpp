// The Freeze, Gravity, Ragdoll and Money Guns: the shot pacing, what counts
// as a target, freezing and letting go, floating, knocking down and getting
// up, and where the cash lands.
#include <cmath>

#include "core/aim.h"
#include "core/engine.h"
#include "core/jobs.h"
#include "core/world.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox_state.h"
#include "world_settings.h"

namespace pedscombat {
void setPlayerShooting(bool on, uint32_t weapon);
}

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;
constexpr uint64_t kCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kCamRot = 0xA7D6A859FDAD2D4Aull;

struct ShotGuns : Fixture {
  void TearDown() override {
    pedscombat::setPlayerShooting(false, 0);
    worldfx::setting("aim-at", "0");
    Fixture::TearDown();
  }
  // One frame at now, the trigger held or not.
  void frame(double now, bool shooting) {
    // The trigger is held for this one tick and let go again, so a shot never carries over into a
    // later tick.
    pedscombat::setPlayerShooting(shooting, 0x1B06D571);
    tickAt(now);
    pedscombat::setPlayerShooting(false, 0);
  }
  float verticalVelocity(const Entity& e) {
    // Words 1 to 3, after the entity, are x, y and z. The last call stands, even one from an
    // earlier frame; without one, the result is -999, a value no test expects.
    const std::vector<uint64_t> w = lastCallOn(kSetVelocity, e);
    return w.size() >= 4 ? wordFloat(w[3]) : -999;
  }
};

TEST_F(ShotGuns, FreezeTogglesAtMostEverySixthOfASecondAndWinsOverGravity) {
  const Entity v = vehicleAt(0, 20, 0);
  worldfx::setting("aim-at", "1");
  sandbox::guns.freeze = sandbox::guns.gravity = true;  // both, as Remember Options can leave them
  frame(1.0, true);
  EXPECT_TRUE(flagsOf(v).frozen);
  EXPECT_EQ(sandbox::guns.frozen.size(), 1u);
  EXPECT_TRUE(sandbox::guns.floating.empty());
  frame(1.1, true);  // too soon: not handled
  EXPECT_TRUE(flagsOf(v).frozen);
  // 1.1 came 0.1 s after the handled shot, less than a sixth of a second (about 0.167); 1.2 is 0.2
  // s after it. That this one counts also shows that the ignored shot at 1.1 didn't restart the
  // wait.
  frame(1.2, true);  // shot again: let go
  EXPECT_FALSE(flagsOf(v).frozen);
  EXPECT_TRUE(sandbox::guns.frozen.empty());
  // Freezes it a second time, so unfreezeAll has something to let go.
  frame(1.4, true);
  onGame([] { sandbox::unfreezeAll(); });
  EXPECT_FALSE(flagsOf(v).frozen);
  EXPECT_TRUE(sandbox::guns.frozen.empty());
}

TEST_F(ShotGuns, NoTargetIsThePlayerTheirCarOrAMagazineVehicle) {
  const Entity ped = pedAt(0, 20, 0);
  const Entity parked = vehicleAt(0, 30, 0);
  const Entity other = vehicleAt(0, -30, 0);
  sandbox::launcher.magazine.push_back(parked);
  auto targetWhenAimingAt = [](const char* n) {
    worldfx::setting("aim-at", n);
    // Starts as a non-empty entity, so an empty answer has to come from shotTarget.
    Entity got{1, 1};
    onGame([&] { got = sandbox::shotTarget(); });
    return got;
  };
  struct Case {
    const char* aimAt;
    Entity expected;
  };
  // The positive aim-at numbers count entities in the order they were made: 1 the ped, 2 the
  // vehicle in the magazine, 3 the other vehicle.
  for (const Case& c : {Case{"1", ped}, Case{"2", {}}, Case{"3", other}, Case{"-1", {}}, Case{"0", {}}})
    EXPECT_EQ(targetWhenAimingAt(c.aimAt), c.expected) << c.aimAt;
  // In their car, aiming at it (the 4th entity made).
  const Entity mine = car();
  ASSERT_FALSE(mine.zero());
  EXPECT_EQ(targetWhenAimingAt("4"), Entity{});
}

TEST_F(ShotGuns, AGravityShotFloatsRisesThenDriftsAndFallsAtFloatTime) {
  const Entity v = vehicleAt(0, 20, 0);
  worldfx::setting("aim-at", "1");
  sandbox::guns.gravity = true;
  sandbox::guns.lift = 4;
  sandbox::guns.floatTime = 6;
  frame(1.0, true);
  ASSERT_EQ(sandbox::guns.floating.size(), 1u);
  EXPECT_DOUBLE_EQ(sandbox::guns.floating[0].until, 7.0);
  frame(2.0, false);
  EXPECT_FLOAT_EQ(verticalVelocity(v), 4);
  frame(3.0, false);
  EXPECT_FLOAT_EQ(verticalVelocity(v), 0.32f);
  frame(4.0, true);  // hit again: up longer, rising again
  EXPECT_DOUBLE_EQ(sandbox::guns.floating[0].until, 10.0);
  frame(4.5, false);
  EXPECT_FLOAT_EQ(verticalVelocity(v), 4);
  frame(9.9, false);
  EXPECT_EQ(sandbox::guns.floating.size(), 1u);
  // The second hit at 4.0 moved the end from 7.0 to 4 + 6 = 10.0, so the vehicle still floats at
  // 9.9 and is let go at exactly 10.0.
  frame(10.0, false);
  EXPECT_TRUE(sandbox::guns.floating.empty());
}

TEST_F(ShotGuns, ARagdolledPedLiesForDownTimeAndKeepsItsHealth) {
  const Entity ped = pedAt(0, 20, 0);
  worldfx::setting("aim-at", "1");
  sandbox::ragdoll.on = true;
  sandbox::ragdoll.downTime = 3;
  frame(1.0, true);
  ASSERT_EQ(sandbox::ragdoll.downed.size(), 1u);
  EXPECT_EQ(sandbox::ragdoll.downed[0].health, 200);
  EXPECT_TRUE(flagsOf(ped).ragdoll);
  EXPECT_TRUE(invincible(ped));  // Keep Them Alive
  // 8 is low enough for the next tick to put back the 200 stored when the ped went down; the 50
  // set further on is not.
  onGame([&] { engine::setEntityHealth(ped, 8, Entity{}); });
  frame(2.0, false);
  int health = 0;
  onGame([&] { health = engine::entityHealth(ped); });
  EXPECT_EQ(health, 200);
  // Above 10 the ped keeps what it has.
  onGame([&] { engine::setEntityHealth(ped, 50, Entity{}); });
  frame(2.5, false);
  onGame([&] { health = engine::entityHealth(ped); });
  EXPECT_EQ(health, 50);
  EXPECT_EQ(callsOn(kClearTasks, ped), 0);
  // Shot at 1.0 with a Down Time of 3, the ped is released at 4.0: its tasks are cleared once, and
  // not in the frames before.
  frame(4.0, false);
  EXPECT_EQ(callsOn(kClearTasks, ped), 1);
  EXPECT_TRUE(sandbox::ragdoll.downed.empty());
}

TEST_F(ShotGuns, MoneyLandsWhereTheShotHitsWithinRange) {
  game::Vector3 cam{}, dir{};
  onGame([&] {
    game::begin(kCamCoord);
    cam = game::readVector(game::call());
    game::begin(kCamRot);
    game::push(int32_t(2));
    dir = game::directionFromRotation(game::readVector(game::call()));
  });
  sandbox::money.on = true;
  sandbox::money.busy = true;  // a cash job runs: the landings wait
  const Entity ped = pedAt(0, 0, 0);
  struct Case {
    float along;
    size_t landings;
  };
  double now = 1;
  size_t expected = 0;
  // 100 m and 40 m are in range and 160 m is not, so the total goes 1, 1, 2. The frames are 0.2 s
  // apart so that the shot pacing doesn't drop one.
  for (const Case& c : {Case{100, 1}, Case{160, 0}, Case{40, 1}}) {
    place(ped, cam.x + c.along * dir.x, cam.y + c.along * dir.y, cam.z + c.along * dir.z);
    frame(now, true);
    now += 0.2;
    expected += c.landings;
    ASSERT_EQ(sandbox::money.landing.size(), expected) << c.along;
    if (!c.landings) continue;
    const game::Vector3 l = sandbox::money.landing.back();
    const Pos p = where(ped);
    EXPECT_LT(game::distance(l, cam), c.along);
    EXPECT_LT(std::hypot(l.x - p.x, l.y - p.y), 1.5f) << c.along;
  }
  // At most 8 wait.
  for (int i = 0; i < 10; ++i, now += 0.2) frame(now, true);
  // Two were waiting already, so ten more shots would make 12 without the limit.
  EXPECT_EQ(sandbox::money.landing.size(), 8u);
}

TEST_F(ShotGuns, AFullQueueClearsTheMoneyJobsFlagAndKeepsTheLanding) {
  sandbox::money.on = true;
  const Entity ped = pedAt(-2, 0, 0);  // on the camera's line
  (void)ped;
  // Fills the queue to its limit, so the cash job can't be added when the shot is handled.
  for (size_t i = jobs::queued(); i < jobs::kMaxWaiting; ++i) jobs::enqueue("filler", [] {});
  frame(1, true);
  // Left true, the flag would stand for a job that was never queued; the landing stays for the
  // next job to use.
  EXPECT_FALSE(sandbox::money.busy);
  EXPECT_EQ(sandbox::money.landing.size(), 1u);
  runJobs();
  frame(1.2, true);
  EXPECT_TRUE(sandbox::money.busy);
  runJobs();
  EXPECT_FALSE(sandbox::money.busy);
  EXPECT_TRUE(sandbox::money.landing.empty());
  EXPECT_EQ(sandbox::money.dropped.size(), 2u);  // both shots' cash
}

}  // namespace
