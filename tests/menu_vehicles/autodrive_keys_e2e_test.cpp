// The Auto Drive hotkey pressed on the stand-in's window, the hook brought in
// by the proxy loader and the menu installed as a player has it: the car at
// the wheel drives itself to the waypoint and stops there.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::find;
using e2e::writeText;

TEST(AutoDriveKeys, TheHotkeyDrivesTheCarToTheWaypointAndStops) {
  e2e::Game g = e2e::makeGame("autodrive-keys", {}, false, true);
  e2e::installMenu(g, e2e::winPath(MENU_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "auto_drive_key=K\n");
  // Input frames count from the menu's ready line: K held for a few frames.
  writeText(g.dir + L"\\keys.txt", "key-at 10 75 down\nkey-at 16 75 up\n");
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeAutoDriveKeys-", {"opens the menu", "untested game build"},
                            stop, started);
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--fps 60 --frames 100000 --input-start-event LumicadeAutoDriveKeys --end-after 900 "
                              L"--story vehicle-physics 1 --story no-road-nodes 1 --story waypoint-at 400,-200,0 "
                              L"--world-at 1 driver 1 --scenario keys.txt",
                              200000);
  stop = true;
  starter.join();
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(started);
  EXPECT_GE(find(dump, "hook none"), 0);  // the stand-in did not load it: the loader did
  const int on = find(log, "[Lumicade] Auto Drive: on the way (90 km/h, ");
  ASSERT_GE(on, 0) << e2e::joined(log);
  EXPECT_NE(log[(size_t)on].find("A driving key or K takes over"), std::string::npos) << log[(size_t)on];
  EXPECT_GT(find(log, "[Lumicade] Auto Drive: you've arrived", on), on);
  // The car stands within 15 m of the waypoint, its speed gone.
  const int t = find(dump, "drive-task ");
  ASSERT_GE(t, 0) << e2e::joined(dump);
  float x = 0, y = 0, z = 0, speed = -1;
  const std::string& line = dump[(size_t)t];
  const size_t at = line.find(" vehicle-at ");
  ASSERT_NE(at, std::string::npos) << line;
  ASSERT_EQ(sscanf(line.c_str() + at, " vehicle-at %f %f %f vehicle-speed %f", &x, &y, &z, &speed), 4) << line;
  EXPECT_LT(std::hypot(x - 400.0f, y + 200.0f), 15.0f) << line;
  EXPECT_LT(speed, 1.0f) << line;
  EXPECT_NE(line.find(" none "), std::string::npos) << line;  // the task was cleared
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
