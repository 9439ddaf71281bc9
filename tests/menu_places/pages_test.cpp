// The Locations, Teleport and Saved Locations pages over a small catalogue:
// place rows, Recent, Fix Last Location, the list modes, favorites and Search
// All, typed coordinates, the waypoint, and editing saved spots.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places/teleport.h"
#include "places_fixture.h"
#include "testgame/entities.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

using namespace placesfx;

namespace {
// Twenty places: p0..p15 at z 25 in one district; then a ground-search one,
// an enterable one, a closed and unconfirmed one and a far one.
std::string catalogue() {
  // The "#" line is a comment to the loader: the Total row below counts 20, which is sixteen
  // numbered places plus four, without this header.
  std::string text = "# a test catalogue\n";
  char line[256];
  for (int i = 0; i < 16; ++i) {
    // The fields are id, x, y, z, region, district, category, flags, name and note. x runs from
    // 200 for p0 to 500 for p15 in steps of 20, and the name is padded to two digits so that order
    // by name is also order by number.
    snprintf(line, sizeof line, "p%d|%d|300|25|Vice City|Downtown|Food||Place %02d|\n", i, 200 + 20 * i, i);
    text += line;
  }
  text += "low|-400|600|0|Vice City|Port|Gas Stations||Dock Gas|By the cranes\n";
  text += "inside|-600|600|0|Vice Beach|Ocean Beach|Hotels|enterable|Tidewater Hotel|\n";
  text += "shut|-700|600|0|Vice Beach|Ocean Beach|Shops|closed unconfirmed may-not-exist|Old Shop|\n";
  text += "tower|-3000|2000|40|Vice Beach|North Beach|Landmarks||Far Tower|\n";
  return text;
}

// Gives a place's position in the loaded catalogue, or -1 for an unknown id. Callers cast the
// result to size_t and index with it, so they may pass only ids that the catalogue holds; look the
// index up again after a reload.
int indexOf(const char* id) {
  for (size_t i = 0; i < locations::places().size(); ++i)
    if (locations::places()[i].id == id) return (int)i;
  return -1;
}

// Pages are built on the game thread: their values ask the game.
std::vector<std::string> labels(int32_t page) {
  // The page is rebuilt on each call, so the labels reflect the list mode, selection and search
  // text set just before it.
  onGame([page] { ui::buildPage(page); });
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}
// Searches the page as last built and doesn't build it. The pointer goes into the page's own rows,
// so use it before the next build, as valueOf does within one onGame call.
const ui::Row* row(int32_t page, const std::string& label) {
  for (const ui::Row& r : ui::page(page).rows)
    if (r.label == label) return &r;
  return nullptr;
}
// Builds the page, finds the row and reads its value in one go on the game thread. "(no row)"
// tells a missing row from one whose value is empty, which the Saved Locations row has while
// nothing is saved.
std::string valueOf(int32_t page, const std::string& label) {
  std::string out = "(no row)";
  onGame([&] {
    ui::buildPage(page);
    const ui::Row* r = row(page, label);
    if (r) out = ui::Row::valueText(*r);
  });
  return out;
}
// Types text into the entry a row began.
void enter(const std::string& text) {
  // The callback is copied out before typing ends, so the call below doesn't depend on what
  // endTyping leaves in the entry.
  const auto fn = ui::textEntry().onEnter;
  // A failed ASSERT here returns from this helper only; the calling test is marked failed but
  // carries on.
  ASSERT_TRUE(fn);
  ui::endTyping();
  onGame([&] { fn(text); });
}

// Every test starts from the same catalogue, freshly loaded, with favorites and search reset.
// Tests that need other places write the file again and reload.
struct Pages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    favorites::resetFavorites();
    search::resetSearch();
    // The file has to be in place before load reads it, and the base SetUp has to run before
    // either, since it prepares what writeData and onGame use.
    writeData(L"locations.txt", catalogue());
    onGame([] {
      locations::load();
      bookmarks::load();
    });
    locations::registerPages();
    bookmarks::registerPages();
  }
  // Asks for the teleport, then runs the queued job to its end. The result only says whether the
  // request was accepted: a job that later fails to land still gives true, so tests check the
  // landing through notices, recent() or the position.
  bool jump(int index) {
    bool ok = false;
    onGame([&] { ok = locations::teleportTo(index); });
    runJobs();
    return ok;
  }
};

TEST_F(Pages, RecentKeepsTheFifteenNewestWithoutDuplicates) {
  const int32_t list = locations::listPage();
  locations::listMode() = locations::kRecent;
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Nothing yet"}));
  // Sixteen jumps against a limit of fifteen: p15 ends up in front and p0, the oldest, is pushed
  // out.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(jump(indexOf(("p" + std::to_string(i)).c_str())));
  ASSERT_EQ(locations::recent().size(), 15u);
  EXPECT_EQ(locations::recent().front(), (uint32_t)indexOf("p15"));
  EXPECT_EQ(locations::recent().back(), (uint32_t)indexOf("p1")) << "p0 fell off";
  // p7 is already in the list, so it moves to the front instead of being added: the size stays 15
  // and its index occurs once.
  ASSERT_TRUE(jump(indexOf("p7")));
  EXPECT_EQ(locations::recent().size(), 15u);
  EXPECT_EQ(locations::recent().front(), (uint32_t)indexOf("p7"));
  EXPECT_EQ(std::count(locations::recent().begin(), locations::recent().end(), (uint32_t)indexOf("p7")), 1);
  const std::vector<std::string> shown = labels(list);
  EXPECT_EQ(shown.size(), 15u);
  EXPECT_EQ(shown[0], "Place 07");
  EXPECT_EQ(ui::Row::valueText(ui::page(list).rows[0]), "Downtown");
  // Sixteen jumps in the loop plus the second one to p7 make 17 log lines.
  EXPECT_EQ(logLines("exact spot"), 17) << "a place with z 25 is an exact jump";
  // A refused teleport changes nothing.
  onGame([] { teleport::start({}); });
  // The teleport started above is still pending because no jobs have run since, and that makes
  // teleportTo refuse p3. The jobs run afterwards, so that the check on Recent also covers what
  // happens once they finish.
  bool refused = true;
  onGame([&] { refused = !locations::teleportTo(indexOf("p3")); });
  runJobs();
  EXPECT_TRUE(refused);
  EXPECT_EQ(locations::recent().front(), (uint32_t)indexOf("p7"));
  // An index below zero or past the end of the catalogue is refused, not used to index the places.
  EXPECT_FALSE(locations::teleportTo(-1));
  EXPECT_FALSE(locations::teleportTo(999));
}

// Recent and Last Location take a place once the teleport lands there: not
// when its ground never loads, not when the job can't move the player.
TEST_F(Pages, RecentAndLastLocationWaitForTheLanding) {
  // The extra place has z 0, so it needs a ground search, and it lies where no ground loads. SetUp
  // has already loaded the catalogue, hence the second load.
  writeData(L"locations.txt", catalogue() + "void|20000|0|0|Vice City|Port|Landmarks||Off The Map|\n");
  onGame([] { locations::load(); });
  place(me(), 120, -180, 31);
  EXPECT_TRUE(jump(indexOf("void"))) << "queued";
  EXPECT_TRUE(hasNotice("Off The Map: the ground there didn't load (off the map?), so you're back where you were"));
  EXPECT_TRUE(locations::recent().empty());
  // -1 stands for no last location, which is what makes fixLast refuse a few lines down.
  EXPECT_EQ(locations::lastPlace(), -1);
  // Notices pile up, so they are cleared before a check that must see only the newest one.
  ui::clearNotices();
  onGame([] { locations::fixLast(); });
  EXPECT_TRUE(hasNotice("Teleport to a location first")) << "where the player stands is no fix of it";

  // Whether the player can be moved is found out inside the job, so the request is still accepted
  // for a dead player and only the notice tells of the failure.
  setDead(me());
  EXPECT_TRUE(jump(indexOf("p3")));
  EXPECT_TRUE(hasNotice("Can't teleport right now"));
  EXPECT_TRUE(locations::recent().empty());
  EXPECT_EQ(locations::lastPlace(), -1);

  // Brings the player back to life, so the same jump to p3 now lands and shows that the two
  // failures left nothing behind that blocks it.
  entities::with({me().a, me().b}, [](entities::State& st) { st.dead = false; });
  EXPECT_TRUE(jump(indexOf("p3")));
  ASSERT_EQ(locations::recent().size(), 1u);
  EXPECT_EQ(locations::recent().front(), (uint32_t)indexOf("p3"));
  EXPECT_EQ(locations::lastPlace(), indexOf("p3"));
  EXPECT_EQ(valueOf(locations::pageId(), "Fix Last Location"), "Place 03");
}

TEST_F(Pages, FixLastLocationWithinReachAndClearFix) {
  onGame([] { locations::fixLast(); });
  EXPECT_TRUE(hasNotice("Teleport to a location first"));
  const int tower = indexOf("tower");
  ASSERT_TRUE(jump(tower));
  EXPECT_EQ(valueOf(locations::pageId(), "Fix Last Location"), "Far Tower");
  // 1,600 m off: refused with the distance in km.
  onGame([] { bookmarks::goToCoordinates("-1400 2000 40"); });
  runJobs();
  // Typed coordinates move the player but leave the last location alone, so it is still the tower:
  // from x -3000 to x -1400 is 1600 m, beyond the reach of a fix.
  onGame([] { locations::fixLast(); });
  EXPECT_TRUE(hasNotice("You're 1.6 km from Far Tower: go there first"));
  EXPECT_FALSE(locations::places()[(size_t)tower].checked);
  // 1,400 m off: fixed, written and calibrated.
  ASSERT_TRUE(jump(tower));
  onGame([] { bookmarks::goToCoordinates("-1600 2000 41"); });
  runJobs();
  onGame([] { locations::fixLast(); });
  // From x -3000 to x -1600 is 1400 m, which is within reach. Together with the refusal at 1600 m
  // this pins the limit between the two.
  EXPECT_TRUE(hasNotice("Far Tower fixed (1400 m from the map position). 1 checked place now calibrate the rest."));
  EXPECT_EQ(readData(L"locations_fixes.txt"),
            "# Lumicade: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n"
            "tower|-1600.00|2000.00|41.00\n");
  // The shift is the fix minus the map position: -1600 - (-3000) = 1400 in x and 2000 - 2000 = 0
  // in y. A single point can't tell scale or rotation, so they stay at 1 and 0.
  EXPECT_EQ(logLines("locations: calibrated from 1 fixes: scale 1.0000, rotation 0.000 deg, shift 1400.0 0.0"), 1);
  EXPECT_EQ(valueOf(locations::pageId(), "Accuracy"), "1 checked, ~0 m");
  // One checked place: every other place is calibrated from it, no plural s.
  const std::string help = locations::placeHelp(locations::places()[(size_t)indexOf("low")]);
  // The place's own note takes the spot where places without one show their region.
  EXPECT_EQ(help, "By the cranes  |  Gas Stations  |  Map position, calibrated from 1 checked place.");
  // The calibration moves unchecked places too: map x -400 plus the shift of 1400 gives 1000.
  EXPECT_EQ(locations::mapSpot(locations::places()[(size_t)indexOf("low")]).x, 1000.0f);
  EXPECT_EQ(locations::placeHelp(locations::places()[(size_t)tower]),
            "Vice Beach  |  Landmarks  |  Exact spot (checked in game).");
  // A fixed place is an exact jump to its fix.
  ASSERT_TRUE(jump(tower));
  // The player lands on the saved x of -1600, not on the catalogue's -3000.
  EXPECT_EQ(where(me()).x, -1600);
  onGame([] { locations::clearFix(); });
  EXPECT_TRUE(hasNotice("Fix cleared"));
  // Clearing the only fix rewrites the file with just its header; the file isn't deleted.
  EXPECT_EQ(readData(L"locations_fixes.txt"),
            "# Lumicade: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n");
  ui::clearNotices();
  onGame([] { locations::clearFix(); });
  EXPECT_TRUE(hasNotice("The last location has no fix"));
}

TEST_F(Pages, AFixThatCannotBeSavedIsKeptAndSaysSo) {
  // A directory with the file's name makes every attempt to write that file fail, without touching
  // permissions.
  const std::wstring blocker = util::dataFolder() + L"locations_fixes.txt";
  ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
  ASSERT_TRUE(jump(indexOf("p2")));
  // The player stands on p2 itself after the jump, so distance can't be the reason for a refusal
  // and only the write can fail.
  onGame([] { locations::fixLast(); });
  EXPECT_TRUE(hasNotice("Couldn't save locations_fixes.txt"));
  // The fix counts in memory even though it never reached the disk, and the calibration uses it at
  // once.
  EXPECT_TRUE(locations::places()[(size_t)indexOf("p2")].checked);
  EXPECT_EQ(locations::calibration().checkedCount, 1);
  ui::clearNotices();
  onGame([] { locations::clearFix(); });
  EXPECT_FALSE(hasNotice("Fix cleared")) << "not after a failed write";
  EXPECT_TRUE(hasNotice("Couldn't save locations_fixes.txt"));
  EXPECT_FALSE(locations::places()[(size_t)indexOf("p2")].checked) << "cleared for the session";
  // The directory goes again so that the name is free for a real file.
  RemoveDirectoryW(blocker.c_str());
}

TEST_F(Pages, PlaceHelpNotesAndTheGroundSearchForAnUnknownHeight) {
  const auto& all = locations::places();
  EXPECT_EQ(locations::placeHelp(all[(size_t)indexOf("inside")]),
            "Vice Beach  |  Hotels  |  Approximate spot (Fix Last Location corrects it). Has an interior (you may "
            "land on the roof).");
  // The notes come in the help's own order: "not confirmed" stands before "closed", although the
  // flags in the catalogue name closed first.
  EXPECT_EQ(locations::placeHelp(all[(size_t)indexOf("shut")]),
            "Vice Beach  |  Shops  |  Approximate spot (Fix Last Location corrects it). Not confirmed by the mappers. "
            "Closed in game.");
  ASSERT_TRUE(jump(indexOf("low")));
  EXPECT_EQ(logLines("teleport: Dock Gas: (-400.0, 600.0) ground "), 1) << "z 0: the ground search";
  // Only the hotel carries the enterable flag.
  EXPECT_EQ(valueOf(locations::pageId(), "Interiors"), "1");
  EXPECT_EQ(valueOf(locations::pageId(), "Total"), "20");
  // With no fix saved there is nothing to measure accuracy from, so the row names the source of
  // the positions instead of a distance.
  EXPECT_EQ(valueOf(locations::pageId(), "Accuracy"), "map positions");
}

TEST_F(Pages, ListModesRegionsCategoriesSearchAndNearest) {
  const int32_t list = locations::listPage();
  // By Region > a region > a district.
  std::vector<std::string> regions = labels(ui::findPage("locations_region"));
  // The regions aren't sorted by name, or Vice Beach would come first.
  EXPECT_EQ(regions, (std::vector<std::string>{"Vice City", "Vice Beach"}));
  ui::Menu& byRegion = ui::page(ui::findPage("locations_region"));
  EXPECT_EQ(byRegion.rows[1].help, "3 places, by district or town.");
  // One page serves every region and shows the selected one, so the selection has to be set before
  // labels builds the page.
  locations::selectedRegion() = "Vice Beach";
  int32_t regionPage = byRegion.rows[1].targetPage;
  // The districts are sorted by name: in the catalogue Ocean Beach comes before North Beach.
  EXPECT_EQ(labels(regionPage), (std::vector<std::string>{"North Beach", "Ocean Beach"}));
  EXPECT_EQ(ui::page(regionPage).rows[1].help, "2 places in Ocean Beach.");
  EXPECT_EQ(ui::page(regionPage).title, "Vice Beach");
  locations::selectedDistrict() = "Ocean Beach";
  // All list modes share the one list page, so each step here sets the mode and its selection
  // first and lets labels rebuild the page.
  locations::listMode() = locations::kDistrict;
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Old Shop", "Tidewater Hotel"})) << "by name";
  // By Category.
  locations::selectedCategory() = "Food";
  locations::listMode() = locations::kCategory;
  EXPECT_EQ(labels(list).size(), 16u);
  // Search: nothing, a district's name, the prompt row.
  locations::listMode() = locations::kSearch;
  // An empty search shows just the prompt row, neither the whole catalogue nor "No matches".
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Search..."}));
  EXPECT_EQ(valueOf(list, "Search..."), "(type)");
  locations::searchText() = "zzz";
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Search...", "No matches"}));
  // Neither place has the text in its name: the match is on the district, with case ignored. The
  // prompt row still quotes the text as typed.
  locations::searchText() = "OCEAN beach";
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Search...", "Old Shop", "Tidewater Hotel"}));
  EXPECT_EQ(valueOf(list, "Search..."), "\"OCEAN beach\"");
  // Nearest: forty or fewer, nearest first with distances.
  place(me(), -650, 600, 30);
  locations::listMode() = locations::kNearest;
  std::vector<std::string> nearest = labels(list);
  ASSERT_EQ(nearest.size(), 20u);
  EXPECT_EQ(nearest[0], "Tidewater Hotel");  // 50 m, tied with Old Shop: catalogue order
  EXPECT_EQ(nearest[1], "Old Shop");
  std::string firstShown, lastShown;  // the distances ask the game: on its thread
  onGame([&] {
    firstShown = ui::Row::valueText(ui::page(list).rows[0]);
    lastShown = ui::Row::valueText(ui::page(list).rows[19]);
  });
  EXPECT_EQ(firstShown, "50 m");
  // The last row is the tower: 2350 m in x and 1400 m in y from the player make about 2735 m,
  // shown as 2.7 km.
  EXPECT_EQ(lastShown, "2.7 km");
  // Interiors.
  locations::listMode() = locations::kInteriors;
  EXPECT_EQ(labels(list), (std::vector<std::string>{"Tidewater Hotel"}));
}

// In another language the lists sort and search by the names shown, with
// case folded beyond ASCII: a letter beyond ASCII sorts with its plain one
// in the alphabet and is found by what the player types; English names still find.
TEST_F(Pages, ListsSortAndSearchByTheTranslatedNames) {
  // Keys are built from the place's id or the category's English name. The literals are split
  // after the escapes because \x takes in every hex digit that follows: unsplit, the "b" of
  // "bernachten" would become part of \x9C.
  i18n::setTable("de-DE", {{"name.location.shut", "Zollamt"},
                           {"name.location.inside", "Hafenhotel"},
                           {"name.location.p0", "\xC3\x89" "te Bar"},      // Éte Bar
                           {"name.location.p1", "\xC3\xA9" "ta Caf\xC3\xA9"},  // éta Café
                           {"name.category.Shops", "L\xC3\xA4" "den"},
                           {"name.category.Hotels", "\xC3\x9C" "bernachten"}});
  const int32_t list = locations::listPage();
  locations::selectedRegion() = "Vice Beach";
  locations::selectedDistrict() = "Ocean Beach";
  locations::listMode() = locations::kDistrict;
  const std::vector<std::string> district = labels(list);
  locations::selectedCategory() = "Food";
  locations::listMode() = locations::kCategory;
  const std::vector<std::string> food = labels(list);
  locations::listMode() = locations::kSearch;
  std::vector<std::pair<std::string, std::vector<std::string>>> searches;
  // In turn these match a name with its accented capital, a translated name in mixed case, an
  // English name whose place is shown as Zollamt, and a translated category, which finds the
  // hotel.
  for (const char* typed : {"\xC3\x89" "TE", "zollAMT", "old shop", "\xC3\xBC" "bernacht"}) {
    locations::searchText() = typed;
    searches.push_back({typed, labels(list)});
  }
  ui::Menu all;
  const search::Source* source = nullptr;
  for (const search::Source& s : search::sources())
    if (s.name == "Locations") source = &s;
  if (source) source->fill(all, "HAFEN");
  // English is put back before the first check, because a failed ASSERT leaves the test at once
  // and would leave the German table to the tests after it. That is why all results are gathered
  // first.
  i18n::setTable("en-US", {});

  // The order is the reverse of the English one, where Old Shop comes before Tidewater Hotel.
  EXPECT_EQ(district, (std::vector<std::string>{"Hafenhotel", "Zollamt"})) << "by the names shown";
  ASSERT_EQ(food.size(), 16u);
  // With case folded both names begin with the same two letters, and then "a" comes before "e", so
  // p1 stands ahead of p0.
  EXPECT_EQ(food[0], "\xC3\xA9" "ta Caf\xC3\xA9") << "among the e's, before every P";
  EXPECT_EQ(food[1], "\xC3\x89" "te Bar") << "\xC3\x89 sorts as \xC3\xA9";
  // rfind with position 0 is a test for the prefix: the untranslated places follow with their
  // English names.
  EXPECT_EQ(food[2].rfind("Place ", 0), 0u) << food[2];
  const std::vector<std::vector<std::string>> want = {{"Search...", "\xC3\x89" "te Bar"},
                                                      {"Search...", "Zollamt"},
                                                      {"Search...", "Zollamt"},
                                                      {"Search...", "Hafenhotel"}};
  for (size_t i = 0; i < searches.size(); ++i) EXPECT_EQ(searches[i].second, want[i]) << searches[i].first;
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(all.rows.size(), 1u);
  EXPECT_EQ(all.rows[0].label, "Hafenhotel");
}

TEST_F(Pages, FavoritesKindAndTheSearchAllSource) {
  const favorites::Kind* kind = favorites::findKind("place");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->title, "Places");
  ui::Menu page;
  // addRow tells whether the key is a known place. An unknown key adds no row at all, as the size
  // check below confirms.
  EXPECT_TRUE(kind->addRow(page, "inside"));
  EXPECT_FALSE(kind->addRow(page, "nowhere"));
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(page.rows[0].label, "Tidewater Hotel");
  // The row carries its kind and key, the same pair that findKind and addRow need to find the
  // place again.
  ASSERT_TRUE(page.rows[0].thing);
  EXPECT_EQ(page.rows[0].thing->kind, "place");
  EXPECT_EQ(page.rows[0].thing->key, "inside");
  EXPECT_EQ(ui::Row::valueText(page.rows[0]), "Ocean Beach");
  page.rows[0].action();
  runJobs();
  EXPECT_EQ(locations::lastPlace(), indexOf("inside")) << "Enter teleports there";

  const search::Source* source = nullptr;
  for (const search::Source& s : search::sources())
    if (s.name == "Locations") source = &s;
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->inEverything);
  ui::Menu results;
  // The text is trimmed and its case ignored. Dock Gas matches by its name and by its category,
  // Gas Stations, yet is listed once.
  source->fill(results, "  GAS ");
  ASSERT_EQ(results.rows.size(), 1u);
  EXPECT_EQ(results.rows[0].label, "Dock Gas");
  // Hands the trimmed text over to the Locations search: it sets the search text and the list
  // mode, then opens the list page.
  source->openOwnSearch(" shop ");
  EXPECT_EQ(locations::searchText(), "shop");
  EXPECT_EQ(locations::listMode(), locations::kSearch);
  EXPECT_EQ(ui::currentPage(), locations::listPage());
}

TEST_F(Pages, TypedCoordinatesAndTheWaypoint) {
  // Commas, semicolons and spaces all separate numbers. Three numbers are an exact jump, z
  // included; two, as in the next call, leave the height to the ground search.
  onGame([] { bookmarks::goToCoordinates("120.4, -340; 21"); });
  runJobs();
  EXPECT_EQ(logLines("teleport: 120, -340, 21: exact spot (120.4, -340.0, 21.0)"), 1);
  EXPECT_EQ(where(me()).z, 21);
  onGame([] { bookmarks::goToCoordinates("150 -340"); });
  runJobs();
  EXPECT_EQ(logLines("teleport: 150, -340: (150.0, -340.0) ground "), 1);
  // One number, a word, a value that isn't finite and an empty text. "1 inf 2" must be refused as
  // a whole, not read as the two numbers 1 and 2.
  for (const char* bad : {"12", "north", "1 inf 2", ""}) {
    SCOPED_TRACE(bad);
    ui::clearNotices();
    onGame([&] { bookmarks::goToCoordinates(bad); });
    EXPECT_TRUE(hasNotice("Type two or three numbers, e.g. 120.5 -340 21"));
    EXPECT_FALSE(jobs::busy());
  }
  ui::clearNotices();
  onGame([] { bookmarks::teleportToWaypoint(); });
  EXPECT_TRUE(hasNotice("No waypoint set"));
  set("waypoint-at", "-900,700,50");
  onGame([] { bookmarks::teleportToWaypoint(); });
  runJobs();
  // The waypoint has a z of 50, but the jump still searches for the ground.
  EXPECT_EQ(logLines("teleport: the waypoint: (-900.0, 700.0) ground "), 1);
  EXPECT_EQ(logLines("(held at 80 m, collision reported loaded)"), 1);
  // Only the three jumps that landed can be undone; the four bad texts and the missing waypoint
  // added nothing.
  EXPECT_EQ(bookmarks::undoStack().size(), 3u);
  // Back from (-900, 700) to (150, -340) is 1050 m by 1040 m, about 1478 m, shown as 1.5 km.
  EXPECT_EQ(valueOf(bookmarks::teleportPage(), "Undo Last Teleport"), "1.5 km back");
}

// A distance on Saved Locations and Nearest to You is from where the player
// is while the row is shown, not from where they stood when the page was built.
TEST_F(Pages, DistancesAreFromWhereThePlayerIsNow) {
  // Reads the value from the page as it stands. Using valueOf here would rebuild the page first
  // and hide a distance that was fixed at build time.
  const auto shownNow = [](int32_t page, size_t rowIndex) {
    std::string out = "(no row)";
    onGame([&] {
      if (rowIndex < ui::page(page).rows.size()) out = ui::Row::valueText(ui::page(page).rows[rowIndex]);
    });
    return out;
  };
  const int inside = indexOf("inside");
  ASSERT_GE(inside, 0);
  const game::Vector3 hotel = locations::mapSpot(locations::places()[(size_t)inside]);
  place(me(), hotel.x, hotel.y, 30);
  onGame([] { bookmarks::saveCurrent("At The Hotel"); });
  place(me(), -650, 600, 30);
  const int32_t saved = bookmarks::savedPage(), list = locations::listPage();
  // Row 2 is the first bookmark, after the two rows that save a new one.
  ASSERT_EQ(labels(saved)[2], "At The Hotel");
  locations::listMode() = locations::kNearest;
  ASSERT_EQ(labels(list)[0], "Tidewater Hotel");
  EXPECT_EQ(shownNow(saved, 2), "50 m");
  EXPECT_EQ(shownNow(list, 0), "50 m");
  const struct {
    const char* what;
    float dx;
    const char* shows;
  } moves[] = {{"on the hotel", 0, "0 m"}, {"1.2 km east of it", 1200, "1.2 km"}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    place(me(), hotel.x + m.dx, hotel.y, 30);
    EXPECT_EQ(shownNow(saved, 2), m.shows) << "Saved Locations";
    // At 1.2 km east a rebuilt list would start with Place 15, about 316 m away. Row 0 is still
    // the hotel because only its value is read again.
    EXPECT_EQ(shownNow(list, 0), m.shows) << "Nearest to You";
  }
}

TEST_F(Pages, SavedSpotsSaveRenameOverwriteAndDeleteTwice) {
  const int32_t savedPage = bookmarks::savedPage(), one = bookmarks::bookmarkPage();
  EXPECT_EQ(labels(savedPage),
            (std::vector<std::string>{"Save Current Location...", "Save Camera Location...", "No saved locations yet"}));
  // The row exists, but its value is empty instead of "0" while nothing is saved.
  EXPECT_EQ(valueOf(bookmarks::teleportPage(), "Saved Locations"), "");
  place(me(), 10, 20, 30);
  onGame([] { ui::page(bookmarks::savedPage()).rows[0].action(); });
  EXPECT_EQ(ui::textEntry().text, "Spot 1");
  // "|" separates the fields in bookmarks.txt, so in a name it is turned into a space; left in, it
  // would shift every field after it.
  enter("Roof|Top");
  // An empty name gets the next numbered one: one spot is already saved, so this is Spot 2.
  onGame([] { bookmarks::saveCurrent(""); });
  EXPECT_TRUE(hasNotice("Saved \"Roof Top\""));
  EXPECT_TRUE(hasNotice("Saved \"Spot 2\""));
  ui::clearNotices();
  onGame([] { ui::page(bookmarks::savedPage()).rows[1].action(); });
  EXPECT_TRUE(hasNotice("Turn the freecam on first"));
  // The camera row saved nothing without the freecam, so the file has just the two spots. The
  // heading of 1.5708 radians is the player's 90 degrees.
  EXPECT_EQ(readData(L"bookmarks.txt"),
            "# Lumicade bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n"
            "Roof Top|10.000|20.000|30.000|1.5708\n"
            "Spot 2|10.000|20.000|30.000|1.5708\n");
  EXPECT_EQ(labels(savedPage)[2], "Roof Top");
  EXPECT_EQ(ui::page(savedPage).rows[2].help, "10.0, 20.0, 30.0");
  EXPECT_EQ(valueOf(bookmarks::teleportPage(), "Saved Locations"), "2");
  // Open the first, teleport there from afar: exact, with its heading.
  bookmarks::selected() = 0;
  EXPECT_EQ(labels(one), (std::vector<std::string>{"Teleport Here", "Rename...", "Overwrite With Current Position",
                                                   "Delete", "Coordinates"}));
  EXPECT_EQ(ui::page(one).title, "Roof Top");
  EXPECT_EQ(valueOf(one, "Coordinates"), "10.00  20.00  30.00");
  place(me(), 500, 500, 40);
  // The heading is turned to 0 first, so the 90 degrees after the jump can only come from the
  // bookmark. The tolerance allows for the four decimals kept in radians.
  entities::with({me().a, me().b}, [](entities::State& st) { st.heading = 0; });
  onGame([] { bookmarks::teleportHere(); });
  runJobs();
  EXPECT_EQ(where(me()).x, 10);
  EXPECT_NEAR(where(me()).heading, 90, 0.01);
  // Delete: once asks, within 3 s deletes; later asks again.
  ui::clearNotices();
  bookmarks::selected() = 1;
  onGame([] { bookmarks::remove(); });
  EXPECT_TRUE(hasNotice("Press Delete again to confirm"));
  // 70 frames at 50 ms each make 3.5 s, just past the 3 s in which a second press counts.
  tickFrames(70);  // 3.5 s
  ui::clearNotices();
  onGame([] { bookmarks::remove(); });
  EXPECT_TRUE(hasNotice("Press Delete again to confirm")) << "after 3 s it asks again";
  onGame([] { bookmarks::remove(); });
  EXPECT_TRUE(hasNotice("Deleted \"Spot 2\""));
  // Deleting drops the selection, so another press can't hit the bookmark that moves into the
  // freed place.
  EXPECT_EQ(bookmarks::selected(), -1);
  EXPECT_EQ(bookmarks::saved().size(), 1u);
  // A reload forgets the selection, and every row checks it.
  bookmarks::selected() = 0;
  onGame([] { bookmarks::load(); });
  EXPECT_EQ(bookmarks::selected(), -1);
  EXPECT_EQ(logLines("bookmarks: 1 loaded"), 1);
  // Only one bookmark is left, so index 5 is out of range: the page has no rows, and each of the
  // four actions below must leave the list and the job queue alone.
  bookmarks::selected() = 5;
  EXPECT_TRUE(labels(one).empty());
  onGame([] {
    bookmarks::overwrite();
    bookmarks::remove();
    bookmarks::rename("x");
    bookmarks::teleportHere();
  });
  EXPECT_FALSE(jobs::busy());
  EXPECT_EQ(bookmarks::saved()[0].name, "Roof Top");
}

// Each bookmark asks for its own second press: Delete on one, then on
// another within 3 s, asks again and deletes nothing.
// Two bookmarks, also of one name: a press on the second after one on the
// first asks again; its own second press deletes it.
TEST_F(Pages, EachBookmarkAsksItsOwnDeleteConfirmation) {
  // With "B" the two names differ; with "A" they are equal, which shows that the pending
  // confirmation isn't tied to the name alone.
  for (const char* second : {"B", "A"}) {
    SCOPED_TRACE(second);
    // Each pass sets up and tears down by hand to start with no bookmarks and no pending
    // confirmation. The framework also calls both around the test, so the fixture has to bear two
    // SetUps in a row and two TearDowns.
    SetUp();
    onGame([&] {
      bookmarks::saveCurrent("A");
      bookmarks::saveCurrent(second);
    });
    ui::clearNotices();
    bookmarks::selected() = 0;
    onGame([] { bookmarks::remove(); });
    EXPECT_TRUE(hasNotice("Press Delete again to confirm"));
    bookmarks::selected() = 1;
    // Clears the first bookmark's request, so the notice checked next can only come from the press
    // on the second.
    ui::clearNotices();
    onGame([] { bookmarks::remove(); });
    EXPECT_TRUE(hasNotice("Press Delete again to confirm")) << "the second asks for itself";
    ASSERT_EQ(bookmarks::saved().size(), 2u);
    onGame([] { bookmarks::remove(); });
    EXPECT_TRUE(hasNotice("Deleted \"" + std::string(second) + "\""));
    ASSERT_EQ(bookmarks::saved().size(), 1u);
    EXPECT_EQ(bookmarks::saved()[0].name, "A");
    TearDown();
  }
}

TEST_F(Pages, ABookmarksFileThatCannotBeWrittenKeepsTheChange) {
  // The same trick as for the fixes file: a directory of that name makes the write fail.
  const std::wstring blocker = util::dataFolder() + L"bookmarks.txt";
  ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
  onGame([] { bookmarks::saveCurrent("Here"); });
  EXPECT_TRUE(hasNotice("Couldn't save bookmarks.txt"));
  // The spot stays in the list for this session although the file wasn't written.
  EXPECT_EQ(bookmarks::saved().size(), 1u);
  RemoveDirectoryW(blocker.c_str());
}
}  // namespace
