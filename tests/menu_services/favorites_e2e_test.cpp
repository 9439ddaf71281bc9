// Favorites and Search All in the stand-in game through the menu driver: a
// favorite added with =, found again after a new start and used from the
// Favorites page, and a row found by typing and used with Enter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// One start of the stand-in with the given driver actions, ended at
// "driver: done"; the log of that start.
std::vector<std::string> start(const e2e::Game& g, const std::string& actions) {
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  DeleteFileW((g.mods() + L"\\Torvalen.log").c_str());
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 120000, L"", "driver: done");
  EXPECT_FALSE(r.timedOut);
  std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "driver: stopped"), 0) << e2e::joined(log);
  return log;
}

std::string settingsLine(const e2e::Game& g, const std::string& prefix) {
  for (const std::string& l : e2e::lines(g.mods() + L"\\Lumicade\\settings.ini", false))
    if (l.rfind(prefix, 0) == 0) return l;
  return "";
}
}  // namespace

TEST(MenuDriverFavorites, AddedKeptAcrossAStartUsedAndTakenOff) {
  e2e::Game g = e2e::makeGame("services-favorites", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "holiday_2026=1\n");

  // The Echo page's second row is Echo Toggle; = adds it; Shift+= on the
  // Main Menu is refused.
  auto log = start(g, "open\ngo Driver Echo\ndown\nwait 2\nkey 187\nwait 3\nback\nwait 2\nchord 16 187\nwait 3\n");
  EXPECT_GE(find(log, "[Lumicade] Added to Favorites (1 / 50): Echo Toggle"), 0);
  EXPECT_GE(find(log, "[Lumicade] The Main Menu is always there: open a page and press Shift+= on it"), 0);
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 1"), 0) << "= does not use the row";
  EXPECT_EQ(settingsLine(g, "favorite.1="), "favorite.1=driver_echo|Echo Toggle|1||Echo Toggle|Driver Echo");
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);

  // A new start: the Favorites page's first row is the live copy; Enter
  // flips the real switch (its change action echoes row 1), = takes the
  // favorite off.
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "holiday_2026=1\nfavorites_key=Pause\n" + settingsLine(g, "favorite.1=") + "\n");
  log = start(g, "open\ngo Favorites\nwait 2\nselect\nwait 3\nkey 187\nwait 3\nkey 19\nwait 3\nkey 19\nwait 3\n");
  EXPECT_GE(find(log, "[Lumicade] favorites: 1 rows and pages, 0 things"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: select: page favorites, row 0 Echo Toggle"), 0);
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 1"), 1);
  EXPECT_GE(find(log, "[Lumicade] Removed from Favorites: Echo Toggle"), 0);
  EXPECT_EQ(settingsLine(g, "favorite."), "");
  // The Favorites hotkey on the Favorites page closes the menu; pressed
  // again it opens it there.
  const int removed = find(log, "[Lumicade] Removed from Favorites: Echo Toggle");
  const int closed = find(log, "[Lumicade] driver: menu closed", removed < 0 ? 0 : removed);
  EXPECT_GE(closed, 0);
  EXPECT_GE(find(log, "[Lumicade] driver: key 19: page favorites", closed < 0 ? 0 : closed), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: menu open", closed < 0 ? 0 : closed), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(MenuDriverSearch, TypedAndUsedWithEnter) {
  e2e::Game g = e2e::makeGame("services-search", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "holiday_2026=1\n");
  // The Search All link starts typing; every key stroke rebuilds the results
  // and selects the first; Enter uses it and keeps the search.
  auto log = start(g, "open\ngo Search All\nwait 3\ntype echo tog\nwait 3\nselect\nwait-entry\nwait 3\n");
  EXPECT_GE(find(log, "[Lumicade] search: "), 0);
  EXPECT_GE(find(log, " pages indexed in "), 0);
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 1"), 1) << "the Echo Toggle result was used";
  EXPECT_EQ(settingsLine(g, "search_recent="), "search_recent=echo tog");
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// The driver's twenty things: Everything lists their source's block; = on
// one adds it to its kind's list, used from the Favorites page after a new
// start.
TEST(MenuDriverSearch, ASourceThingBecomesAFavoriteThing) {
  e2e::Game g = e2e::makeGame("services-things", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "holiday_2026=1\n");
  auto log = start(g, "open\ngo Search All\nwait 3\ntype zork\nwait 3\nkey 27\nwait 2\ndown 2\nwait 2\nkey 187\nwait 3\n");
  EXPECT_GE(find(log, "[Lumicade] driver: type zork: page search_all, row 3 Zork Thing 101"), 0)
      << "after the source's header";
  EXPECT_GE(find(log, "[Lumicade] Added to Favorites > Driver Things (1): Zork Thing 103"), 0);
  EXPECT_EQ(settingsLine(g, "favthing.1="), "favthing.1=driver_thing|103|Zork Thing 103");
  EXPECT_EQ(settingsLine(g, "search_recent="), "search_recent=zork") << "Esc keeps the search";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);

  log = start(g, "open\ngo Favorites > Driver Things\nwait 2\nselect\nwait 3\nkey 187\nwait 3\n");
  EXPECT_GE(find(log, "[Lumicade] favorites: 0 rows and pages, 1 things"), 0);
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 103"), 1);
  EXPECT_GE(find(log, "[Lumicade] Removed from Favorites > Driver Things: Zork Thing 103"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: wait 3: page favorites_kind, row 0 None left"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
