// The Model Changer walked by the menu driver in the stand-in game: an animal
// become through its category with Mode on Wear Their Look, the way back by
// row, Lucia's model chosen while away swapping back to Lucia, a typed "0x"
// spawned as a name, the Story Characters rows, and the model check's
// calibration in the log.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(PedsDriver, ModelChangerPagesBecomeRestoreSwapAndSpawn) {
  e2e::Game g = e2e::makeGame("peds", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "wait-log model check calibrated for peds\n"
                 "go Player > Model Changer > Choose a Model > Animals > Mammals > A C Deer\n"
                 "wait-log You are now A C Deer\n"
                 "wait-idle\n"
                 "go Player > Model Changer > Restore Original Character\n"
                 "wait-log You're yourself again\n"
                 "wait-idle\n"
                 "go Player > Model Changer > Choose a Model > Animals > Mammals > A C Deer\n"
                 "wait-log model change: now\n"
                 "wait-idle\n"
                 "go Player > Model Changer > Choose a Model > Player & Protagonists > Lucia (Player Model)\n"
                 "wait-log become Lucia: \n"
                 "wait-idle\n"
                 "go Spawner > Ped Spawner > Spawn by Model Name...\n"
                 "type 0x\n"
                 "select\n"
                 "wait-log 0x is not a ped model in this game build\n"
                 "go Player > Model Changer > Story Characters\n"
                 "rows\n"
                 "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000", 240000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "[Lumicade] model check calibrated for peds"), 1);
  EXPECT_EQ(count(log, "[Lumicade] model check calibrated for vehicles"), 1);
  // The animal is become, not refused as a look.
  EXPECT_GE(count(log, "[Lumicade] model change: now "), 2);
  EXPECT_GE(find(log, "[Lumicade] You are now A C Deer"), 0);
  EXPECT_EQ(count(log, "can't be worn as a look"), 0);
  EXPECT_GE(find(log, "[Lumicade] You're yourself again"), 0);
  // Lucia's model while away: the swap to Lucia, not a model change.
  EXPECT_GE(find(log, "[Lumicade] become Lucia: swapped"), 0);
  EXPECT_EQ(count(log, "You are now Lucia (Player Model)"), 0);
  EXPECT_GE(find(log, "[Lumicade] ped spawn \"0x\": key 0x"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: rows of story_characters: 44"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 17 Spawn Character 0x262B0CC1 = "), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 44 Become Character 0x72516FA9 = "), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
