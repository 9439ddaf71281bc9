// The Sandbox pages walked by the menu driver in the stand-in game with three
// peds around the player: a Shockwave Radius kept across a plugin reload by
// Remember Options (changes count once it has restored), an Earthquake that comes back off, and the Shockwave run
// from its row after the reload.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

TEST(SandboxDriver, ARememberedRadiusSurvivesAReloadAndTheEarthquakeDoesNot) {
  e2e::Game g = e2e::makeGame("sandbox", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "wait-log remember: 0 option(s) restored\n"
            "open\n"
            "go Sandbox > Shockwave Settings > Radius\n"
            "right 5\n"
            "wait-value 20 m\n"
            "go Sandbox > Earthquake\n"
            "rows\n"
            "wait 90\n"
            "reload\n"
            "open\n"
            "go Sandbox > Shockwave Settings\n"
            "wait-value 20 m\n"
            "wait-log remember: 1 option(s) restored\n"
            "go Sandbox\n"
            "rows\n"
            "go Sandbox > Shockwave\n"
            "wait-log sandbox: shockwave \n");
  const e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60 --world-at 1 peds 3", 180000,
                              L"", "driver: done");
  EXPECT_FALSE(r.timedOut);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0) << e2e::joined(log);
  const int before = find(log, "[Lumicade] driver: rows of sandbox");
  ASSERT_GE(before, 0) << e2e::joined(log);
  const int after = find(log, "[Lumicade] driver: rows of sandbox", before + 1);
  ASSERT_GT(after, before) << e2e::joined(log);
  EXPECT_EQ(find(log, "[Lumicade] driver: row 42 Earthquake = on", before), before + 42) << e2e::joined(log);
  EXPECT_EQ(find(log, "[Lumicade] driver: row 42 Earthquake = off", after), after + 42) << e2e::joined(log);
  EXPECT_GE(find(log, "[Lumicade] sandbox: shockwave 20 m, strength 40: 3 pushed", after), 0) << e2e::joined(log);
}

// Car Rain and the Vehicle Gun (two Launch Vehicle shots) in a car, then a
// reload: the new copy deletes everything the old one made (the rain, the
// magazine, the launched vehicles) and leaves the player's car.
TEST(SandboxDriver, AReloadDeletesWhatTheRainAndTheVehicleGunMade) {
  e2e::Game g = e2e::makeGame("sandbox_made", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "remember_options=0\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "open\n"
            "go Sandbox > Car Rain\n"
            "go Sandbox > Vehicle Gun\n"
            "go Sandbox > Vehicle Gun Settings > Launch Vehicle\n"
            "go Sandbox > Vehicle Gun Settings > Launch Vehicle\n"
            // The rain off first: a drop still being created at the reload
            // would come into the world after the old copy is gone.
            "go Sandbox > Car Rain\n"
            "wait 300\n"
            "reload\n"
            "wait-log sandbox: after the reload\n"
            "wait 30\n");
  std::atomic<bool> stop{false}, done{false};
  std::thread ender([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeSandbox-", {"driver: done"}, stop, done);
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --frames 100000 --fps 60 --world-at 1 driver 1 "
                              L"--input-start-event LumicadeSandbox --end-after 3",
                              180000);
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0) << e2e::joined(log);
  const int line = find(log, "sandbox: after the reload, ");
  ASSERT_GE(line, 0) << e2e::joined(log);
  int deleted = -1, listed = -2;
  ASSERT_EQ(sscanf(log[line].c_str() + log[line].find("after the reload, "),
                   "after the reload, %d of the %d things it had made were deleted", &deleted, &listed),
            2)
      << log[line];
  EXPECT_EQ(deleted, listed);
  EXPECT_GT(listed, 2);  // at least the two launched vehicles and a drop
  const std::vector<std::string> dump = e2e::dump(g);
  int vehicles = 0;
  for (const std::string& l : dump) vehicles += l.rfind("entity ", 0) == 0 && l.find(" vehicle model ") != std::string::npos;
  EXPECT_EQ(vehicles, 1) << e2e::joined(dump);
}

// The Tornado and the Black Hole on with their game effects, then a reload:
// the new copy's clean-up removes the looped effects the old one left, so the
// final dump holds no effect of the old copy.
TEST(SandboxDriver, AReloadRemovesTheVorticesEffects) {
  e2e::Game g = e2e::makeGame("sandbox_fx", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "remember_options=0\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "open\n"
            "go Sandbox > Tornado\n"
            "go Sandbox > Black Hole\n"
            "wait 120\n"
            "reload\n"
            // The new copy's clean-up runs on its first frame, before the driver goes on.
            "open\n"
            "go Sandbox\n"
            "rows\n");
  std::atomic<bool> stop{false}, done{false};
  std::thread ender([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeSandboxFx-", {"driver: done"}, stop, done);
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --frames 100000 --fps 60 --world-at 1 peds 3 "
                              L"--input-start-event LumicadeSandboxFx --end-after 3",
                              180000);
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0) << e2e::joined(log);
  const std::vector<std::string> dump = e2e::dump(g);
  auto calls = [&](const char* id) {
    const int i = find(dump, std::string("native ") + id + " ");
    unsigned long long n = 0;
    if (i >= 0) sscanf(dump[i].c_str() + dump[i].rfind(" calls "), " calls %llu", &n);
    return n;
  };
  EXPECT_GE(calls("0x98DF1D7AC33CD18C"), 61u + 26u) << e2e::joined(dump);  // every slot started
  EXPECT_GE(calls("0x863676D6BA6A670A"), 61u + 26u) << e2e::joined(dump);  // and removed
  int effects = 0;
  for (const std::string& l : dump) effects += l.rfind("ptfx ", 0) == 0;
  EXPECT_EQ(effects, 0) << e2e::joined(dump);
}
