// Settings > Unload with the player's features busy: no step of the copy runs
// after it, in its frame or later, so the game is as every option off says
// from Unload on, read from the stand-in's world.
#include <cmath>
#include <functional>
#include <string>

#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player_fixture.h"
#include "testgame/world_bodies.h"
#include "testgame/world_player.h"
#include "ui/keys.h"
#include "ui/menu.h"

using namespace playerfx;

namespace {
constexpr double kFrame = 1.0 / 30;
// The player's steps, in the frame's order; after the Unload row they must
// not run (when they do, they give back what Unload left).
const std::vector<app::Step> kPlayerSteps = {{"player::tick", player::tickStep},
                                             {"noclip::tick", noclip::tickStep},
                                             {"freecam::tick", freecam::tickStep}};

struct Unload : Fixture {};

void busy(int n) {
  run(n, kFrame, [](double t) {
    player::tick(t);
    noclip::tick(t, (float)kFrame);
    freecam::tick(t, (float)kFrame);
  });
}
}  // namespace

TEST_F(Unload, UnloadLeavesThePlayerAndTheCameraAsEveryOptionOff) {
  static const float home[3] = {100, -200, 30};
  struct Case {
    const char* what;
    std::function<void()> begin;  // switched on and busy
    bool camera;                  // a script camera renders before Unload
    bool movedOff;                // the player was moved off home by the flight
  };
  const Case cases[] = {
      {"Detached Freecam, its script camera rendering",
       [] {
         freecam::setDetached(true);
         busy(30);
       },
       true, false},
      {"Detached Freecam in no-clip mode, flown away",
       [] {
         ui::experimentalOptions = false;
         freecam::setDetached(true);
         busy(2);
         ui::keyState().down['W'] = true;
         busy(15);
         ui::keyState().down['W'] = false;
       },
       false, true},
      {"Ghost Observer, its script camera rendering",
       [] {
         step(0, [] { freecam::setGhostObserver(true); });
         busy(30);
       },
       true, false},
      {"Ghost Observer in no-clip mode",
       [] {
         ui::experimentalOptions = false;
         step(0, [] { freecam::setGhostObserver(true); });
         busy(2);
         ui::keyState().down['W'] = true;
         busy(15);
         ui::keyState().down['W'] = false;
       },
       false, true},
      {"Noclip, 50 m up",
       [] {
         set("physics", "1");
         noclip::request() = true;
         busy(2);
         setPos(playerPed(), home[0], home[1], 80);
         busy(2);
       },
       false, false},
      {"God Mode, Invisible and Freeze Player",
       [] {
         player::Options& o = player::options();
         o.godMode = o.invisible = o.freeze = true;
         busy(20);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const game::Entity me = playerPed();
    c.begin();
    const Ped held = ped(me);
    ASSERT_TRUE(held.frozen || held.invincible || !held.collision) << "busy before Unload";
    ASSERT_EQ(bodies::scriptCamsRendering(), c.camera);
    ASSERT_EQ(worldplayer::focusSet(), c.camera);
    if (c.movedOff) {
      ASSERT_GT(std::fabs(held.pos[0] - home[0]) + std::fabs(held.pos[1] - home[1]), 3.0f);
    }
    unloadThenFrames(kPlayerSteps, 60);
    ASSERT_TRUE(app::unloaded);
    const Ped p = ped(me);
    EXPECT_FALSE(p.frozen);
    EXPECT_TRUE(p.collision);
    EXPECT_TRUE(p.visible);
    EXPECT_FALSE(p.invincible);
    EXPECT_EQ(p.health, p.maxHealth) << "hurt";
    EXPECT_LT(p.pos[2], 32.0f) << "on the ground";
    if (c.movedOff) {
      EXPECT_NEAR(p.pos[0], home[0], 0.01f) << "back where the freecam started";
      EXPECT_NEAR(p.pos[1], home[1], 0.01f);
    }
    EXPECT_FALSE(bodies::scriptCamsRendering()) << "a script camera still renders";
    EXPECT_EQ(bodies::camerasAlive(), 0) << "a script camera left";
    EXPECT_FALSE(worldplayer::focusSet()) << "the streaming focus still away from the player";
    EXPECT_FALSE(freecam::isActive());
    EXPECT_FALSE(noclip::isActive());
    // A reload's chain after Unload finds nothing left to give back.
    worldfx::clear();
    step(0, [] {
      freecam::shutdown();
      noclip::shutdown();
    });
    EXPECT_TRUE(worldfx::calls().empty());
    EXPECT_EQ(logLines("a reload came"), 0);
    TearDown();
  }
}
