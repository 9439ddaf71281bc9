// Addons in the stand-in game through the menu driver: the fixtures found by
// the module scan in mods, one used from its page, one switched off and the
// faulting one switched on again from Addon Settings, a rescan, a limit kept
// in settings.ini and the master switch.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

TEST(MenuDriverAddons, FoundUsedSwitchedAndLimited) {
  e2e::Game g = e2e::makeGame("addons", {"addon_good", "addon_faulty"});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "holiday_2026=1\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "wait-log addon good 1.0 (addon_good.asi): loaded, 2 page(s)\n"
            "wait-log Addon Faulty switched off after 3 faults\n"
            "open\n"
            "go Addons > Good > Good Toggle\n"
            "wait-log addon good: toggle on\n"
            "go Addon Settings > Good\n"
            "wait-log addon good: switched off\n"
            "wait-value Faulted\n"
            "rows\n"
            "go Addon Settings > Faulty\n"
            "wait-log addon faulty: init, start reason 3\n"
            "wait 3\n"
            "rows\n"
            "go Addon Settings > Rescan Addons\n"
            "wait-log Rescan done\n"
            "go Addon Settings > Limits\n"
            "right\n"
            "wait 3\n"
            "go Addon Settings > Addons Enabled\n"
            "wait-log addon faulty: switched off\n");
  const e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 120000,
                              L"ADDON_FAULTY_FAULT=tick:av:3", "driver: done");
  EXPECT_FALSE(r.timedOut);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  EXPECT_GE(find(log, "[Lumicade] addon faulty faulted in tick (access violation), 3 in the last 30 s"), 0);
  EXPECT_GE(find(log, "[Lumicade] addon good: toggle on"), 0);
  const int off = find(log, "[Lumicade] addon good: shutdown");
  EXPECT_GE(off, 0);
  EXPECT_GE(find(log, "[Lumicade] addon good: switched off", off < 0 ? 0 : off), 0);
  // Before the restart: Good Off, Faulty Faulted with its last error.
  const int before = find(log, "[Lumicade] driver: rows of addon_settings");
  ASSERT_GE(before, 0);
  const int restart = find(log, "[Lumicade] addon faulty: init, start reason 3", before);
  ASSERT_GT(restart, before);
  std::string first, second;
  const int after = find(log, "[Lumicade] driver: rows of addon_settings", restart);
  ASSERT_GT(after, restart);
  for (int i = before; i < restart; ++i) first += log[(size_t)i] + "\n";
  for (int i = after; i < (int)log.size() && i < after + 20; ++i) second += log[(size_t)i] + "\n";
  EXPECT_NE(first.find("Status = Off"), std::string::npos) << first;
  EXPECT_NE(first.find("Status = Faulted"), std::string::npos) << first;
  EXPECT_NE(first.find("Last error = tick: access violation"), std::string::npos) << first;
  EXPECT_NE(second.find("Status = Active"), std::string::npos) << second;
  EXPECT_EQ(second.find("Last error"), std::string::npos) << second;
  EXPECT_GE(find(log, "[Lumicade] Rescan done: 0 new addon(s)"), 0);
  EXPECT_GE(find(log, "[Lumicade] addon faulty: shutdown", restart), 0);
  bool capKept = false, masterOff = false;
  for (const std::string& l : e2e::lines(g.mods() + L"\\Lumicade\\settings.ini", false)) {
    capKept = capKept || l == "addon_job_cap=9";
    masterOff = masterOff || l == "addons_enabled=0";
  }
  EXPECT_TRUE(capKept);
  EXPECT_TRUE(masterOff);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
