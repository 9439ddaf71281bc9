// Noclip and the freecam against the stand-in's camera and script cameras.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "app/mainmenu.h"

#include "core/files.h"
#include "core/hash.h"
#include "core/notices.h"
#include "core/folders.h"
#include "core/ini.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player_fixture.h"
#include "services/hotkeyrows.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/keys.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"

using namespace playerfx;
using worldfx::count;

namespace {
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kSetAlpha = 0xE2618458F20896D4ull;
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ull;
constexpr uint64_t kDestroyCam = 0x2802AEBAB1981F49ull;
constexpr uint32_t kScripted = 0x019286A9;  // DEFAULT_SCRIPTED_CAMERA: never renders here
constexpr uint32_t kFly = 0xFFE1773D;       // DEFAULT_SCRIPTED_FLY_CAMERA: renders
constexpr double kFrame = 1.0 / 30;

struct Camera : Fixture {};

void noclipFrames(int n) {
  run(n, kFrame, [](double t) { noclip::tick(t, (float)kFrame); });
}

// Unload's rows for a flight (noclip off, the player's options off, the
// put-down), or the reload chain's noclip step.
void letNoclipGo(bool unload) {
  if (unload) {
    step(0, [] {
      noclip::turnOff();
      player::turnOff();
      noclip::putDown();
    });
  } else {
    step(0, [] { noclip::shutdown(); });
  }
}

std::string iniValue(const wchar_t* file, const char* key) {
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + file);
  return util::iniGet(ini, key, "");
}

TEST_F(Camera, NoclipFliesAlongTheCameraYawFrozenSeeThroughAndHeadedInDegrees) {
  const game::Entity me = playerPed();
  noclip::request() = true;
  noclipFrames(2);
  ASSERT_TRUE(noclip::isActive());
  EXPECT_EQ(iniValue(L"state.ini", "noclip_active"), "1");
  const Ped start = ped(me);
  EXPECT_TRUE(start.frozen);
  EXPECT_FALSE(start.collision);
  EXPECT_TRUE(start.invincible);
  EXPECT_EQ(worldfx::lastWords(kSetAlpha), (std::vector<uint64_t>{me.a, me.b, 102, 0}));
  // The stand-in's camera looks along -x (yaw 90 degrees).
  ui::keyState().down['W'] = true;
  noclipFrames(30);
  ui::keyState().down['W'] = false;
  const Ped moved = ped(me);
  EXPECT_LT(moved.pos[0], start.pos[0] - 8.0f) << "about 10 m along -x in a second";
  EXPECT_NEAR(moved.pos[1], start.pos[1], 0.5f);
  // The game layer's headings are degrees: 90, not the move step's 1.5708 radians.
  EXPECT_NEAR(wordFloat(worldfx::lastWords(kSetHeading)[2]), 90.0f, 0.5f);
  EXPECT_NEAR(moved.heading, 90.0f, 0.5f);
  EXPECT_EQ(logLines("noclip: moving: wanted"), 1);
}

TEST_F(Camera, NoclipIntoAVehicleMovesOntoIt) {
  const game::Entity me = playerPed();
  noclip::request() = true;
  noclipFrames(2);
  const float at[3] = {105, -200, 30};
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, at, 0, 0);
  entities::with(car, [&](entities::State& s) { s.seats[0] = {me.a, me.b}; });
  noclipFrames(2);
  const Ped vehicle = ped({car.a, car.b});
  EXPECT_TRUE(vehicle.frozen);
  EXPECT_FALSE(vehicle.collision);
  EXPECT_TRUE(vehicle.invincible);
  EXPECT_TRUE(ped(me).invincible) << "the passenger";
  EXPECT_FALSE(ped(me).frozen) << "released as the target";
  EXPECT_TRUE(ped(me).collision);
}

TEST_F(Camera, NoclipOffInTheAirKeepsThePedInvincibleUntilItLands) {
  set("physics", "1");
  const game::Entity me = playerPed();
  noclip::request() = true;
  noclipFrames(2);
  ui::keyState().down[VK_SPACE] = true;
  noclipFrames(20);
  ui::keyState().down[VK_SPACE] = false;
  ASSERT_GT(ped(me).pos[2], 35.0f);
  noclip::request() = false;
  noclipFrames(2);
  EXPECT_FALSE(noclip::isActive());
  EXPECT_FALSE(ped(me).frozen);
  EXPECT_TRUE(ped(me).invincible) << "falling";
  double landed = -1, mortal = -1;
  run(120, kFrame, [&](double t) {
    noclip::tick(t, (float)kFrame);
    if (landed < 0 && ped(me).pos[2] <= 30.0f) landed = t;
    if (mortal < 0 && !ped(me).invincible) mortal = t;
  });
  ASSERT_GT(landed, 0);
  ASSERT_GT(mortal, 0);
  EXPECT_LE(mortal - landed, 2 * kFrame);
}

TEST_F(Camera, NoclipGivesUpTheInvincibilityAfterEightSecondsInTheAir) {
  const game::Entity me = playerPed();
  noclip::request() = true;
  noclipFrames(2);
  setPos(me, 100, -200, 80);  // no physics: it stays up
  noclip::request() = false;
  noclipFrames(1);
  const double off = now();
  double mortal = -1;
  run(300, kFrame, [&](double t) {
    noclip::tick(t, (float)kFrame);
    if (mortal < 0 && !ped(me).invincible) mortal = t;
  });
  ASSERT_GT(mortal, 0);
  EXPECT_NEAR(mortal - off, 8.0, 2 * kFrame);
}

TEST_F(Camera, TheFreecamEndsNoclip) {
  noclip::request() = true;
  noclipFrames(2);
  freecam::setDetached(true);
  step(kFrame, [] { freecam::tick(now(), (float)kFrame); });
  ASSERT_TRUE(freecam::isActive());
  noclipFrames(1);
  EXPECT_FALSE(noclip::request());
  EXPECT_FALSE(noclip::isActive());
  EXPECT_TRUE(hasNotice("Noclip off: the freecam is on"));
}

TEST_F(Camera, ReloadDuringNoclipIsRecovered) {
  const game::Entity me = playerPed();
  noclip::request() = true;
  noclipFrames(2);
  // The plugin goes away mid-flight: nothing of this copy's state is left.
  noclip::resetForTests();
  step(0, [] { noclip::recoverAfterReload(); });
  const Ped p = ped(me);
  EXPECT_TRUE(p.collision);
  EXPECT_FALSE(p.frozen);
  EXPECT_FALSE(p.invincible);
  EXPECT_EQ(worldfx::lastWords(0xB88626548BB4610Bull), (std::vector<uint64_t>{me.a, me.b}));
  EXPECT_EQ(iniValue(L"state.ini", "noclip_active"), "0");
  EXPECT_EQ(logLines("recovered after an unload during noclip"), 1);
}

// A reload with the flight, the freecam or Ghost Observer on, and no next copy
// to recover: the chain's steps (freecam's, then noclip's) leave the player
// and their car free, solid, seen and mortal, and the game's camera back.
TEST_F(Camera, TheChainsStepsPutThePlayerDownWithNoNextCopy) {
  constexpr uint64_t kRenderScriptCams = 0x1B6BD1B0CCD7EE98ull;
  struct Case {
    const char* what;
    std::function<void()> begin;
    bool inCar, god;
    const char* log;
  };
  const float home[3] = {100, -200, 30};
  const Case cases[] = {
      {"noclip on foot", [] { noclip::request() = true; }, false, false, "noclip: a reload came while flying"},
      {"noclip in a car", [] { noclip::request() = true; }, true, false, "noclip: a reload came while flying"},
      {"noclip off in the air, not landed yet",
       [] {
         noclip::request() = true;
         noclipFrames(2);
         setPos(playerPed(), 100, -200, 80);
         noclip::request() = false;
       },
       false, false, "noclip: a reload came while the player was still falling"},
      {"noclip with God Mode on", [] { noclip::request() = true; }, false, true, "noclip: a reload came while flying"},
      {"the script camera", [] { freecam::setDetached(true); }, false, false, "freecam: a reload came during the freecam"},
      {"the freecam's no-clip mode",
       [] {
         ui::experimentalOptions = false;
         freecam::setDetached(true);
       },
       false, false, "freecam: a reload came during the freecam"},
      {"Ghost Observer", [] { step(0, [] { freecam::setGhostObserver(true); }); }, false, false,
       "freecam: a reload came during the freecam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const game::Entity me = playerPed();
    world::Entity car{0, 0};
    if (c.inCar) {
      car = entities::create(entities::kVehicle, 0x2222, home, 0, 0);
      entities::with(car, [&](entities::State& s) { s.seats[0] = {me.a, me.b}; });
    }
    player::options().godMode = c.god;
    c.begin();
    run(3, kFrame, [](double t) {
      player::tick(t);
      noclip::tick(t, (float)kFrame);
      freecam::tick(t, (float)kFrame);
    });
    if (freecam::mode() == 2) ui::keyState().down['W'] = true;
    run(10, kFrame, [](double t) { freecam::tick(t, (float)kFrame); });
    ui::keyState().down['W'] = false;
    step(0, [] {
      freecam::shutdown();
      noclip::shutdown();
    });
    const Ped p = ped(me);
    EXPECT_FALSE(p.frozen);
    EXPECT_TRUE(p.collision);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.invincible, c.god);
    if (c.inCar) {
      const Ped v = ped({car.a, car.b});
      EXPECT_FALSE(v.frozen);
      EXPECT_TRUE(v.collision);
      EXPECT_FALSE(v.invincible);
    }
    EXPECT_FALSE(noclip::isActive());
    EXPECT_FALSE(noclip::request());
    EXPECT_FALSE(freecam::isActive());
    EXPECT_FALSE(freecam::ghostObserverOn());
    const player::Options& o = player::options();
    EXPECT_FALSE(o.freeze || o.invisible || o.policeIgnore || o.everyoneIgnores);
    if (std::string(c.what).find("no-clip mode") != std::string::npos) {
      EXPECT_NEAR(p.pos[0], home[0], 0.01f) << "back where the freecam started";
      EXPECT_NEAR(p.pos[2], home[2], 0.01f);
    }
    if (count(kRenderScriptCams) > 0) EXPECT_EQ(worldfx::lastWords(kRenderScriptCams)[0], 0u);
    EXPECT_EQ(iniValue(L"state.ini", "noclip_active"), std::string(c.what).find("noclip") == 0 ? "0" : "");
    if (std::string(c.what).find("noclip") != 0) EXPECT_EQ(iniValue(L"state.ini", "freecam_active"), "0");
    EXPECT_EQ(logLines(c.log), 1);
    TearDown();
  }
  // Nothing on: the steps do nothing.
  SetUp();
  worldfx::clear();
  step(0, [] {
    freecam::shutdown();
    noclip::shutdown();
  });
  EXPECT_EQ(logLines("a reload came"), 0);
  EXPECT_TRUE(worldfx::calls().empty());
}

// Flying 50 m up, or falling from the flight, when the copy goes (the chain)
// or is unloaded (every turn-off, God Mode's too, then the put-down): nothing
// of the copy runs afterwards, so the player (their car) is put on the ground
// under them and is mortal at once, and the fall that follows hurts nobody.
TEST_F(Camera, TheChainAndUnloadPutAFlyingPlayerOnTheGround) {
  struct Case {
    const char* what;
    bool inCar, falling, god, unload;
    const char* log;  // the chain's line
  };
  const Case cases[] = {
      {"flying on foot, a reload", false, false, false, false, "noclip: a reload came while flying: put on the ground"},
      {"flying in a car, a reload", true, false, false, false, "noclip: a reload came while flying: put on the ground"},
      {"falling from the flight, a reload", false, true, false, false,
       "noclip: a reload came while the player was still falling: put on the ground"},
      {"flying with God Mode on, a reload", false, false, true, false, "noclip: a reload came while flying: put on"},
      {"flying on foot, Unload", false, false, false, true, nullptr},
      {"flying in a car, Unload", true, false, false, true, nullptr},
      {"falling from the flight, Unload", false, true, false, true, nullptr},
      {"flying with God Mode on, Unload", false, false, true, true, nullptr},
  };
  const float home[3] = {100, -200, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set("physics", "1");
    const game::Entity me = playerPed();
    world::Entity car{0, 0};
    if (c.inCar) {
      car = entities::create(entities::kVehicle, 0x2222, home, 0, 0);
      entities::with(car, [&](entities::State& s) { s.seats[0] = {me.a, me.b}; });
    }
    const game::Entity flown = c.inCar ? game::Entity{car.a, car.b} : me;
    player::options().godMode = c.god;
    noclip::request() = true;
    run(2, kFrame, [](double t) {
      player::tick(t);
      noclip::tick(t, (float)kFrame);
    });
    ASSERT_TRUE(noclip::isActive());
    setPos(flown, 100, -200, 80);
    noclipFrames(2);
    ASSERT_NEAR(ped(flown).pos[2], 80.0f, 0.5f);
    if (c.falling) {
      noclip::request() = false;
      noclipFrames(3);
      ASSERT_FALSE(noclip::isActive());
      ASSERT_GT(ped(me).pos[2], 70.0f) << "still falling";
      ASSERT_TRUE(ped(me).invincible);
    }
    letNoclipGo(c.unload);
    const Ped down = ped(flown);
    EXPECT_LT(down.pos[2], 32.0f) << "on the ground under it";
    EXPECT_NEAR(down.pos[0], 100.0f, 0.5f);
    EXPECT_FALSE(down.frozen);
    EXPECT_TRUE(down.collision);
    if (c.inCar) {
      EXPECT_FALSE(down.invincible) << "the car";
    }
    EXPECT_EQ(ped(me).invincible, c.god && !c.unload) << "mortal unless God Mode stays on";
    if (c.log) {
      EXPECT_EQ(logLines(c.log), 1);
    }
    run(150, kFrame, [](double) {});  // nothing of the copy runs now
    EXPECT_EQ(ped(me).health, 200) << "hurt by a fall";
    EXPECT_EQ(ped(me).invincible, c.god && !c.unload);
    TearDown();
  }
}

// The put-down lands on what is under the flight: the first ground below it,
// or the water's surface when that is higher; never on a lake's bed under its
// surface, nor on the roof or the ground over it. The stand-in: a lake at x
// 600-700 (its bed 20, its surface 27), a roof 12 m over the street at x
// 497-530, the open sea at x 6000-9000 (its surface 0, no ground), a seabed
// at x 3000-3400 (-3, no surface from the water native), nothing beyond 12 km.
TEST_F(Camera, ThePutDownLandsOnWhatIsUnderTheFlight) {
  enum Ride { kOnFoot, kInCar, kInBoat };
  struct Case {
    const char* what;
    Ride ride;
    float x, y, flownZ;
    float z;          // where the flown entity is put
    const char* log;  // the reload's line, after "noclip: a reload came while flying: "
  };
  const float street = 29.0f + 0.01f * 405.0f;  // the plane at 505, -200
  const Case cases[] = {
      {"over the lake, on foot", kOnFoot, 650, -200, 60, 28.0f, "put on the water under it"},
      {"over the lake, in a car", kInCar, 650, -200, 60, 28.0f, "put on the water under it"},
      {"over the lake, in a boat", kInBoat, 650, -200, 60, 28.0f, "put on the water under it"},
      // The surface above a car under it is not what is under it.
      {"under the lake's surface, in a car", kInCar, 650, -200, 24, 20.5f, "put on the ground under it"},
      {"over the open sea, on foot", kOnFoot, 7000, 0, 50, 1.0f, "put on the water under it"},
      {"under the roof, on foot", kOnFoot, 505, -200, 40, street + 1.0f, "put on the ground under it"},
      {"under the roof, in a car", kInCar, 505, -200, 40, street + 0.5f, "put on the ground under it"},
      {"over the roof, on foot", kOnFoot, 505, -200, 60, street + 13.0f, "put on the ground under it"},
      // Nothing under it (under the map, inside the terrain): the first ground
      // from above, the roof where there is one.
      {"under the street, nothing under it", kOnFoot, 505, -200, street - 1.0f, street + 13.0f,
       "nothing under it: put on the ground over it"},
      {"inside the terrain, on foot", kOnFoot, 400, -200, 29.0f + 3.0f - 1.0f, 29.0f + 3.0f + 1.0f,
       "nothing under it: put on the ground over it"},
      // A seabed the water native gives no surface for: at sea level.
      {"over a seabed with no surface, on foot", kOnFoot, 3200, 0, 40, 1.0f, "put on the water under it"},
      // Nothing at all: put down where it is.
      {"off the map", kOnFoot, 20000, 0, 50, 50, "put down where it is"},
  };
  for (const Case& c : cases)
    for (const bool unload : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (unload ? ", Unload" : ", a reload"));
      SetUp();
      const game::Entity me = playerPed();
      world::Entity car{0, 0};
      if (c.ride != kOnFoot) {
        set("vehicle-physics", "1");  // a car's in-air answer from the ground under it
        const float at[3] = {100, -200, 30};
        car = entities::create(entities::kVehicle, c.ride == kInBoat ? util::nameHash("tg_patrol_boat") : 0x2222, at,
                               0, 0);
        entities::with(car, [&](entities::State& s) { s.seats[0] = {me.a, me.b}; });
      }
      const game::Entity flown = c.ride != kOnFoot ? game::Entity{car.a, car.b} : me;
      noclip::request() = true;
      noclipFrames(2);
      ASSERT_TRUE(noclip::isActive());
      setPos(flown, c.x, c.y, c.flownZ);
      noclipFrames(2);
      ASSERT_NEAR(ped(flown).pos[2], c.flownZ, 0.01f);
      letNoclipGo(unload);
      const Ped down = ped(flown);
      EXPECT_NEAR(down.pos[2], c.z, 0.01f);
      EXPECT_EQ(down.pos[0], c.x);
      EXPECT_EQ(down.pos[1], c.y);
      EXPECT_FALSE(down.frozen);
      EXPECT_TRUE(down.collision);
      EXPECT_FALSE(down.invincible);
      EXPECT_FALSE(ped(me).invincible);
      if (!unload) {
        EXPECT_EQ(logLines(std::string("noclip: a reload came while flying: ") + c.log), 1);
      }
      TearDown();
    }
}

// ---- freecam ----

void freecamFrames(int n) {
  run(n, kFrame, [](double t) { freecam::tick(t, (float)kFrame); });
}

TEST_F(Camera, WithoutExperimentalOptionsTheFreecamIsNoclip) {
  ui::experimentalOptions = false;
  freecam::setDetached(true);
  freecamFrames(2);
  EXPECT_EQ(freecam::mode(), 2);
  EXPECT_EQ(freecam::modeText(), "no-clip");
  EXPECT_EQ(count(kCreateCamera), 0);
  EXPECT_TRUE(hasNotice("Freecam: using no-clip mode"));
  EXPECT_EQ(iniValue(L"state.ini", "freecam_mode"), "2");
  EXPECT_FALSE(ped(playerPed()).visible);
}

TEST_F(Camera, ASavedTypeThatDoesNotRenderGoesAfterFourTenthsAndTheNextIsSaved) {
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + L"settings.ini", "freecam_cam_hash=0x019286A9\n"));
  freecam::setDetached(true);
  freecamFrames(1);
  const double started = now();
  // Flying away from the game's camera: a camera that doesn't render leaves
  // the rendered position behind.
  ui::keyState().down['W'] = true;
  EXPECT_EQ(freecam::modeText(), "checking...");
  ASSERT_EQ(count(kCreateCamera), 1);
  EXPECT_EQ(worldfx::lastWords(kCreateCamera)[0], kScripted) << "the saved type first, tried once";
  double destroyed = -1;
  run(30, kFrame, [&](double t) {
    freecam::tick(t, (float)kFrame);
    if (destroyed < 0 && count(kDestroyCam) > 0) destroyed = t;
  });
  ui::keyState().down['W'] = false;
  ASSERT_GT(destroyed, 0);
  EXPECT_NEAR(destroyed - started, 0.4, 2 * kFrame);
  EXPECT_EQ(count(kCreateCamera), 2);
  EXPECT_EQ(worldfx::lastWords(kCreateCamera)[0], kFly);
  EXPECT_EQ(freecam::mode(), 1);
  EXPECT_EQ(freecam::modeText(), "script camera");
  EXPECT_EQ(iniValue(L"settings.ini", "freecam_cam_hash"), "0xFFE1773D");
  EXPECT_EQ(logLines("freecam: camera type 0xFFE1773D renders"), 1);
}

TEST_F(Camera, AMouseTurnAcrossTheSeamTurnsTheShortWay) {
  freecam::setDetached(true);
  freecamFrames(2);
  const float yaw0 = freecam::yaw();  // 90 here
  set("cam-yaw-add", "85");           // the game's camera at 175
  freecamFrames(1);
  EXPECT_NEAR(freecam::yaw(), yaw0 + 85.0f, 0.01f);
  set("cam-yaw-add", "-260");
  freecamFrames(1);
  EXPECT_NEAR(freecam::yaw(), -170.0f, 0.01f) << "wrapped, not turned 345 degrees back";
}

TEST_F(Camera, GhostObserverOffPutsOnlyItsFourSwitchesBack) {
  player::options().invisible = true;  // on before: stays on
  auto both = [](double t) {
    player::tick(t);
    freecam::tick(t, (float)kFrame);
  };
  step(0, [] { freecam::setGhostObserver(true); });
  EXPECT_TRUE(player::options().freeze && player::options().policeIgnore && player::options().everyoneIgnores);
  run(2, kFrame, both);
  EXPECT_TRUE(freecam::isActive());
  player::options().godMode = true;  // by hand while observing
  step(0, [] { freecam::setGhostObserver(false); });
  run(2, kFrame, both);
  const player::Options& o = player::options();
  EXPECT_TRUE(o.invisible);
  EXPECT_FALSE(o.freeze);
  EXPECT_FALSE(o.policeIgnore);
  EXPECT_FALSE(o.everyoneIgnores);
  EXPECT_TRUE(o.godMode) << "the hand-made change stays";
  EXPECT_FALSE(freecam::isActive());
  EXPECT_FALSE(ped(playerPed()).frozen);
  EXPECT_FALSE(ped(playerPed()).visible) << "Invisible was on before";
}

TEST_F(Camera, ZoomStopsAtItsLimits) {
  freecam::setDetached(true);
  freecamFrames(1);
  freecam::fieldOfView() = 10.0f;
  ui::keyState().down['Z'] = true;
  freecamFrames(3);
  ui::keyState().down['Z'] = false;
  EXPECT_EQ(freecam::fieldOfView(), 10.0f);
  freecam::fieldOfView() = 120.0f;
  ui::keyState().down['X'] = true;
  freecamFrames(3);
  ui::keyState().down['X'] = false;
  EXPECT_EQ(freecam::fieldOfView(), 120.0f);
}
}  // namespace

namespace {
TEST_F(Camera, NoclipCantStartWhileTheFreecamRuns) {
  freecam::setDetached(true);
  freecamFrames(1);
  ASSERT_TRUE(freecam::isActive());
  const int key = ui::hotkeyKey(3);
  ASSERT_GT(key, 0);
  ui::keyState().pressed[key] = true;
  noclipFrames(1);
  ui::keyState().pressed[key] = false;
  EXPECT_FALSE(noclip::request());
  EXPECT_TRUE(hasNotice("Turn the freecam off first"));
  EXPECT_FALSE(hasNotice("Noclip on"));
  // The row does the same.
  const int32_t page = ui::addPage("Movement", "movement_test");
  noclip::addRows(page);
  ui::Row& row = ui::page(page).rows[0];
  ASSERT_EQ(row.label, "Noclip");
  ui::clearNotices();
  step(0, [&] { ui::Row::activate(row); });
  EXPECT_FALSE(noclip::request());
  EXPECT_FALSE(row.remember);
  EXPECT_TRUE(hasNotice("Turn the freecam off first"));
}
}  // namespace

// The Creator & Freecam page is made by a builder: the main menu's Clean
// Recording rows join it at every build, once.
TEST_F(Camera, TheCreatorPageHoldsTheCleanRecordingRowsAtEveryBuild) {
  ui::resetPages();
  app::registrars() = app::Registrars{};
  app::registrars().freecam = freecam::registerPage;
  app::registrars().addHotkeyRow = settings::addHotkeyRowFor;
  app::buildMainMenu();
  const int32_t creator = ui::findPage("creator_freecam");
  ASSERT_GE(creator, 0);
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build);
    ui::buildPage(creator);
    std::vector<std::string> keys;
    for (const ui::Row& r : ui::page(creator).rows) keys.push_back(r.key);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "Ghost Observer Mode");
    for (const char* row : {"Clean Recording Mode", "Clean Recording Hotkey", "Ghost Observer Hotkey"})
      EXPECT_EQ(std::count(keys.begin(), keys.end(), row), 1) << row;
  }
  ui::resetPages();
  app::registrars() = app::Registrars{};
}
