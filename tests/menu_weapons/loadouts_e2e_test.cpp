// Loadouts walked by the driver in the stand-in game through the real loader
// and hook: loadouts.txt moved into the slots once, the Assault preset
// equipped (a second press refused while it runs, then again with nothing to
// do), what is carried saved under a typed name, a reload, the saved slot
// equipped after another preset, the builder filled from what is carried.
// The driver's typing gives lower-case letters here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
std::string fileText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(LoadoutsDriver, PresetsSavedSlotsAReloadAndTheBuilder) {
  e2e::Game g = e2e::makeGame("loadouts", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  std::string old = "# older loadouts\n";
  for (int i = 1; i <= 12; ++i) old += "Old " + std::to_string(i) + "|5875B5DC\n";
  e2e::writeText(g.mods() + L"\\Lumicade\\loadouts.txt", old);
  std::string backspaces;
  for (int i = 0; i < 12; ++i) backspaces += "key 8\n";
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Weapons > Loadouts\n"
                 "wait-log weapons: 12 loadouts of loadouts.txt moved into Saved Loadouts' slots\n"
                 "go Weapons > Loadouts > Preset Loadouts > Assault\n"
                 "select\n"
                 "wait-log Still working on the last request\n"
                 "wait-log weapons: loadout \"Assault\": 6 changes\n"
                 "wait-idle\n"
                 "go Weapons > Loadouts > Preset Loadouts > Assault\n"
                 "wait-log weapons: loadout \"Assault\": 0 changes, 0 failed\n"
                 "wait-idle\n"
                 "go Weapons > Loadouts > Save Current Loadout...\n"
                 "wait 2\n" +
                     backspaces +
                     "type assault\n"
                     "key 13\n"
                     "wait-log Saved \"assault\" in slot 13: 6 weapons\n"
                     "reload\n"
                     "wait 30\n"
                     "open\n"
                     "go Weapons > Loadouts > Preset Loadouts > Heavy\n"
                     "wait-log weapons: loadout \"Heavy\": \n"
                     "wait-idle\n"
                     "go Weapons > Loadouts > 13. assault\n"
                     "wait 2\n"
                     "wait-idle\n"
                     "go Weapons > Loadouts > Build a Loadout\n"
                     "wait-value Kozlov KZ-59\n"
                     "rows\n"
                     "go Weapons > Loadouts > Build a Loadout > Clear Choices\n"
                     "up 2\n"
                     "select\n"
                     "wait-log Pick at least one weapon first\n"
                     "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(
      g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --story player-weapon 517AB3F0", 240000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  EXPECT_EQ(count(log, "[Lumicade] weapons: 12 loadouts of loadouts.txt moved into Saved Loadouts' slots"), 1)
      << "not read again after the reload";
  EXPECT_EQ(count(log, "[Lumicade] Loadout ready: Assault"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Loadout ready: assault"), 1) << "the saved slot";
  EXPECT_GE(count(log, "[Lumicade] Still working on the last request"), 1);
  EXPECT_EQ(count(log, "[Lumicade] weapons: loadout \"Assault\": "), 2) << "the second press queued nothing";
  EXPECT_EQ(count(log, "[Lumicade] Pick at least one weapon first"), 1);
  EXPECT_EQ(count(log, "[Lumicade] You already carry Assault"), 1);
  EXPECT_GE(find(log, "[Lumicade] weapons: loadout kinds: "), 0);
  const std::string saved = fileText(g.mods() + L"\\Lumicade\\loadouts_saved.ini");
  EXPECT_NE(saved.find("count=20\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("slot.12=Old 12|00000000|5875B5DC|\n"), std::string::npos) << saved;
  const size_t at = saved.find("slot.13=assault|5DD5E66D|");
  EXPECT_NE(at, std::string::npos) << saved;
  // The six weapons of Assault (and the Molotov carried from the start), the
  // Kozlov in the hands, nothing on the ground.
  for (const char* w : {"5DD5E66D", "298D4E30", "5875B5DC", "A96D4140", "4969611C", "C24E18BF", "517AB3F0"})
    EXPECT_GE(find(dump, std::string("player-weapon ") + w), 0) << w;
  EXPECT_GE(find(dump, "player-weapon 5DD5E66D class 0 ammo 600 in-hand 1"), 0);
  EXPECT_EQ(find(dump, "player-weapon 1FEF3CBD"), -1) << "Heavy's launcher was replaced";
  EXPECT_GE(find(dump, "on-ground 0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump) << "\n" << saved;
}
