// The speedometer against the stand-in's car: the shown speed in each unit,
// its smoothing, the measured speed taking over from a wrong reading, a
// teleport, the speed check and its log line, and the settings it loads.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "core/files.h"
#include "core/notices.h"
#include "core/process.h"
#include "core/world.h"
#include "services/settings.h"
#include "testgame/world_driving.h"
#include "testgame/world_vehicles.h"
#include "vehicles/speedometer.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;
constexpr double kTick = 1.0 / 60;

void writeSettings(const std::string& text) {
  FILE* f = _wfopen(settings::iniPath().c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

struct Speedometer : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    worlddriving::reset();
    speedometer::resetForTests();
    util::flushWrites();  // a settings.ini queued by an earlier test lands first
    DeleteFileW(settings::iniPath().c_str());
    speedometer::settings().on = true;
    v = car();
    start = where(v);
    start.z = worldvehicles::restZ(kCar, start.x, start.y);  // on the ground: no fall in the readings
  }
  void TearDown() override {
    speedometer::resetForTests();
    util::flushWrites();  // a settings.ini queued by an earlier test lands first
    DeleteFileW(settings::iniPath().c_str());
    Fixture::TearDown();
  }
  // Frames of driving along x at m m/s, the game reporting reported
  // (negative: the true speed).
  void drive(int n, float m, float reported = -1) {
    for (int i = 0; i < n; ++i) {
      t += kTick;
      x += m * (float)kTick;
      place(v, start.x + x, start.y, start.z);
      worldvehicles::Vehicle s = worldvehicles::state({v.a, v.b});
      s.vel[0] = reported >= 0 ? reported : m, s.vel[1] = s.vel[2] = 0;
      worldvehicles::setState({v.a, v.b}, s);
      onGame([&] { speedometer::tick(t); });
    }
  }
  game::Entity v;
  Pos start{};
  double t = 100.0;
  float x = 0;
};

TEST_F(Speedometer, SteadyTwentyMetresASecondInEachUnit) {
  drive(120, 20);
  EXPECT_NEAR(speedometer::reading().shownSpeed, 20.0f, 0.01f);
  EXPECT_NEAR(speedometer::reading().measuredSpeed, 20.0f, 0.05f);
  struct Case {
    int unit;
    const char* peak;
    const char* number;
    const char* line;
  };
  for (const Case& c : {Case{0, "45 mph", "45", "PEAK 45"}, Case{1, "72 km/h", "72", "PEAK 72"},
                        Case{2, "20.0 m/s", "20", "PEAK 20.0"}}) {
    speedometer::settings().unit = c.unit;
    drive(7, 20);  // the texts are formatted again after 0.1 s
    onGame(speedometer::draw);
    EXPECT_EQ(speedometer::peakText(), c.peak);
    EXPECT_EQ(speedometer::speedText(), c.number);
    EXPECT_EQ(speedometer::peakLine(), c.line);
  }
  EXPECT_EQ(speedometer::checkText(), "game 20.0 / moved 20.0 m/s (100%)");
}

TEST_F(Speedometer, TheShownSpeedSettlesWithATimeConstantOfATenthAndABit) {
  drive(1, 0);
  drive(15, 10);
  EXPECT_NEAR(speedometer::reading().shownSpeed, 8.75f, 0.02f);
  // Below 0.05 m/s it shows 0.
  speedometer::resetForTests();
  speedometer::settings().on = true;
  drive(1, 0.04f);
  EXPECT_EQ(speedometer::reading().shownSpeed, 0.0f);
}

TEST_F(Speedometer, AReadingOfZeroWhileMovingGivesWayToTheMeasuredSpeedAfterOneSecond) {
  drive(30, 10);  // a trusted reading first
  ASSERT_NEAR(speedometer::reading().measuredSpeed, 10.0f, 0.05f);
  drive(59, 10, 0);  // just under a second of 0
  EXPECT_FALSE(speedometer::reading().usingMeasured);
  EXPECT_LT(speedometer::reading().shownSpeed, 0.05f);
  drive(3, 10, 0);
  EXPECT_TRUE(speedometer::reading().usingMeasured);
  drive(60, 10, 0);
  EXPECT_NEAR(speedometer::reading().shownSpeed, 10.0f, 0.1f);
  EXPECT_EQ(logLines("speedometer: the game's speed reads 0.00 while "), 1);
  EXPECT_EQ(logLines("moves at 10.00 m/s; showing the measured speed"), 1);
  // Trusted again, then wrong again: the line is not written twice for this car.
  drive(10, 10);
  EXPECT_FALSE(speedometer::reading().usingMeasured);
  drive(90, 10, 0);
  EXPECT_EQ(logLines("showing the measured speed"), 1);
}

TEST_F(Speedometer, UnusableReadings) {
  for (const char* reading : {"600", "nan", "-3"}) {
    set("speed-reading", reading);
    drive(2, 10);
    EXPECT_EQ(speedometer::reading().gameReading, -1.0f) << reading;
  }
  set("speed-reading", "499");
  drive(1, 10);
  EXPECT_EQ(speedometer::reading().gameReading, 499.0f);
}

TEST_F(Speedometer, AKilometreJumpStartsTheHistoryOver) {
  drive(60, 20);
  ASSERT_GT(speedometer::reading().samples, 2u);
  x += 1000;
  drive(1, 20);
  EXPECT_EQ(speedometer::reading().samples, 1u);
  EXPECT_EQ(speedometer::reading().measuredSpeed, -1.0f);
  drive(30, 20);
  EXPECT_NEAR(speedometer::reading().measuredSpeed, 20.0f, 0.05f);
}

TEST_F(Speedometer, TheSpeedCheckOncePerVehicle) {
  speedometer::settings().unit = 2;
  EXPECT_EQ(speedometer::checkText(), "get in a vehicle");
  drive(60, 30, 29.4f);
  EXPECT_EQ(speedometer::checkText(), "game 29.4 / moved 30.0 m/s (98%)");
  EXPECT_EQ(logLines("speedometer check ("), 0);
  drive(170, 30, 29.4f);
  EXPECT_EQ(logLines("speedometer check ("), 1);
  const std::string line = logLine("speedometer check (");
  EXPECT_NE(line.find(": game speed 29.40 m/s, measured from position 30.00 m/s, ratio 0.980"), std::string::npos)
      << line;
  drive(200, 30, 29.4f);
  EXPECT_EQ(logLines("speedometer check ("), 1);
  drive(60, 1);
  EXPECT_EQ(speedometer::checkText(), "drive above 10 km/h");
  // Reset Peak Speed; the next frame's speed is the peak.
  EXPECT_GT(speedometer::reading().peakSpeed, 29.0f);
  onGame(speedometer::resetPeak);
  EXPECT_TRUE(hasNotice("Peak speed reset"));
  drive(1, 10, 10);
  EXPECT_LT(speedometer::reading().peakSpeed, 29.4f);
  speedometer::settings().on = false;
  EXPECT_EQ(speedometer::checkText(), "speedometer off");
  drive(1, 10);
  EXPECT_FALSE(speedometer::reading().hasVehicle);
  EXPECT_EQ(speedometer::peakText(), "-");
}

TEST_F(Speedometer, SettingsLoadAndSave) {
  struct Case {
    speedometer::Settings before;
    const char* text;
    bool on;
    int unit, position;
  };
  for (const Case& c : {Case{{false, 0, 0}, "speedo_on=1\nspeedo_units= KM/H \nspeedo_pos=5\n", true, 1, 2},
                        Case{{true, 2, 1}, "speedo_on=0\nspeedo_units=furlongs\nspeedo_pos=-1\n", false, 2, 0},
                        Case{{true, 2, 1}, "speedo_units=mph\n", true, 0, 1}}) {
    speedometer::settings() = c.before;
    writeSettings(c.text);
    speedometer::loadSettings();
    EXPECT_EQ(speedometer::settings().on, c.on) << c.text;
    EXPECT_EQ(speedometer::settings().unit, c.unit) << c.text;
    EXPECT_EQ(speedometer::settings().position, c.position) << c.text;
  }
  // No file: nothing changes. A save writes the three keys without a header.
  DeleteFileW(settings::iniPath().c_str());
  speedometer::settings() = {true, 1, 2};
  speedometer::loadSettings();
  EXPECT_EQ(speedometer::settings().unit, 1);
  writeSettings("other=7\n");
  speedometer::saveSettings();
  FILE* f = _wfopen(settings::iniPath().c_str(), L"rb");
  ASSERT_TRUE(f);
  char buf[256] = {};
  fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_STREQ(buf, "other=7\nspeedo_on=1\nspeedo_pos=2\nspeedo_units=km/h\n");
}

}  // namespace

namespace {
TEST_F(Speedometer, NoBoxInCleanRecordingWithTheMenuClosed) {
  drive(30, 20);
  app::cleanRecording = true;
  onGame(speedometer::draw);
  EXPECT_EQ(speedometer::speedText(), "");
  app::cleanRecording = false;
  onGame(speedometer::draw);
  EXPECT_EQ(speedometer::speedText(), "45");  // mph
  // Switched off: the box goes at once, the tick does nothing.
  speedometer::settings().on = false;
  drive(1, 20);
  EXPECT_FALSE(speedometer::reading().hasVehicle);
}
}  // namespace
