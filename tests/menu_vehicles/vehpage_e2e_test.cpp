// The Vehicle page walked by the menu driver in the stand-in game: an action
// on foot gives its notice; at the wheel (the Refuel row shows the tank) the
// car is repaired, the speedometer
// is switched on and Auto Drive takes the car to the waypoint; then an overlay
// shot shows the speed box at the bottom right.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::find;

namespace {
// Pixels of the box [x0, x1) x [y0, y1) (screen fractions) with any cover.
double covered(const std::vector<uint32_t>& px, int w, int h, float x0, float x1, float y0, float y1) {
  int on = 0, all = 0;
  for (int y = (int)(y0 * h); y < (int)(y1 * h); ++y)
    for (int x = (int)(x0 * w); x < (int)(x1 * w); ++x, ++all) on += (px[(size_t)y * w + x] >> 24) != 0;
  return all ? (double)on / all : 0;
}
}  // namespace

TEST(VehiclePageDriver, OnFootAtTheWheelAutoDriveAndTheSpeedBox) {
  e2e::Game g = e2e::makeGame("vehpage", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Vehicle > Fuel & Keys > Refuel\n"
                 "wait-log Get in a vehicle first\n"
                 "wait-value 75%\n"
                 "go Vehicle > Instant Repair\n"
                 "wait-log Vehicle repaired\n"
                 "go Vehicle > Speedometer > Show Speedometer\n"
                 "go Vehicle > Auto Drive > Drive to Waypoint\n"
                 "wait-log Auto Drive: you've arrived\n"
                 "close\n"
                 "wait-faded\n"
                 "wait 100000\n");
  std::atomic<bool> stop{false}, asked{false};
  std::thread shooter([&] { e2e::shootOnceFaded(g, stop, asked); });
  const e2e::DriverRun r = e2e::runDriver(
      g, L"testgame.exe",
      L"--load-hook --fps 60 --frames 200000 --story vehicle-physics 1 --story waypoint-at 400,-200,0 "
      L"--story no-road-nodes 1 --world-at 900 driver 1",
      240000, "overlay: saved TorvOverlay.png");
  stop = true;
  shooter.join();
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_FALSE(r.run.timedOut);
  EXPECT_TRUE(r.done);
  EXPECT_TRUE(asked);
  EXPECT_EQ(e2e::count(log, "wait-log: no line with"), 0);
  // On foot first, then at the wheel.
  const int onFoot = find(log, "[Lumicade] Get in a vehicle first");
  const int repaired = find(log, "[Lumicade] Vehicle repaired");
  ASSERT_GE(onFoot, 0);
  EXPECT_GT(repaired, onFoot);
  const int task = find(log, "[Lumicade] autodrive: Car to 400, -200, ");
  const int started = find(log, "[Lumicade] Auto Drive: on the way (90 km/h, ");
  ASSERT_GT(task, repaired);
  ASSERT_GT(started, task);
  EXPECT_GT(find(log, "[Lumicade] Auto Drive: you've arrived", started), started);
  // The speed box, bottom right: 0.17 / aspect wide, 0.074 high, from y 0.851.
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", w, h, px)) << e2e::joined(log);
  const float a = (float)w / (float)h, bw = 0.17f / a, bx = 1.0f - bw - 0.03f / a;
  EXPECT_GT(covered(px, w, h, bx + 0.005f, bx + bw - 0.005f, 0.856f, 0.92f), 0.95);
  // Left of it and above it, nothing of it.
  EXPECT_LT(covered(px, w, h, bx - 0.2f, bx - 0.1f, 0.856f, 0.92f), 0.05);
  EXPECT_LT(covered(px, w, h, bx + 0.005f, bx + bw - 0.005f, 0.70f, 0.80f), 0.05);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(e2e::dump(g));
}
