// Run Speed, Super Jump and Explosive Landing on the stand-in's ballistic ped.
#include <cmath>
#include <functional>

#include "player/player.h"
#include "testgame/entities.h"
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

// The stand-in's falls: more than 4 m down from where the ped last stood,
// was put or was let go hurts 20 health a metre beyond the 4, unless the ped
// can't be hurt; frozen, nothing is counted.
TEST_F(Movement, TheStandInHurtsAPedThatFallsMoreThanFourMetres) {
  constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ull;
  constexpr uint64_t kCanBeDamaged = 0x46F179E0F2F92ADDull;
  constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
  struct Case {
    const char* what;
    float lift;                        // metres above the ground at the start
    std::function<void()> before;      // before the fall
    int32_t health;                    // after it (of 200)
  };
  const game::Entity me = playerPed();
  const Case cases[] = {
      {"3 m", 3.0f, nullptr, 200},
      {"4.5 m", 4.5f, nullptr, 190},
      {"10 m", 10.0f, nullptr, 80},
      {"50 m: dead", 50.0f, nullptr, 0},
      {"10 m invincible", 10.0f, [me] { step(0, [me] { game::invokeNative(kSetInvincible, me, true); }); }, 200},
      {"10 m can't be damaged", 10.0f, [me] { step(0, [me] { game::invokeNative(kCanBeDamaged, me, false); }); },
       200},
      {"a jump on the flat", 0.0f, [] { set("jump", "1"); }, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setPos(me, 100, -200, 30.0f + c.lift);
    if (c.before) c.before();
    run(150, kFrame, [](double) {});
    const Ped p = ped(me);
    EXPECT_NEAR(p.pos[2], 30.0f, 0.01f) << "landed";
    EXPECT_EQ(p.health, c.health);
    TearDown();
  }
  // Held frozen 10 m up and put down on the ground before it is let go: no
  // fall; let go where it hangs: a fall from there.
  for (const bool putDown : {true, false}) {
    SCOPED_TRACE(putDown ? "put on the ground, then let go" : "let go 10 m up");
    SetUp();
    step(0, [me] { game::invokeNative(kFreeze, me, true); });
    setPos(me, 100, -200, 60.0f);
    run(10, kFrame, [](double) {});
    setPos(me, 100, -200, putDown ? 30.0f : 40.0f);
    run(5, kFrame, [](double) {});
    step(0, [me] { game::invokeNative(kFreeze, me, false); });
    run(90, kFrame, [](double) {});
    EXPECT_EQ(ped(me).health, putDown ? 200 : 80);
    TearDown();
  }
  // Another ped, set moving 10 m up: the same.
  SetUp();
  const float up[3] = {110, -200, 40};
  const world::Entity other = entities::create(entities::kPed, 0x1111, up, 0, 0);
  step(0, [other] { game::invokeNative(0x0F1DF8CF8EFCEE52ull, game::Entity{other.a, other.b}); });  // ACTIVATE_PHYSICS
  run(90, kFrame, [](double) {});
  EXPECT_NEAR(ped({other.a, other.b}).pos[2], 30.0f, 0.01f);
  EXPECT_EQ(ped({other.a, other.b}).health, 80);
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
