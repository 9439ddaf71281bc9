// Addons in the stand-in game through the menu driver: the fixtures found by
// the module scan in mods, one used from its page, one switched off and the
// faulting one switched on again from Addon Settings, a rescan, a limit kept
// in settings.ini and the master switch; every kind of event heard, a spawn
// from a job and a kept value handed back after a reload.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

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
            "wait-log addon faulty: switched off\n"
            // The run kills the game soon after "driver: done": the queued
            // write of the settings lands first.
            "wait-written settings.ini\n");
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

namespace {
// The recorder's event lines of a type ("event 3, 32 bytes: 01000000...").
std::vector<std::string> heard(const std::vector<std::string>& log, const char* who, int type) {
  std::vector<std::string> out;
  const std::string lead = std::string("[Lumicade] addon ") + who + ": event " + std::to_string(type) + ", ";
  for (const std::string& l : log)
    if (l.rfind(lead, 0) == 0) out.push_back(l.substr(lead.size()));
  return out;
}
}  // namespace

TEST(MenuDriverAddons, EventsASpawnFromAJobAndAKeptValueAcrossAReload) {
  e2e::Game g = e2e::makeGame("addon-events", {"addon_recorder", "addon_spawner"});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "wait-log addon spawner 1.0 (addon_spawner.asi): loaded\n"
            "wait-log addon recorder 1.0 (addon_recorder.asi): loaded\n"
            "open\n"
            "wait-log addon recorder: event 1\n"
            "go Driver Custody > Create Ped Ahead\n"
            "wait-log driver: made ped\n"
            "go Driver Custody > Become Model\n"
            "wait-log addon recorder: event 4\n"
            "go Addons > Spawner > Spawn Car\n"
            "wait-log addon spawner: spawned\n"
            "go Addons > Recorder > Kept Toggle\n"
            "wait-log addon recorder: toggle on\n"
            "go Teleport > Go to Coordinates...\n"
            "type -500, 700; 44\n"
            "select\n"
            "wait-log addon recorder: event 7\n"
            "go Settings > Advanced > Reload Data Files\n"
            "wait-log addon recorder: event 6\n"
            "go Settings > Turn Everything Off\n"
            "wait-log addon recorder: event 5\n"
            "close\n"
            "wait-log addon recorder: event 2\n"
            "wait 150\n"
            "reload\n"
            "wait 30\n");
  // The run ends a few frames after the driver is done, with the stand-in's dump.
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 150000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  EXPECT_EQ(heard(log, "recorder", 1).size(), 1u);
  EXPECT_EQ(heard(log, "recorder", 2).size(), 1u);
  ASSERT_EQ(heard(log, "recorder", 4).size(), 1u);
  EXPECT_EQ(heard(log, "recorder", 4)[0].rfind("16 bytes: ", 0), 0u);
  // The ped (kind 0) both heard; the spawner's own vehicle (kind 1) only the recorder.
  int pedsHeard = 0, carsHeard = 0;
  for (const std::string& e : heard(log, "recorder", 3)) {
    pedsHeard += e.rfind("32 bytes: 00000000", 0) == 0;
    carsHeard += e.rfind("32 bytes: 01000000", 0) == 0;
  }
  EXPECT_EQ(pedsHeard, 1);
  EXPECT_EQ(carsHeard, 1);
  const std::vector<std::string> spawnerHeard = heard(log, "spawner", 3);
  ASSERT_EQ(spawnerHeard.size(), 1u) << e2e::joined(log);
  EXPECT_EQ(spawnerHeard[0].rfind("32 bytes: 00000000", 0), 0u);
  EXPECT_EQ(heard(log, "recorder", 6), (std::vector<std::string>{"0 bytes: "}));
  EXPECT_EQ(heard(log, "recorder", 5), (std::vector<std::string>{"0 bytes: "}));
  ASSERT_EQ(heard(log, "recorder", 7).size(), 1u);
  EXPECT_EQ(heard(log, "recorder", 7)[0].rfind("16 bytes: ", 0), 0u);

  // The spawned car outlived the copy that made it only as the game's: the
  // reload handed it back (no copy could ever delete it otherwise).
  const int spawned = find(log, "[Lumicade] addon spawner: spawned 0, ");
  ASSERT_GE(spawned, 0);
  const std::string handle = log[(size_t)spawned].substr(log[(size_t)spawned].find(", ") + 2);
  int mission = -1;
  for (const std::string& l : e2e::dump(g))
    if (l.rfind("entity " + handle + " vehicle", 0) == 0) mission = l.find(" mission 1 ") != std::string::npos;
  EXPECT_EQ(mission, 0) << handle;

  // The toggle was kept, and the copy after the reload had it handed back.
  bool kept = false;
  for (const std::string& l : e2e::lines(g.mods() + L"\\Lumicade\\addons\\recorder\\values.ini", false))
    kept = kept || l == "Recorder/Kept Toggle=1";
  EXPECT_TRUE(kept);
  EXPECT_EQ(count(log, "[Lumicade] addon recorder: toggle on"), 2);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
