// The favorites store's lines and limits, and the pages and keys that edit
// it, on a small page tree.
#include <algorithm>

#include "hook_double.h"
#include "services/favorites.h"
#include "services/search.h"
#include "services_fixture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace {
using svcfx::hasLog;
using svcfx::hasNotice;

// Time stands still unless a test moves it, so the tests for pressing twice need no waiting.
double g_now = 100.0;
double fakeClock() { return g_now; }

struct Favorites : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    favorites::resetFavorites();
    search::resetSearch();
    // Put back for each test, since a test may have moved the clock on.
    g_now = 100.0;
    favorites::useClock(fakeClock);
  }
  void TearDown() override {
    favorites::resetFavorites();
    svcfx::Services::TearDown();
  }
};

// Counts lines equal to the whole text. It is for messages that must come exactly once, where
// hasLog would also accept repeats.
int countLog(const std::string& text) {
  const auto l = svcfx::logs();
  return (int)std::count(l.begin(), l.end(), text);
}

std::vector<std::string> rowKeys() {
  std::vector<std::string> out;
  for (const favorites::Entry& e : favorites::entries()) out.push_back(e.ref.rowKey);
  return out;
}

// Lines are ordered by the number's value, and equal numbers keep their order in the file. 2, 02
// and 002 all count as 2, so TwoA comes before TwoB, and the second TwoA is dropped as a
// duplicate: five lines, four entries. The fields are page key, row key, by-path flag, custom
// name, English label and then the path, one title a field.
TEST_F(Favorites, EntryLinesLoadInNumberOrder) {
  svcfx::writeSettings(
      "favorite.3=p|Three|1||Three\n"
      "favorite.1=p|One|0|  Mine  |One|Player|Movement\n"
      "favorite.2=p|TwoA|1||TwoA\n"
      "favorite.02=p|TwoB|1||TwoB\n"
      "favorite.002=p|TwoA|1||TwoA\n");
  favorites::load();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"One", "TwoA", "TwoB", "Three"}));
  const favorites::Entry& one = favorites::entries()[0];
  EXPECT_FALSE(one.ref.byPath);
  EXPECT_EQ(one.customName, "Mine");
  EXPECT_EQ(one.ref.path, (std::vector<std::string>{"Player", "Movement"}));
  EXPECT_TRUE(hasLog("favorites: 4 rows and pages, 0 things"));
  // Saving numbers the entries afresh from 1 and removes the old spellings. A favorite.02 left
  // behind would be read as another line with number 2 at the next load.
  favorites::save();
  const std::string file = svcfx::readSettings();
  EXPECT_NE(file.find("favorite.1=p|One|0|Mine|One|Player|Movement\nfavorite.2=p|TwoA|1||TwoA\n"
                      "favorite.3=p|TwoB|1||TwoB\nfavorite.4=p|Three|1||Three\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(file.find("favorite.02"), std::string::npos);
}

TEST_F(Favorites, UnreadableLinesAreLoggedAndDropped) {
  // In turn: too few fields, an empty row key, number 0, a number without digits, and an empty
  // page key.
  const char* bad[] = {"favorite.1=p|Four|1|x", "favorite.2=p||1||Empty", "favorite.0=p|Zero|1||Zero",
                       "favorite.x=p|NoDigits|1||NoDigits", "favorite.3=|Row|1||Row"};
  std::string text = "favorite.9=p|Good|1||Good\n";
  for (const char* b : bad) text += std::string(b) + "\n";
  svcfx::writeSettings(text);
  favorites::load();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"Good"}));
  for (const char* b : bad) {
    std::string line = b;
    // The log puts spaces around the equals sign, so the line is split at its first one to build
    // the expected text.
    const size_t eq = line.find('=');
    EXPECT_TRUE(hasLog("favorites: " + line.substr(0, eq) + " = " + line.substr(eq + 1) +
                       " isn't a favorite Lumicade can read: left out"))
        << b;
  }
  favorites::save();
  const std::string file = svcfx::readSettings();
  EXPECT_EQ(file.find("Four"), std::string::npos);
  EXPECT_EQ(file.find("NoDigits"), std::string::npos);
  // The good line moves from 9 to 1, as the dropped ones leave no gaps.
  EXPECT_NE(file.find("favorite.1=p|Good|1||Good\n"), std::string::npos);
}

// Only the exact text 0 turns the flag off. An empty or odd field counts as true, even 00, so the
// text is compared and not its numeric value.
TEST_F(Favorites, ByPathIsFalseOnlyForZero) {
  const struct {
    const char* field;
    bool byPath;
  } cases[] = {{"0", false}, {"1", true}, {"", true}, {"00", true}, {"yes", true}};
  for (const auto& c : cases) {
    svcfx::writeSettings(std::string("favorite.1=p|Row|") + c.field + "||Row\n");
    favorites::load();
    // One entry on every round also shows that a load replaces the list and doesn't add to it.
    ASSERT_EQ(favorites::entryCount(), 1) << c.field;
    EXPECT_EQ(favorites::entries()[0].ref.byPath, c.byPath) << "\"" << c.field << "\"";
  }
}

TEST_F(Favorites, CustomNameAndLabelAreCleanedWhenSaved) {
  svcfx::writeSettings("favorite.1=p|Row|1||Row\n");
  favorites::load();
  // Set straight on the entry, so that only the save can do the cleaning. Bars, equals signs and
  // line breaks have a meaning in the settings file, and one left inside a name would split the
  // line differently at the next load; each becomes a space.
  favorites::entries()[0].customName = "one=two|three";
  favorites::entries()[0].englishLabel = "a\nb";
  favorites::save();
  EXPECT_NE(svcfx::readSettings().find("favorite.1=p|Row|1|one two three|a b\n"), std::string::npos);
  EXPECT_EQ(favorites::cleanField("a|b\rc\nd=e"), "a b c d e");
}

// Favorites stop at 50 in all, things at 200 for each kind. The ped at the very end still loads
// although the vehicles are full, and the repeated v1 adds nothing.
TEST_F(Favorites, LimitsOnLoadAndAdd) {
  std::string text;
  for (int i = 1; i <= 52; ++i) text += "favorite." + std::to_string(i) + "=p|Row" + std::to_string(i) + "|1||R\n";
  for (int i = 1; i <= 201; ++i) text += "favthing." + std::to_string(i) + "=vehicle|v" + std::to_string(i) + "|V\n";
  text += "favthing.300=vehicle|v1|again\n";
  text += "favthing.301=ped|p1|A ped\n";
  svcfx::writeSettings(text);
  favorites::load();
  EXPECT_EQ(favorites::entryCount(), 50);
  EXPECT_EQ(favorites::entries().back().ref.rowKey, "Row50");
  // Two lines were over the limit, Row51 and Row52, yet the message comes once.
  EXPECT_EQ(countLog("favorites: more than 50 in settings.ini: the rest are left out"), 1);
  EXPECT_EQ(favorites::thingCountOfKind("vehicle"), 200);
  EXPECT_EQ(favorites::findThing("vehicle", "v201"), -1);
  EXPECT_EQ(favorites::thingCountOfKind("ped"), 1);

  ui::RowRef ref{{}, "p", "Row51", true};
  favorites::addEntry(ref, "Row51", false);
  EXPECT_TRUE(hasNotice("Favorites is full (50): take one off first (= on it)"));
  EXPECT_EQ(favorites::entryCount(), 50);
  // No title is registered for this kind here, so the notice names it by its key.
  favorites::toggleThing(ui::Thing{"vehicle", "v999"}, "Nine");
  EXPECT_TRUE(hasNotice("Favorites > vehicle is full (200): take one off first (= on it)"));
}

// A kind nobody has registered still keeps its lines in the file, so its things aren't lost while
// their owner is absent. Registering a kind again keeps the first title and help but fills in the
// row maker that was missing.
TEST_F(Favorites, UnregisteredKindsSurviveAndKindsKeepTheirFirstTitle) {
  svcfx::writeSettings("favthing.1=mystery|k1|Thing One\nfavthing.2=vehicle|car|Car\n");
  favorites::registerKind("vehicle", "Vehicles", "First help", nullptr);
  favorites::registerKind("vehicle", "Cars", "Second help", [](ui::Menu&, const std::string&) { return true; });
  ASSERT_EQ(favorites::kinds().size(), 1u);
  EXPECT_EQ(favorites::findKind("vehicle")->title, "Vehicles");
  EXPECT_EQ(favorites::findKind("vehicle")->help, "First help");
  EXPECT_TRUE(favorites::findKind("vehicle")->addRow);
  favorites::load();
  favorites::toggleThing(ui::Thing{"vehicle", "car"}, "Car");
  EXPECT_TRUE(hasNotice("Removed from Favorites > Vehicles: Car"));
  favorites::toggleThing(ui::Thing{"vehicle", "bus"}, "Bus");
  EXPECT_TRUE(hasNotice("Added to Favorites > Vehicles (1): Bus"));
  const std::string file = svcfx::readSettings();
  // The car's line goes and the bus takes number 2, right behind the untouched line of the unknown
  // kind.
  EXPECT_NE(file.find("favthing.1=mystery|k1|Thing One\nfavthing.2=vehicle|bus|Bus\n"), std::string::npos) << file;
}

// A small tree: Main Menu > Player (two switches, an action), Main Menu >
// Other (a page opened through a link with an action).
bool g_god = false, g_jump = false;
// Counts runs of the Invincible switch's change action and of Heal, to tell a row that was used
// from one that was only marked.
int g_ran = 0;
int32_t g_player = -1, g_other = -1;

// The Main Menu must be added first, because the tests reach it as page 0. Player's rows are 0
// Invincible, 1 Super Jump and 2 Heal, and the tests use these numbers. The link to Other carries
// an action of its own, even if an empty one, and that is what sets rows behind it apart from
// those on Player.
void buildTree() {
  g_god = g_jump = false;
  g_ran = 0;
  ui::addPage("Main Menu", "main_menu");
  g_player = ui::addPage("Player", "player");
  ui::page(g_player)
      .addToggle("Invincible", &g_god, "No damage.", [] { ++g_ran; })
      .addToggle("Super Jump", &g_jump, "", nullptr)
      .addAction("Heal", "", [] { ++g_ran; });
  g_other = ui::addPage("Other", "other");
  ui::page(g_other).addAction("Far Action", "", nullptr);
  ui::page(0).addLink("Player", g_player, "", nullptr).addLink("Other", g_other, "", [] {});
  const int32_t fav = favorites::registerPages();
  ui::page(0).addLink("Favorites", fav, "", nullptr);
}

void openAt(int32_t page, int32_t row) {
  // The stack is emptied first, so pages from an earlier call aren't left underneath.
  ui::navStack().clear();
  ui::open();
  if (page != 0) {
    // The link is selected before its page opens, the way a player gets there, so the Main Menu's
    // cursor rests on it.
    ui::selectRow(ui::findLinkRow(0, ui::page(page).title));
    ui::openPage(page);
  }
  ui::selectRow(row);
}

// Uses the selected row as the Enter key would. The selection must be a real row, so a row looked
// up by key has to exist.
void enter() {
  const int32_t p = ui::currentPage();
  ui::Row::activate(ui::page(p).rows[(size_t)ui::selectedRow()]);
}

// Tests call this again after changing the store, so they look at the page as a player newly
// arriving would.
void openFavorites() {
  openAt(0, 0);
  ui::selectRow(ui::findLinkRow(0, "Favorites"));
  ui::openPage(favorites::favoritesPage());
}

// Follows one favorite from adding to taking off: the store, the settings line, a reload, then the
// copy on the Favorites page acting on the real switch.
TEST_F(Favorites, EqualsAddsALiveCopyAndTakesItOff) {
  buildTree();
  openAt(g_player, 0);
  favorites::toggleRow();
  EXPECT_TRUE(hasNotice("Added to Favorites (1 / 50): Invincible"));
  EXPECT_TRUE(favorites::isFavoriteRow(g_player, 0));
  EXPECT_FALSE(favorites::isFavoriteRow(g_player, 1));
  EXPECT_NE(svcfx::readSettings().find("favorite.1=player|Invincible|1||Invincible|Player\n"), std::string::npos);

  // Empties memory only, so the entry seen below can have come only from the settings file.
  favorites::resetStore();
  favorites::load();  // as at a new start
  openFavorites();
  const ui::Menu& fav = ui::page(favorites::favoritesPage());
  ASSERT_FALSE(fav.rows.empty());
  EXPECT_EQ(fav.rows[0].type, ui::RowType::Toggle);
  EXPECT_EQ(fav.rows[0].label, "Invincible");
  // The copy's help starts with the page the row lives on, followed by the row's own help.
  EXPECT_EQ(fav.rows[0].help, "In Player. No damage.");
  EXPECT_FALSE(favorites::isFavoriteRow(favorites::favoritesPage(), 0)) << "not on the favorites pages";
  ui::selectRow(0);
  enter();
  EXPECT_TRUE(g_god) << "Enter flips the real switch";
  EXPECT_EQ(g_ran, 1);
  favorites::toggleRow();
  EXPECT_EQ(favorites::entryCount(), 0);
  EXPECT_TRUE(g_god) << "= takes the favorite off, the switch stays";
  EXPECT_TRUE(hasNotice("Removed from Favorites: Invincible"));
  // The page is rebuilt at once, without being opened again.
  EXPECT_EQ(ui::page(favorites::favoritesPage()).rows[0].label, "No favorites yet");
}

// Three kinds of page: the Main Menu and the Favorites page are refused, each with its own notice,
// and an ordinary page is added.
TEST_F(Favorites, ShiftEqualsOnPages) {
  buildTree();
  openAt(0, 0);
  favorites::togglePage();
  EXPECT_TRUE(hasNotice("The Main Menu is always there: open a page and press Shift+= on it"));
  openAt(g_player, 0);
  favorites::togglePage();
  EXPECT_TRUE(hasNotice("Added the page Player to Favorites (1 / 50)"));
  EXPECT_TRUE(favorites::isCurrentPageFavorite());
  openFavorites();
  favorites::togglePage();
  EXPECT_TRUE(hasNotice("This page can't be a favorite"));
  EXPECT_EQ(ui::page(favorites::favoritesPage()).rows[0].help, "A page, in Main Menu.");
}

TEST_F(Favorites, AllSwitchesNeedTwoSwitches) {
  buildTree();
  auto has = [](const char* label) {
    for (const ui::Row& r : ui::page(favorites::favoritesPage()).rows)
      if (r.key == label) return true;
    return false;
  };
  openAt(g_player, 0);
  favorites::toggleRow();
  openAt(g_player, 2);
  favorites::toggleRow();
  openFavorites();
  EXPECT_FALSE(has("All Switches On")) << "one switch and an action";
  openAt(g_player, 1);
  favorites::toggleRow();
  openFavorites();
  EXPECT_TRUE(has("All Switches On"));
  EXPECT_TRUE(has("All Switches Off"));
  // Super Jump is switched on behind the store's back, so All Switches On has only Invincible left
  // to change and returns 1. A second call finds both on and returns 0.
  g_jump = true;
  EXPECT_EQ(favorites::setAllSwitches(true), 1) << "only the switch that changed counts";
  EXPECT_TRUE(g_god);
  EXPECT_EQ(favorites::setAllSwitches(true), 0);
}

// With Experimental Options off, All Switches Off still switches off an
// experimental switch that is on; All Switches On leaves it off.
TEST_F(Favorites, AllSwitchesOffReachesAnExperimentalSwitchThatIsOn) {
  buildTree();
  ui::page(g_player).rows[1].availability = 1;  // Super Jump
  openAt(g_player, 0);
  favorites::toggleRow();
  openAt(g_player, 1);
  favorites::toggleRow();
  g_god = g_jump = true;
  ui::experimentalOptions = false;
  // The results go into locals so that the shared option is back on before the first check.
  const int off = favorites::setAllSwitches(false);
  const bool jumpAfterOff = g_jump;
  // Both switches are off by now, so a count of 1 means that one was skipped.
  const int on = favorites::setAllSwitches(true);
  ui::experimentalOptions = true;
  EXPECT_EQ(off, 2);
  EXPECT_FALSE(jumpAfterOff);
  EXPECT_EQ(on, 1) << "Invincible only";
  EXPECT_FALSE(g_jump);
}

// The player page's first three rows made favorites, Organize Favorites open.
int32_t organizeThree() {
  // The favorites end up in row order: Invincible, Super Jump, Heal.
  for (int r = 0; r < 3; ++r) {
    openAt(g_player, r);
    favorites::toggleRow();
  }
  // With the stack emptied, Organize Favorites is the only page on it.
  ui::navStack().clear();
  const int32_t org = ui::findPage("favorites_organize");
  ui::openPage(org);
  return org;
}

// Move Up on the first entry changes nothing, but the page must still stand for that entry. The
// Move Down that follows proves it: Invincible goes to second place, and not some other favorite.
TEST_F(Favorites, MoveUpOnTheFirstKeepsTheSelection) {
  buildTree();
  organizeThree();
  ui::selectRow(0);
  enter();  // the first entry's page
  const int32_t item = ui::currentPage();
  ASSERT_EQ(ui::pageKey(item), "favorites_item");
  ui::selectRow(ui::findRow(item, "Move Up"));
  enter();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"Invincible", "Super Jump", "Heal"}));
  ui::selectRow(ui::findRow(item, "Move Down"));
  enter();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"Super Jump", "Invincible", "Heal"}));
  EXPECT_EQ(ui::page(item).title, "Invincible") << "the selection followed";
  // With three entries the last index is 2, so 3 is out of range; a move onto the same place is
  // refused as well.
  EXPECT_FALSE(favorites::moveEntry(2, 3));
  EXPECT_FALSE(favorites::moveEntry(1, 1));
}

// Moved from its own page, the favorite keeps the cursor on Organize
// Favorites when the player goes back there.
TEST_F(Favorites, TheOrganizeCursorFollowsTheFavoriteMoved) {
  buildTree();
  const int32_t org = organizeThree();
  const std::vector<std::string> start = rowKeys();
  ASSERT_EQ(start.size(), 3u);
  struct Case {
    int from;
    const char* action;
    int to;
  };
  // Each case starts from the order the one before left. From Invincible, Super Jump, Heal the
  // first puts Super Jump on top, the second puts it back in the middle, the third brings Heal to
  // the top, and the last leaves everything in place.
  const Case cases[] = {{1, "Move Up", 0}, {0, "Move Down", 1}, {2, "Move to Top", 0}, {0, "Move Up", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ui::selectRow(c.from);
    // Remembered before the move, since afterwards the same index may hold another favorite.
    const std::string moved = rowKeys()[(size_t)c.from];
    enter();
    const int32_t item = ui::currentPage();
    ASSERT_EQ(ui::pageKey(item), "favorites_item");
    ui::selectRow(ui::findRow(item, c.action));
    enter();
    ASSERT_EQ(rowKeys()[(size_t)c.to], moved);
    // Going back must land on the favorite's new place and not on the row it was opened from.
    ui::back();
    ASSERT_EQ(ui::currentPage(), org);
    EXPECT_EQ(ui::selectedRow(), c.to);
    EXPECT_EQ(ui::page(org).rows[(size_t)ui::selectedRow()].key, moved);
  }
}

// The first press arms and a second within 3 seconds removes, with each action armed by itself. On
// this test's clock Organize is armed at 100; the press at 104 is too late and arms it again. The
// kind page arms its own at 106, so Organize's press at 107 finds no arm to use and only arms. The
// press at 109 comes 2 seconds later and removes both favorites.
TEST_F(Favorites, RemoveAllArmsPerAction) {
  buildTree();
  favorites::registerKind("vehicle", "Vehicles", "",
                          [](ui::Menu& m, const std::string& key) {
                            m.addAction(key, "", nullptr).thing("vehicle", key);
                            return true;
                          });
  openAt(g_player, 0);
  favorites::toggleRow();
  openAt(g_player, 1);
  favorites::toggleRow();
  favorites::toggleThing(ui::Thing{"vehicle", "car"}, "Car");
  const int32_t org = ui::findPage("favorites_organize");
  // Opens the page afresh for each press, so an arm also has to outlast leaving the page.
  auto press = [](int32_t page, const std::string& key) {
    ui::navStack().clear();
    ui::openPage(page);
    ui::selectRow(ui::findRow(page, key));
    enter();
  };
  press(org, "Remove All Favorites");
  EXPECT_TRUE(hasNotice("Press Remove All Favorites again to take all 2 off"));
  g_now += 4.0;
  press(org, "Remove All Favorites");
  EXPECT_EQ(favorites::entryCount(), 2) << "4 s apart: armed again";
  g_now += 2.0;
  // The kind page's own Remove All, within 3 s of Organize's arm.
  openFavorites();
  ui::selectRow(ui::findLinkRow(favorites::favoritesPage(), "Vehicles"));
  enter();
  const int32_t kind = ui::currentPage();
  ui::selectRow(ui::findRow(kind, "Remove All Vehicles"));
  enter();
  EXPECT_EQ(favorites::thingCount(), 1) << "only arms its own";
  EXPECT_TRUE(hasNotice("Press it again to take all 1 off"));
  g_now += 1.0;
  press(org, "Remove All Favorites");
  EXPECT_EQ(favorites::entryCount(), 2) << "the kind page's arm is not Organize's";
  g_now += 2.0;
  press(org, "Remove All Favorites");
  EXPECT_EQ(favorites::entryCount(), 0);
  EXPECT_TRUE(hasNotice("Removed all 2 favorites"));
}

// A row maker should add one row and return true. "gone" returns false and "two" adds two rows; in
// both cases its rows are thrown away and an Info row with the saved title takes their place. That
// keeps one row for each thing, which moving and removing by row number rely on.
TEST_F(Favorites, KindPageRowsAndNoneLeft) {
  buildTree();
  favorites::registerKind("vehicle", "Vehicles", "",
                          [](ui::Menu& m, const std::string& key) {
                            if (key == "two") {  // misbehaves: two rows
                              m.addAction("a", "", nullptr).addAction("b", "", nullptr);
                              return true;
                            }
                            m.addAction(key, "", nullptr).thing("vehicle", key);
                            return key != "gone";
                          });
  // The saved titles end in an exclamation mark, so a label shows whether the row maker or the
  // store supplied it.
  for (const char* k : {"car", "gone", "two"}) favorites::toggleThing(ui::Thing{"vehicle", k}, std::string(k) + "!");
  openFavorites();
  ui::selectRow(ui::findLinkRow(favorites::favoritesPage(), "Vehicles"));
  enter();
  const int32_t kind = ui::currentPage();
  const ui::Menu& m = ui::page(kind);
  // Three things and the Remove All row.
  ASSERT_EQ(m.rows.size(), 4u);
  EXPECT_EQ(m.rows[0].label, "car");
  EXPECT_EQ(m.rows[1].label, "gone!");
  EXPECT_EQ(m.rows[1].type, ui::RowType::Info);
  EXPECT_EQ(m.rows[2].label, "two!");
  EXPECT_TRUE(favorites::isFavoriteRow(kind, 0) == false) << "not on a favorites page";
  EXPECT_TRUE(favorites::swapThings(0, 2));
  EXPECT_EQ(favorites::things()[0].key, "two");
  EXPECT_FALSE(favorites::swapThings(0, 3)) << "the Remove All row stands for no thing";
  // Row 0 is taken off three times: after each removal the next thing moves up into its place.
  for (int i = 0; i < 3; ++i) {
    ui::selectRow(0);
    favorites::toggleRow();
  }
  EXPECT_EQ(favorites::thingCount(), 0);
  EXPECT_EQ(ui::page(kind).rows[0].label, "None left");
}

// Both lines are written by hand. The first names a row that Player doesn't have; the second names
// a real one, but the way to it leads through a link that runs an action, so the copy only offers
// to go there.
TEST_F(Favorites, GoneRowsShowNotFound) {
  buildTree();
  svcfx::writeSettings("favorite.1=player|Vanished|1||Vanished|Player\nfavorite.2=other|Far Action|1||Far Action|Other\n");
  favorites::load();
  openFavorites();
  const ui::Menu& m = ui::page(favorites::favoritesPage());
  EXPECT_EQ(m.rows[0].type, ui::RowType::Info);
  EXPECT_EQ(ui::Row::valueText(m.rows[0]), "Not found");
  EXPECT_EQ(m.rows[1].type, ui::RowType::Action) << "behind a link with an action: a Go row";
  EXPECT_EQ(ui::Row::valueText(m.rows[1]), "Go");
  ui::selectRow(0);
  // Taking it off works from the stored entry, with no live row behind it. Otherwise a favorite
  // whose row has gone could not be removed here.
  favorites::toggleRow();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"Far Action"})) << "= takes a gone one off";
}

TEST_F(Favorites, AddByPickRenameAndItsOwnName) {
  buildTree();
  openFavorites();
  ui::selectRow(ui::findRow(favorites::favoritesPage(), "Add Favorite..."));
  enter();
  EXPECT_TRUE(ui::isPickingRow());
  EXPECT_TRUE(hasNotice("Go to the row and press Enter (Right on a page's row adds the page)"));
  openAt(g_player, 2);
  // While picking, the chosen row is handed over instead of being used. Heal would have raised the
  // run counter, so that counter must still be 0.
  ui::pickAt(g_player, 2);
  EXPECT_TRUE(hasNotice("Added to Favorites (1 / 50): Heal"));
  EXPECT_FALSE(g_ran) << "the picked row is not used";

  ui::navStack().clear();
  ui::openPage(ui::findPage("favorites_organize"));
  EXPECT_EQ(ui::page(ui::currentPage()).rows[0].label, "1. Heal");
  EXPECT_EQ(ui::Row::valueText(ui::page(ui::currentPage()).rows[0]), "Action");
  ui::selectRow(0);
  enter();
  const int32_t item = ui::currentPage();
  // The row is offered only while there is a custom name to drop.
  EXPECT_EQ(ui::findRow(item, "Use Its Own Name"), -1);
  ui::selectRow(ui::findRow(item, "Rename..."));
  enter();
  ASSERT_TRUE(ui::textEntry().typing);
  // Calls the entry's own handler, as finishing the typing with Enter would. The name stays as
  // typed in memory, but in the file the equals sign becomes a space, which together with the two
  // around it makes three.
  ui::textEntry().onEnter("My = Heal");
  EXPECT_EQ(favorites::entries()[0].customName, "My = Heal");
  EXPECT_NE(svcfx::readSettings().find("favorite.1=player|Heal|1|My   Heal|Heal|Player\n"), std::string::npos);
  EXPECT_EQ(ui::page(item).title, "My = Heal");
  ASSERT_GE(ui::findRow(item, "Use Its Own Name"), 0);
  ui::selectRow(ui::findRow(item, "Use Its Own Name"));
  enter();
  EXPECT_EQ(favorites::entries()[0].customName, "");
  // The typing state is shared by the whole menu, so it is ended here and not left for the next
  // test.
  ui::endTyping();
}

}  // namespace
