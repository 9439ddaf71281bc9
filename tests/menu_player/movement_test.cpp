// Run Speed, Super Jump and Explosive Landing on the stand-in's ballistic ped.
#include <cmath>

#include "player/player.h"
#include "player_fixture.h"

using namespace playerfx;
using worldfx::count;

namespace {
constexpr uint64_t kMoveRate = 0x5AF5C62EF7A407F0ull;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ull;
constexpr double kFrame = 1.0 / 30;

struct Movement : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    set("physics", "1");
    set("phys-dt", "0.0333333");
  }
};

float horizontal(const game::Entity& e) {
  float v[3];
  velocity(e, v);
  return std::hypot(v[0], v[1]);
}

TEST_F(Movement, RunSpeedOneCallsNothingAndBackToOneResetsTheMoveRateOnce) {
  set("motion", "sprint");
  run(30, kFrame, [](double t) { player::tick(t); });
  EXPECT_EQ(count(kMoveRate), 0);
  EXPECT_EQ(count(kApplyForce), 0);

  player::options().runSpeed = 2.0f;
  run(10, kFrame, [](double t) { player::tick(t); });
  EXPECT_GT(count(kApplyForce), 0);
  worldfx::clear();
  const player::Options before = player::options();
  player::options().runSpeed = 1.0f;
  step(0, [&] { player::applyOptions(before); });
  run(10, kFrame, [](double t) { player::tick(t); });
  ASSERT_EQ(count(kMoveRate), 1);
  EXPECT_EQ(wordFloat(worldfx::lastWords(kMoveRate)[2]), 1.0f);
  EXPECT_EQ(count(kApplyForce), 0);
}

TEST_F(Movement, RunSpeedFiveWhileSprintingReachesThirtyFiveMetresASecond) {
  set("motion", "sprint");
  run(20, kFrame, [](double t) { player::tick(t); });
  EXPECT_NEAR(horizontal(playerPed()), 7.0f, 0.3f) << "the normal sprint";
  player::options().runSpeed = 5.0f;
  run(300, kFrame, [&](double t) { player::tick(t); });
  // The push settles on five times the sprint.
  EXPECT_NEAR(horizontal(playerPed()), 35.0f, 1.0f);
  // The game's own rate is capped at 1.15.
  EXPECT_FLOAT_EQ(wordFloat(worldfx::lastWords(kMoveRate)[2]), 1.15f);
}

TEST_F(Movement, StandingStillGetsNoPush) {
  player::options().runSpeed = 5.0f;
  run(30, kFrame, [](double t) { player::tick(t); });
  EXPECT_EQ(count(kApplyForce), 0);
}

// The first SET_ENTITY_VELOCITY of the jump after leaving the ground.
std::vector<float> launchVelocity() {
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == kSetVelocity && c.words.size() >= 4)
      return {wordFloat(c.words[2]), wordFloat(c.words[2], true), wordFloat(c.words[3])};
  return {};
}

TEST_F(Movement, ATenMetreSuperJumpLaunchesAtFourteenMetresASecond) {
  struct Case {
    bool forward;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.forward);
    player::resetForTests();
    player::options().superJump = true;
    player::options().jumpHeight = 10.0f;
    player::options().jumpForward = c.forward;
    run(3, kFrame, [](double t) { player::tick(t); });
    worldfx::clear();
    set("jump", "1");
    float peak = 0;
    run(200, kFrame, [&](double t) {
      player::tick(t);
      peak = std::fmax(peak, ped(playerPed()).pos[2]);
    });
    const std::vector<float> v = launchVelocity();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[2], 14.0f, 0.01f);
    if (c.forward) {
      // The ped faces -x (heading 90): all of the same speed forward.
      EXPECT_NEAR(v[0], -14.0f, 0.05f);
      EXPECT_NEAR(v[1], 0.0f, 0.05f);
    } else {
      EXPECT_NEAR(std::hypot(v[0], v[1]), 0.0f, 0.05f);
    }
    EXPECT_NEAR(peak - 30.0f, 10.0f, 2.5f) << "the flight reaches about the height";
    EXPECT_FALSE(player::superJumpActive()) << "ended 1 s after landing";
  }
}

TEST_F(Movement, ExplosiveLandingRingStartsAtEightMetres) {
  struct Case {
    float height;
    int blasts;
    float radius;
  };
  for (const Case c : {Case{7.9f, 1, 0}, Case{8.0f, 4, 2.46f}, Case{10.0f, 5, 2.7f}, Case{50.0f, 9, 7.5f}}) {
    SCOPED_TRACE(c.height);
    worldfx::clear();
    int n = 0;
    step(0, [&] { n = player::explosiveLanding(game::makeVector3(100, -200, 30), c.height); });
    EXPECT_EQ(n, c.blasts);
    EXPECT_EQ(count(kAddExplosion), c.blasts);
    const auto& calls = worldfx::calls();
    for (const worldfx::Call& call : calls) {
      if (call.id != kAddExplosion || call.words.size() < 3) continue;
      const float x = wordFloat(call.words[0]), y = wordFloat(call.words[0], true);
      const float r = std::hypot(x - 100.0f, y + 200.0f);
      if (r > 0.01f) EXPECT_NEAR(r, c.radius, 0.01f);
    }
  }
  EXPECT_EQ(logLines("super jump: explosive landing, 4 blast(s), size 1.3, ring 2.5 m"), 1);
}
}  // namespace
