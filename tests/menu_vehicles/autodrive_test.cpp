// Auto Drive on the stand-in's drive tasks: the task speed, the settings'
// limits, the refusals at start, arriving and stopping, taking the wheel back,
// a moved or removed waypoint, a stuck car, the helicopter's landing, the
// plane's hand-over and a speed change during a drive.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "core/files.h"
#include "core/folders.h"
#include "core/notices.h"
#include "core/world.h"
#include "peds/models.h"
#include "services/settings.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_driving.h"
#include "testgame/world_vehicles.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/nav.h"
#include "ui/pads.h"
#include "vehicles/autodrive.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222, kBoat = 0x2223, kHeli = 0x7A11, kPlane = 0x7A12;
const char* const kCatalogue[] = {
    "Helicopters|tg_heli_test|0x0000000000007A11",
    "Planes|tg_plane_test|0x0000000000007A12",
};

pads::PadState g_pad{};
int padAnswers(pads::PadState* out) {
  *out = g_pad;
  return 1;
}

std::string readSettings() {
  FILE* f = _wfopen(settings::iniPath().c_str(), L"rb");
  if (!f) return std::string();
  std::string text;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);
  return text;
}
void writeSettings(const std::string& text) {
  FILE* f = _wfopen(settings::iniPath().c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

struct AutoDrive : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    worlddriving::reset();
    autodrive::resetForTests();
    util::flushWrites();  // a settings.ini queued by an earlier test lands first
    DeleteFileW(settings::iniPath().c_str());
    models::loadKind(models::kVehicles, L"autodrive_none.txt", kCatalogue, 2);
  }
  void TearDown() override {
    autodrive::resetForTests();
    ui::resetKeys();
    ui::setOpen(false);
    pads::setSources(nullptr, nullptr);
    g_pad = pads::PadState{};
    util::flushWrites();  // a settings.ini queued by an earlier test lands first
    DeleteFileW(settings::iniPath().c_str());
    models::load();
    Fixture::TearDown();
  }
  // The player at the wheel of the world's car, resting on the ground.
  game::Entity drivingCar() {
    const game::Entity v = car();
    const Pos p = where(v);
    place(v, p.x, p.y, worldvehicles::restZ(kCar, p.x, p.y), 0);
    return v;
  }
  // The player alone in the driver's seat of a new vehicle of the model.
  game::Entity driving(uint64_t model) {
    const Pos p = where(me());
    const game::Entity v = makeVehicle(model, p.x + 5, p.y, 0);
    world::change("driver", 0);
    world::change("vehicle", 0);
    seat(me(), v);
    return v;
  }
  void waypointAt(float x, float y) {
    char text[64];
    snprintf(text, sizeof text, "%g %g %g", x, y, 0.0);
    set("waypoint-at", text);
  }
  void startTo(float x, float y, const std::string& name = std::string()) {
    onGame([&] { autodrive::start(name.empty() ? 0 : 1, game::makeVector3(x, y, 0), name); });
    // The test's clock from here, started on a whole second: its 0.25 s steps
    // then add exactly and a limit falls on a frame. From the real clock's
    // reading they round once it crosses a power of two (16,384 s after boot).
    t = autodrive::drive().startTime = std::floor(autodrive::drive().startTime);
  }
  // Frames of the stand-in with the watch, the clock moving with them.
  void frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) {
      t += step;
      onGame([&] { autodrive::tick(t); });
    }
  }
  // Frames until the drive ends (at most n); the frames it took.
  int untilOff(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) {
      frames(1, step);
      if (!autodrive::isActive()) return i + 1;
    }
    return -1;
  }
  worlddriving::Task task() { return worlddriving::task({me().a, me().b}); }
  double t = 0;
};

TEST_F(AutoDrive, TheTaskSpeed) {
  struct Case {
    int kmh, kind;
    bool slowed;
    float mps;
  };
  for (const Case& c : {Case{90, autodrive::kCar, false, 25.0f}, Case{90, autodrive::kCar, true, 11.111f},
                        Case{30, autodrive::kCar, true, 8.333f}, Case{90, autodrive::kPlane, false, 69.444f},
                        Case{200, autodrive::kPlane, true, 69.444f}, Case{200, autodrive::kHelicopter, false, 55.556f}}) {
    autodrive::speed() = c.kmh;
    autodrive::drive().kind = c.kind;
    autodrive::drive().slowed = c.slowed;
    EXPECT_NEAR(autodrive::targetSpeed(), c.mps, 0.001f) << c.kmh << " " << c.kind << " " << c.slowed;
  }
}

TEST_F(AutoDrive, SettingsLoadWithinTheirLimits) {
  struct Case {
    const char* text;
    int speed, style;
  };
  for (const Case& c : {Case{"auto_drive_speed=500\nauto_drive_style=7\n", 200, 3},
                        Case{"auto_drive_speed=10\nauto_drive_style=-2\n", 30, 0},
                        Case{"auto_drive_speed=120\nauto_drive_style=2\n", 120, 2},
                        Case{"other=1\n", 90, 0}}) {
    autodrive::resetForTests();
    writeSettings(c.text);
    autodrive::loadSettings();
    EXPECT_EQ(autodrive::speed(), c.speed) << c.text;
    EXPECT_EQ(autodrive::drive().style, c.style) << c.text;
    // Read once per load.
    writeSettings("auto_drive_speed=150\n");
    autodrive::loadSettings();
    EXPECT_EQ(autodrive::speed(), c.speed);
  }
}

TEST_F(AutoDrive, RefusalsAtStartLeaveItOff) {
  const Pos me0 = where(me());
  struct Case {
    const char* what;
    uint64_t model;  // 0: on foot
    int seat;
    int mode;
    float distance;
    const char* notice;
  };
  for (const Case& c : {Case{"on foot", 0, -1, 0, 200, "Get in the driver's seat first"},
                        Case{"a passenger", kCar, 0, 0, 200, "Get in the driver's seat first"},
                        Case{"cruising a boat", kBoat, -1, 2, 0, "Cruise Around works in cars only"},
                        Case{"cruising a plane", kPlane, -1, 2, 0, "Cruise Around works in cars only"},
                        Case{"14 m in a car", kCar, -1, 0, 14, "You're already there"},
                        Case{"50 m in a helicopter", kHeli, -1, 0, 50, "You're already there"}}) {
    entities::resetAll();
    ui::clearNotices();
    world::change("driver", 0);
    world::change("vehicle", 0);
    game::Entity v;
    if (c.model) {
      v = makeVehicle(c.model, me0.x + 5, me0.y, 0);
      seat(me(), v, c.seat);
    }
    const Pos at = c.model ? where(v) : where(me());
    onGame([&] { autodrive::start(c.mode, game::makeVector3(at.x + c.distance, at.y, 0), ""); });
    EXPECT_EQ(notices(), (std::vector<std::string>{c.notice})) << c.what;
    EXPECT_FALSE(autodrive::isActive()) << c.what;
    EXPECT_EQ(task().kind, worlddriving::kNone) << c.what;
  }
  // The hotkey's path without a waypoint.
  ui::clearNotices();
  onGame(autodrive::driveToWaypoint);
  EXPECT_EQ(notices(), (std::vector<std::string>{"No waypoint set: put one on the map first"}));
}

TEST_F(AutoDrive, ACarDrivesToThePlaceSlowsNearTheEndAndBrakesToAStop) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  startTo(p.x + 200, p.y, "Ocean Beach");
  ASSERT_TRUE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive: on the way (90 km/h, 0.2 km). A driving key or Stop Auto Drive takes over"));
  EXPECT_EQ(task().kind, worlddriving::kToCoord);
  EXPECT_NEAR(task().speed, 25.0f, 0.01f);
  EXPECT_EQ(task().style, 0x000C00AB);
  // Within 80 m the cruise speed drops to 40 km/h.
  while (autodrive::isActive() && !autodrive::drive().slowed && t < autodrive::drive().startTime + 20) frames(1);
  EXPECT_TRUE(autodrive::drive().slowed);
  EXPECT_NEAR(task().speed, 11.111f, 0.01f);
  EXPECT_LT(std::hypot(where(v).x - p.x - 200, where(v).y - p.y), 80.5f);
  while (autodrive::drive().state == autodrive::kDriving && t < autodrive::drive().startTime + 40) frames(1);
  EXPECT_EQ(autodrive::drive().state, autodrive::kStopping);
  EXPECT_EQ(task().kind, worlddriving::kNone);
  EXPECT_GE(untilOff(200), 1);
  EXPECT_TRUE(hasNotice("Auto Drive: you've arrived at Ocean Beach"));
  EXPECT_LT(std::hypot(worldvehicles::state({v.a, v.b}).vel[0], worldvehicles::state({v.a, v.b}).vel[1]), 0.01f);
  EXPECT_LT(std::hypot(where(v).x - p.x - 200, where(v).y - p.y), 15.0f);
}

TEST_F(AutoDrive, AtTheWaypointItSaysYouveArrivedAndAtFortyOrLessItNeverSlows) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  autodrive::speed() = 40;
  waypointAt(p.x, p.y + 150);
  onGame(autodrive::driveToWaypoint);
  t = autodrive::drive().startTime;
  ASSERT_TRUE(autodrive::isActive());
  EXPECT_GE(untilOff(2000), 1);
  EXPECT_TRUE(hasNotice("Auto Drive: you've arrived"));
  EXPECT_FALSE(autodrive::drive().slowed);
  EXPECT_EQ(logLines("autodrive: Car to "), 1);
}

TEST_F(AutoDrive, TheCarGoesToARoadPointNearTheTarget) {
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  // The stand-in's road runs along y = -180; its node at x 100 lies 30 m from this target.
  place(v, 100, -20, worldvehicles::restZ(kCar, 100, -20), 0);
  startTo(100, -150, "Near the road");
  EXPECT_NEAR(autodrive::drive().driveTo.x, 100.0f, 0.01f);
  EXPECT_NEAR(autodrive::drive().driveTo.y, -180.0f, 0.01f);
  // Off-Road drives to the target itself.
  onGame(autodrive::reset);
  autodrive::drive().style = 3;
  startTo(100, -150, "Near the road");
  EXPECT_NEAR(autodrive::drive().driveTo.y, -150.0f, 0.01f);
  (void)p;
}

TEST_F(AutoDrive, TakingTheWheelBack) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  // W in the first second does nothing; after it, it ends the drive, but not while the menu is open.
  startTo(p.x + 500, p.y, "Far");
  ui::keyboardHandler('W', 1, 0, 0, 0, 0, 0);
  frames(1);
  t = autodrive::drive().startTime + 0.9;
  frames(1);
  EXPECT_TRUE(autodrive::isActive());
  ui::setOpen(true);
  t = autodrive::drive().startTime + 1.2;
  frames(1);
  EXPECT_TRUE(autodrive::isActive());
  ui::setOpen(false);
  frames(1);
  EXPECT_FALSE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive off: you're driving"));
  ui::keyboardHandler('W', 1, 0, 0, 0, 1, 1);
  // The pad: beyond 16000 on a stick axis or above 60 on a trigger.
  pads::setSources(padAnswers, nullptr);
  struct Case {
    int16_t x, y;
    uint8_t left, right;
    bool takes;
  };
  for (const Case& c : {Case{16000, 0, 0, 0, false}, Case{16001, 0, 0, 0, true}, Case{0, -16000, 0, 0, false},
                        Case{0, -16001, 0, 0, true}, Case{0, 0, 60, 60, false}, Case{0, 0, 61, 0, true},
                        Case{0, 0, 0, 61, true}}) {
    g_pad = pads::PadState{};
    startTo(p.x + 500, p.y, "Far");
    ASSERT_TRUE(autodrive::isActive());
    g_pad.leftX = c.x, g_pad.leftY = c.y, g_pad.leftTrigger = c.left, g_pad.rightTrigger = c.right;
    t += 1.1;
    frames(1);
    EXPECT_EQ(!autodrive::isActive(), c.takes) << c.x << " " << c.y << " " << (int)c.left << " " << (int)c.right;
    onGame(autodrive::reset);
  }
  // A drive on foot after the player left the seat.
  g_pad = pads::PadState{};
  startTo(p.x + 500, p.y, "Far");
  world::change("driver", 0);
  world::change("vehicle", 0);
  frames(6);
  EXPECT_FALSE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive off: you left the driver's seat"));
}

// A switch to the other character mid-drive: the drive ends on the character
// left at the wheel (who stops driving), not on the one switched to.
TEST_F(AutoDrive, ASwitchEndsTheDriveOnTheCharacterLeft) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const game::Entity jason = me();
  const Pos p = where(v);
  startTo(p.x + 500, p.y, "Far");
  ASSERT_TRUE(autodrive::isActive());
  ASSERT_EQ(task().kind, worlddriving::kToCoord);
  world::change("lucia", 1);
  struct Back {
    ~Back() { world::setPlayer(world::storyPed()); }
  } back;
  ASSERT_NE(me(), jason);
  frames(6);
  EXPECT_FALSE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive off: you left the driver's seat"));
  EXPECT_EQ(worlddriving::task({jason.a, jason.b}).kind, worlddriving::kNone);
  // A drive started as Lucia ends on her.
  const game::Entity hers = driving(kCar);
  startTo(where(hers).x + 500, where(hers).y, "Far");
  ASSERT_EQ(task().kind, worlddriving::kToCoord);
  onGame(autodrive::stop);
  EXPECT_EQ(task().kind, worlddriving::kNone);
}

TEST_F(AutoDrive, TheWaypointMovedOrRemoved) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  waypointAt(p.x + 400, p.y);
  onGame(autodrive::driveToWaypoint);
  t = autodrive::drive().startTime;
  frames(6);
  const int issued = task().issued;
  waypointAt(p.x + 400, p.y + 20);
  frames(6);
  EXPECT_EQ(task().issued, issued);
  EXPECT_FALSE(hasNotice("Auto Drive: new waypoint"));
  waypointAt(p.x + 400, p.y + 30);
  frames(6);
  EXPECT_TRUE(hasNotice("Auto Drive: new waypoint"));
  EXPECT_EQ(task().issued, issued + 1);
  EXPECT_NEAR(autodrive::drive().target.y, p.y + 30, 0.01f);
  // Removed 100 m before the end: the drive stops.
  const Pos now0 = where(v);
  set("waypoint", "0");
  place(v, p.x + 300, p.y + 30, worldvehicles::restZ(kCar, p.x + 300, p.y + 30));
  frames(6);
  EXPECT_FALSE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive off: the waypoint was removed"));
  // Removed 50 m before the end: that counts as arriving.
  place(v, now0.x, now0.y, now0.z);
  waypointAt(p.x + 400, p.y);
  onGame(autodrive::driveToWaypoint);
  t = autodrive::drive().startTime;
  place(v, p.x + 350, p.y, worldvehicles::restZ(kCar, p.x + 350, p.y));
  set("waypoint", "0");
  frames(6);
  EXPECT_EQ(autodrive::drive().state, autodrive::kStopping);
}

TEST_F(AutoDrive, AWedgedCarBacksUpAndABlockedOneWaitsThenGivesUp) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  struct Case {
    int style;
    double limit;
  };
  for (const Case& c : {Case{1, 8.0}, Case{0, 25.0}}) {
    set("drive-stall", "1");
    autodrive::drive().style = c.style;
    startTo(p.x + 300, p.y, "Far");
    // The first check sees it standing; the limit counts from there.
    frames(1, 0.25);
    const double still = autodrive::stillSince();
    ASSERT_GE(still, 0);
    while (t < still + c.limit) frames(1, 0.25);
    EXPECT_EQ(autodrive::drive().state, autodrive::kDriving) << c.style;
    frames(1, 0.25);
    EXPECT_EQ(autodrive::drive().state, autodrive::kBackingUp) << c.style;
    EXPECT_EQ(logLines("(nothing ahead, nothing behind), trying again (1)"), c.style == 1 ? 1 : 2);
    // Backing up at 4 m/s for 1.5 s, then the task again, and it moves.
    const int issued = task().issued;
    frames(16, 0.1);
    EXPECT_EQ(autodrive::drive().state, autodrive::kDriving);
    EXPECT_EQ(task().issued, issued + 1);
    const float x0 = where(v).x;
    frames(10);
    EXPECT_GT(where(v).x, x0 + 5) << c.style;
    onGame(autodrive::reset);
    place(v, p.x, p.y, p.z, 0);
  }
  // A vehicle ahead: the task again after 45 s, five times; the sixth gives up.
  set("drive-stall", "2");
  autodrive::drive().style = 1;
  makeVehicle(kCar, p.x + 7, p.y, 90);
  startTo(p.x - 300, p.y, "Behind");
  place(v, p.x, p.y, p.z, 270);  // facing the other car
  const int first = task().issued;
  frames(1, 0.25);
  const double still = autodrive::stillSince();
  while (t < still + 45.0) frames(1, 0.25);
  EXPECT_EQ(task().issued, first);
  frames(1, 0.25);
  EXPECT_EQ(task().issued, first + 1);
  EXPECT_EQ(logLines("(a vehicle ahead, nothing behind), trying again (1)"), 1);
  EXPECT_GT(untilOff(6 * 200, 0.25), 0);
  EXPECT_EQ(task().issued, first + 5);
  EXPECT_TRUE(hasNotice("Auto Drive off: the car isn't moving (no road route?)"));
}

TEST_F(AutoDrive, AHelicopterLandsAndAPlaneHandsOver) {
  const game::Entity heli = driving(kHeli);
  const Pos p = where(heli);
  startTo(p.x + 300, p.y, "Helipad");
  EXPECT_EQ(task().kind, worlddriving::kHeli);
  while (autodrive::drive().state == autodrive::kDriving && t < autodrive::drive().startTime + 60) frames(1);
  EXPECT_EQ(autodrive::drive().state, autodrive::kLanding);
  EXPECT_TRUE(hasNotice("Auto Drive: landing"));
  EXPECT_EQ(task().kind, worlddriving::kHeliLand);
  EXPECT_GT(untilOff(2000), 0);
  EXPECT_TRUE(hasNotice("Auto Drive: you've arrived"));
  float height = 99;
  onGame([&] { height = game::readFloat([&] {
                 game::begin(0x5F709C16F2C4A451ull);
                 game::pushAll(heli, true);
                 return game::call();
               }()); });
  EXPECT_LT(height, 2.0f);

  entities::resetAll();
  const game::Entity plane = driving(kPlane);
  const Pos q = where(plane);
  ui::clearNotices();
  startTo(q.x + 1000, q.y, "Airfield");
  EXPECT_EQ(task().kind, worlddriving::kPlane);
  EXPECT_NEAR(task().target[2], 150.0f, 0.01f);
  EXPECT_NEAR(task().speed, 69.444f, 0.01f);
  EXPECT_GT(untilOff(2000), 0);
  EXPECT_TRUE(hasNotice("Auto Drive: you're there: take the controls"));
}

TEST_F(AutoDrive, ASpeedChangeDuringADriveGivesTheTaskAgainAndIsWrittenOnce) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  startTo(p.x + 500, p.y, "Far");
  const int issued = task().issued;
  autodrive::speed() = 120;
  onGame(autodrive::applySettings);
  EXPECT_EQ(task().issued, issued + 1);
  EXPECT_NEAR(task().speed, 33.333f, 0.01f);
  util::flushWrites();  // the menu's own keys written after it keep these
  const std::string text = readSettings();
  EXPECT_NE(text.find("auto_drive_speed=120\n"), std::string::npos) << text;
  EXPECT_NE(text.find("auto_drive_style=0\n"), std::string::npos) << text;
  // The same values again: nothing written.
  DeleteFileW(settings::iniPath().c_str());
  onGame(autodrive::applySettings);
  util::flushWrites();
  EXPECT_EQ(readSettings(), "");
  EXPECT_EQ(task().issued, issued + 2);
}

}  // namespace

namespace {
TEST_F(AutoDrive, TheHotkeyStartsAndStopsADriveOrAsksForAWaypoint) {
  set("no-road-nodes", "1");
  const game::Entity v = drivingCar();
  const Pos p = where(v);
  ui::hotkeyKeys[7] = 'K';
  double input = 10.0;
  auto press = [&] {
    ui::keyboardHandler('K', 1, 0, 0, 0, 0, 0);
    ui::inputFrame(input += 0.016);
    t += kFrame;
    onGame([&] { autodrive::tick(t); });
    ui::keyboardHandler('K', 1, 0, 0, 0, 1, 1);
    ui::inputFrame(input += 0.016);
  };
  press();
  EXPECT_EQ(notices(), (std::vector<std::string>{"No waypoint set: put one on the map first"}));
  EXPECT_FALSE(autodrive::isActive());
  waypointAt(p.x + 300, p.y);
  ui::clearNotices();
  press();
  EXPECT_TRUE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive: on the way (90 km/h, 0.3 km). A driving key or K takes over"));
  press();
  EXPECT_FALSE(autodrive::isActive());
  EXPECT_TRUE(hasNotice("Auto Drive stopped"));
  EXPECT_EQ(task().kind, worlddriving::kNone);
  ui::resetHotkeySettings();
}
}  // namespace
