// Wear Their Look walked by the menu driver in the stand-in game: Lucia
// chooses a man's look with Mode on Wear Their Look and Match Body on, is
// switched to Jason and wears it; the Now row tells it; after a plugin reload
// the look saved as on goes back on without a "look came off" line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(WearLookDriver, LuciaWearsAMansLookAsJasonAndItComesBackAfterAReload) {
  e2e::Game g = e2e::makeGame("wearlook", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "wait-log model check calibrated for peds\n"
                 "go Player > Model Changer > Choose a Model > Ambient Male > Tg Wl Sailor 00\n"
                 "wait-log now looks like Tg Wl Sailor 00\n"
                 "wait-idle\n"
                 "go Player > Model Changer > Wear Their Look\n"
                 "wait-value Jason as Tg Wl Sailor 00\n"
                 "reload\n"
                 "wait-log-count 2 wear look: Jason in Tg Wl Sailor 00's look 0 (\n"
                 "wait-idle\n");
  const e2e::DriverRun d =
      e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --world-at 30 lucia 1", 240000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  // The switch to Jason, then the look on him.
  const int swap = find(log, "[Lumicade] lead switch to Jason");
  const int worn = find(log, "[Lumicade] wear look: Jason in Tg Wl Sailor 00's look 0 (");
  EXPECT_GE(swap, 0);
  EXPECT_GT(worn, swap);
  EXPECT_GE(find(log, "Switched to Jason: Tg Wl Sailor 00's look is made for Jason's body"), 0);
  EXPECT_GE(find(log, "Jason now looks like Tg Wl Sailor 00 (look 0)"), 0);
  EXPECT_EQ(count(log, "can't be worn as a look"), 0);
  // After the reload: on again from wear_look.ini, nothing logged as come off.
  EXPECT_EQ(count(log, "[Lumicade] wear look: Jason in Tg Wl Sailor 00's look 0 ("), 2);
  EXPECT_EQ(count(log, "look came off"), 0);
  // The stand-in: Jason is the player again, on his story ped, in the sailor's head.
  bool jason = false, head = false;
  for (const std::string& l : dump) {
    unsigned long long pa = 0, pb = 0, sa = 0, sb = 0;
    if (sscanf(l.c_str(), "custody player %llX:%llX story-ped %llX:%llX", &pa, &pb, &sa, &sb) == 4)
      jason = pa == sa && pb == sb && (pa || pb);
  }
  const std::string sailorHead = "1B073C40";  // tg_heads_c
  for (const std::string& l : dump)
    if (l.rfind("clothing ped ", 0) == 0 && l.find(sailorHead) != std::string::npos) head = true;
  EXPECT_TRUE(jason);
  EXPECT_TRUE(head);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
