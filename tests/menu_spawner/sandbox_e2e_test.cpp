// The Sandbox pages walked by the menu driver in the stand-in game with three
// peds around the player: a Shockwave Radius kept across a plugin reload by
// Remember Options (changes count once it has restored), an Earthquake that comes back off, and the Shockwave run
// from its row after the reload.
#include <gtest/gtest.h>

#include <string>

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
