// What the menu holds or made in the game while its features are busy, with
// a reload (and, in the second pass, Settings > Unload) in the middle: the
// player free and mortal, gravity on, no hidden helper, no script camera, and
// the next copy's Delete All reaching what the old copy spawned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// The rows: each starts one thing; the last, the teleport, is still
// searching for ground when the copy goes.
const char* const kRows[] = {
    "begin inverter\n",
    "begin freeze-gun\n",
    "begin gravity-gun\n",
    "begin shield\n",
    "begin slam\n",
    "begin spooner-take\n",
    "begin spooner\n",
    "begin object\nwait-log crate spawned\n",
    "begin ped\nwait-log Spawned Guard\n",
    "begin teleport-void\nwait-running\n",
};

std::string field(const std::string& line, const char* name) {
  const size_t at = line.find(std::string(" ") + name + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + strlen(name) + 2;
  return line.substr(from, line.find(' ', from) - from);
}

struct Pass {
  std::vector<std::string> log, dump;
  bool timedOut = true, done = false;
};

Pass runPass(const char* name, const char* ending, const char* endOn) {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  writeText(data + L"\\settings.ini", "freecam_cam_hash=0xFFE1773D\n");
  std::string script = "wait 10\n";
  for (const char* row : kRows) script += row;
  script += ending;
  writeText(data + L"\\driver.txt", script);
  const e2e::DriverRun d =
      e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --story crowd 12", 240000, endOn);
  Pass p;
  p.timedOut = d.run.timedOut;
  p.done = d.done;
  p.log = e2e::hookLog(g);
  p.dump = e2e::dump(g);
  return p;
}

// The game as every option off says, from the stand-in's dump.
void expectGivenBack(const Pass& p) {
  EXPECT_FALSE(p.timedOut);
  EXPECT_TRUE(p.done);
  EXPECT_EQ(count(p.log, "driver: stopped"), 0);
  for (const char* row : {"inverter", "freeze-gun", "gravity-gun", "shield", "slam", "spooner-take", "spooner", "object",
                          "ped", "teleport-void"})
    EXPECT_GE(find(p.log, std::string("[Lumicade] driver: began ") + row), 0) << row;
  const int me = find(p.dump, "ped-state ");
  ASSERT_GE(me, 0);
  EXPECT_EQ(field(p.dump[(size_t)me], "frozen"), "0") << "the player: " << p.dump[(size_t)me];
  EXPECT_EQ(field(p.dump[(size_t)me], "invincible"), "0") << "the player (God Mode off): " << p.dump[(size_t)me];
  int entities = 0;
  for (const std::string& l : p.dump) {
    if (l.rfind("entity ", 0) != 0) continue;
    ++entities;
    EXPECT_EQ(field(l, "gravity"), "1") << l;
    // A placed object stays where Freeze Objects put it.
    if (l.find(" object model ") == std::string::npos) EXPECT_EQ(field(l, "frozen"), "0") << l;
    EXPECT_EQ(field(l, "invincible"), "0") << l;
    const bool hiddenHelper = l.find(" ped model ") != std::string::npos && field(l, "visible") == "0" &&
                              field(l, "frozen") == "1" && field(l, "mission") == "1";
    EXPECT_FALSE(hiddenHelper) << l;
  }
  EXPECT_GT(entities, 0);
  EXPECT_GE(find(p.dump, "script-cams render 0 "), 0) << "a script camera still renders";
}
}  // namespace

// A reload with every row busy (the old copy stops at the wait, the next
// copy goes on from it); the next copy runs, and its Delete All
// reaches the object and the ped the old copy spawned.
TEST(ReloadDriver, AReloadLeavesNothingHeldAndNothingWithoutAnOwner) {
  const Pass p = runPass("menu-reload-rows", "reload\nwait-log-count 2 plugin Lumicade.asi loaded\ndelete-all\nwait-log driver: deleted all\n", "driver: done");
  expectGivenBack(p);
  EXPECT_GE(find(p.log, "[Lumicade] made: 1 objects from the copy before the reload"), 0);
  EXPECT_GE(find(p.log, "[Lumicade] made: 1 peds from the copy before the reload"), 0);
  for (const std::string& l : p.dump) {
    if (l.rfind("entity ", 0) != 0) continue;
    EXPECT_EQ(field(l, "mission"), "0") << "left as a mission entity: " << l;
    EXPECT_EQ(l.find(" object model "), std::string::npos) << "the crate outlived Delete All: " << l;
  }
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// The same rows, then Settings > Unload: the teleport finishes its search on
// its own and lets the player go; everything else is off at once.
TEST(ReloadDriver, UnloadLeavesNothingHeld) {
  const Pass p = runPass("menu-unload-rows", "unload\n", "teleport: the open sea: ");
  expectGivenBack(p);
  EXPECT_GE(find(p.log, "[Lumicade] Lumicade unloaded"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}
