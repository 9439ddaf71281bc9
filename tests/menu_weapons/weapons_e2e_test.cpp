// The wallet binding in the stand-in game through the real loader and hook:
// the Cash & Bank page asks the wallet's gates, which bind to the placed code.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(WeaponsDriver, CashAndBankBindsTheWalletToThePlacedCode) {
  e2e::Game g = e2e::makeGame("weapons-wallet", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Player > Cash & Bank\n"
                 "wait-log wallet: bound (image\n"
                 "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 100000", 180000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "[Lumicade] wallet: bound (image "), 1);
  EXPECT_EQ(count(log, "wallet: locked"), 0);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_GE(find(dump, "inventory 7 items "), 0);
  EXPECT_GE(find(dump, "weapon-pool object "), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Give Weapons, Remove All Ammo and the Aim Assist link walked by the driver
// in the stand-in game (a go ends with Enter on its last row): the Duke 1922
// ends carried, full and in the hands.
TEST(WeaponsDriver, GiveWeaponsAmmoAndAimAssistFromTheWeaponsPage) {
  e2e::Game g = e2e::makeGame("weapons-give", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Weapons > Give Weapons > Pistols > Duke 1922\n"
                 "wait-log give item 63701876\n"
                 "wait-log ] Duke 1922\n"
                 "go Weapons > Ammo > Remove All Ammo\n"
                 "wait-log ammo: weapon pool at\n"
                 "go Weapons > Aim Assist\n"
                 "rows\n"
                 "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 100000", 180000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "[Lumicade] weapons: 130 of 130 catalog weapons are weapons in this build"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Duke 1922"), 1) << "the give's notice";
  EXPECT_EQ(count(log, "[Lumicade] give weapon 63701876"), 0) << "nothing went wrong on the way";
  EXPECT_GE(find(dump, "player-weapon 63701876 class 1 ammo 250 in-hand 1"), 0);
  EXPECT_GE(find(dump, "player-weapons carried 1 swapped 0 no-room 0 bad-words 0 on-ground 0"), 0);
  EXPECT_GE(find(log, "[Lumicade] ammo: weapon pool at "), 0);
  EXPECT_GE(find(log, "driver: row 1 Mode = "), 0) << "the Aim Assist page is shown";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
