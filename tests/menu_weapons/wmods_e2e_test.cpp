// Customize Weapons walked by the menu driver in the stand-in game: the
// weapon in hand and a carried one, a slot row moved and fitted, the search,
// saving the gun in hand and putting it back on after a reload; a gun not
// owned, given from its page, and the page of a player who isn't a story
// character.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
std::string fileText(const std::wstring& path) {
  std::string text;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "(missing)";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
}  // namespace

TEST(WmodsDriver, TheWeaponInHandItsSlotRowsTheSearchAndASavedWeapon) {
  e2e::Game g = e2e::makeGame("wmods-pages", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Weapons > Give Weapons > Pistols > Duke 1922\n"
                 "wait-log ] Duke 1922\n"
                 "go Weapons > Customize Weapons\n"
                 "rows\n"
                 // Enter on the row fits what it shows (the stock part the
                 // stand-in has no slot for); Right moves to Flared.
                 "go Weapons > Customize Weapons > Weapon in Hand > Magwell\n"
                 "wait-log wmods: fit 90F72903 on 63701876\n"
                 "right\n"
                 "select\n"
                 "wait-log wmods: fit D7E2B6D9 on 63701876: in slot\n"
                 "wait-value Flared\n"
                 "back\n"
                 "go Weapons > Customize Weapons > Weapon in Hand\n"
                 "rows\n"
                 "go Weapons > Customize Weapons > Weapon in Hand > Finishes\n"
                 "rows\n"
                 // Enter on a region at Game's Own fits hash 0: the game's look.
                 "go Weapons > Customize Weapons > Weapon in Hand > Finishes > Weapon Finishes > Finish\n"
                 "wait-log ] Game's Own\n"
                 "go Weapons > Customize Weapons > Search Weapons\n"
                 "type duke\n"
                 "wait 30\n"
                 "rows\n"
                 "go Weapons > Customize Weapons > Saved Weapons > Save Weapon in Hand...\n"
                 // The entry starts at the weapon's name; typing adds to it.
                 "type x\n"
                 "select\n"
                 "wait-log Saved \"Duke 1922x\" in slot 1\n"
                 "reload\n"
                 "go Weapons > Customize Weapons > Saved Weapons > 1. Duke 1922x\n"
                 "wait-log Duke 1922x: on (\n"
                 "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(
      g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --story inv-guns 1 --story player-weapon 5875B5DC",
      180000);
  EXPECT_FALSE(d.run.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  // The Customize Weapons page: the Duke in hand, the Klose K17 once.
  const int customize = find(log, "driver: rows of weapon_customize:");
  ASSERT_GE(customize, 0);
  EXPECT_NE(log[(size_t)customize + 1].find("driver: row 1 Weapon in Hand = Duke 1922"), std::string::npos);
  EXPECT_NE(log[(size_t)customize + 2].find("driver: row 2 Klose K17 = Carried"), std::string::npos);
  EXPECT_EQ(count(log, "= Carried"), 1) << "listed once";
  // The fit (on the copy of the stand-in's Duke that has the slot; the
  // row stays on it), and the page opened again from its link starts at
  // what the copy it reads (the one just given, bare) has fitted.
  EXPECT_GE(find(log, "[Lumicade] Flared"), 0);
  EXPECT_GE(find(dump, "hash D7E2B6D9 parent"), 0);
  const int reopened = find(log, "driver: rows of weapon_customize_gun:");
  ASSERT_GE(reopened, 0);
  bool atStandard = false;
  for (size_t i = (size_t)reopened + 1; i < log.size() && log[i].find("driver: row ") != std::string::npos; ++i)
    atStandard = atStandard || log[i].find(" Magwell = Standard") != std::string::npos;
  EXPECT_TRUE(atStandard);
  // The Finishes page: the groups of its regions with their counts.
  const int finishes = find(log, "driver: rows of weapon_finishes: ");
  ASSERT_GE(finishes, 0);
  EXPECT_NE(log[(size_t)finishes].find("weapon_finishes: 5"), std::string::npos) << log[(size_t)finishes];
  EXPECT_GT(find(log, "driver: row 4 Camo & Pattern = 2"), finishes);
  EXPECT_GT(find(log, "driver: row 5 Weapon Finishes = 1"), finishes);
  EXPECT_GE(find(log, "[Lumicade] Game's Own"), 0);
  // The search: the three Dukes in name order.
  const int a = find(log, "Duke 1922 = "), b = find(log, "Duke 556 = "), c = find(log, "Duke Mustang .357 = ");
  EXPECT_GE(a, 0);
  EXPECT_GT(b, a);
  EXPECT_GT(c, b);
  // Saved, then put back on by the new copy after the reload.
  const std::string saved = fileText(g.mods() + L"\\Lumicade\\weapons_saved.ini");
  EXPECT_NE(saved.find("\nslot.1=Duke 1922x|63701876:"), std::string::npos) << saved;
  EXPECT_GE(find(log, "[Lumicade] Duke 1922x: on ("), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

TEST(WmodsDriver, AGunNotOwnedIsGivenFromItsPageAndAnNpcGetsNoParts) {
  e2e::Game g = e2e::makeGame("wmods-unowned", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Weapons > Customize Weapons > Every Weapon > Duke 1922\n"
                 "rows\n"
                 "go Weapons > Customize Weapons > Every Weapon > Duke 1922 > Give It to Me\n"
                 "wait-value Stock\n"
                 "rows\n"
                 "go Driver Custody > Create Ped Ahead\n"
                 "wait-log driver: made ped\n"
                 "go Driver Custody > Play As Nearest NPC\n"
                 "wait-log driver: play as npc ok\n"
                 "go Weapons > Customize Weapons > Every Weapon > Duke 1922\n"
                 "rows\n"
                 "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000", 180000);
  EXPECT_FALSE(d.run.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  const int notYours = find(log, "driver: row 1 Not Yours Yet = ");
  ASSERT_GE(notYours, 0);
  EXPECT_NE(log[(size_t)notYours + 1].find("driver: row 2 Give It to Me"), std::string::npos);
  const int read = find(log, "driver: row 2 Part Stats = Stock");
  EXPECT_GT(read, notYours);
  const int npc = find(log, "driver: row 1 Only Jason and Lucia = ");
  EXPECT_GT(npc, read);
  if (npc >= 0) {
    EXPECT_EQ(log[(size_t)npc + 1].find("Give It to Me"), std::string::npos);
  }
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
