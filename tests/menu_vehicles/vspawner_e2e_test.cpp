// The Vehicle Spawner walked by the menu driver in the stand-in game: the
// category counts with and without rejected models, Right on a model to its
// Versions and a version spawned from there, a vehicle favourite spawned from
// Favorites; and in a car, Add Current Vehicle to List with a typed name into
// a file that lacked its last LF.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
e2e::Run runScript(e2e::Game& g, const std::string& script, const wchar_t* world, bool& done) {
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt", script);
  std::atomic<bool> stop{false}, ended{false};
  std::thread ender([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeVSpawner-", {"driver: done"}, stop, ended);
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              std::wstring(L"--load-hook --fps 60 --frames 200000 --input-start-event LumicadeVSpawner "
                                           L"--end-after 3 ") +
                                  world,
                              240000);
  stop = true;
  ender.join();
  done = ended;
  return r;
}
}  // namespace

TEST(VehicleSpawnerDriver, CountsVersionsAndAFavourite) {
  e2e::Game g = e2e::makeGame("vspawner", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  bool done = false;
  const e2e::Run r = runScript(g,
                               "open\n"
                               "wait-log model check calibrated for vehicles\n"
                               "go Spawner > Vehicle Spawner\n"
                               "wait-rows 20\n"
                               "rows\n"
                               "go Spawner > Vehicle Spawner > Show Rejected Models\n"
                               "wait-rows 21\n"
                               "rows\n"
                               "go Spawner > Vehicle Spawner > Show Rejected Models\n"
                               "go Spawner > Vehicle Spawner > Super\n"
                               "wait-idle\n"
                               "rows\n"
                               "down\n"
                               "key 0xBB\n"
                               "right\n"
                               "wait-idle\n"
                               "rows\n"
                               "down\n"
                               "select\n"
                               "wait-log spawn \"Emerus Kit 1\": preset\n"
                               "go Favorites > Vehicles > Emerus\n"
                               "wait-log spawn \"Emerus\": key\n"
                               "wait-idle\n",
                               L"", done);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows:"), 0);
  // Without rejected models the retired truck's category has no link; with
  // them it has, counted.
  const int plain = find(log, "driver: rows of vehicle_spawner: 20");
  const int all = find(log, "driver: rows of vehicle_spawner: 21");
  ASSERT_GE(plain, 0);
  ASSERT_GT(all, plain);
  EXPECT_GT(find(log, "driver: row 12 Super = 2", plain), plain);
  EXPECT_GT(find(log, "driver: row 16 Boats = 2", plain), plain);
  EXPECT_GT(find(log, "driver: row 18 Vehicle Pictures = on", plain), plain);
  EXPECT_GT(find(log, "driver: row 17 Industrial & Utility = 1", all), all);
  EXPECT_GT(find(log, "driver: row 21 Models Checked = ", all), all);
  // Right on Emerus: its Versions page, and a version spawned from there.
  const int versions = find(log, "driver: rows of vehicle_versions: 3");
  ASSERT_GE(versions, 0);
  EXPECT_GT(find(log, "driver: row 2 Emerus Kit 1 = ", versions), versions);
  EXPECT_GE(find(log, "[Lumicade] spawn \"Emerus Kit 1\": preset 0x526BC3A0, kit now 0x"), 0);
  EXPECT_GE(find(log, "[Lumicade] Spawned Emerus Kit 1"), 0);
  // = made it a favourite; Favorites spawns it.
  EXPECT_GE(find(log, "[Lumicade] Added to Favorites > Vehicles (1): Emerus"), 0);
  const int fav = find(log, "driver: go Favorites > Vehicles > Emerus");
  ASSERT_GE(fav, 0);
  EXPECT_GE(find(log, "[Lumicade] Spawned Emerus", fav), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(VehicleSpawnerDriver, CaptureInACarKeepsEveryLineWhole) {
  e2e::Game g = e2e::makeGame("vspawner_capture", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  // A line without its LF at the end of the file.
  e2e::writeText(g.mods() + L"\\Lumicade\\vehicles_captured.txt", "Captured|buffalo||name=Old Buffalo");
  // The driver's typing gives lower case only; the ";" still shows the name's clean-up.
  bool done = false;
  const e2e::Run r = runScript(g,
                               "open\n"
                               "wait-log model check calibrated for vehicles\n"
                               "go Spawner > Vehicle Spawner > Add Current Vehicle to List\n"
                               "chord 0x11 0x41\n"
                               "type police;car\n"
                               "select\n"
                               "wait-log under Captured\n"
                               "go Spawner > Vehicle Spawner > Captured\n"
                               "wait-idle\n"
                               "rows\n",
                               L"--world-at 1 driver 1", done);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  const std::vector<std::string> file = e2e::lines(g.mods() + L"\\Lumicade\\vehicles_captured.txt", false);
  ASSERT_EQ(file.size(), 2u) << e2e::joined(file);
  EXPECT_EQ(file[0], "Captured|buffalo||name=Old Buffalo");
  EXPECT_EQ(file[1].rfind("Captured|0x0000000000002222|0x0000000000002222|name=police car;presets=0x", 0), 0u)
      << file[1];
  EXPECT_GE(find(log, "[Lumicade] capture 0x0000000000002222: kit 0x"), 0);
  EXPECT_GE(find(log, "[Lumicade] Added police;car under Captured"), 0);
  // Read again: both entries under Captured.
  const int rows = find(log, "driver: rows of vehicle_category: 3");
  ASSERT_GE(rows, 0);
  EXPECT_GT(find(log, "driver: row 2 Old Buffalo = ", rows), rows);
  EXPECT_GT(find(log, "driver: row 3 police car = ", rows), rows);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n---\n" << e2e::joined(file);
}
