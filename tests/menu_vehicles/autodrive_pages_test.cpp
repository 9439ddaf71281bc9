// The Auto Drive page and its pickers: the row values, saved locations and
// the named places nearest first, a search without matches, and distances
// that follow the car.
#include <cstdio>

#include "core/world.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "testgame/world.h"
#include "testgame/world_driving.h"
#include "testgame/world_vehicles.h"
#include "ui/menu.h"
#include "vehicles/autodrive.h"
#include "vehicles/vehicle_page.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;

// The drive, the saved locations and the places are global state, so both ends of a test empty
// them. Otherwise a leftover entry would show up as an extra row in the next test.
struct AutoDrivePages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    worlddriving::reset();
    autodrive::resetForTests();
    autodrive::resetPagesForTests();
    bookmarks::saved().clear();
    locations::clear();
    page = autodrive::registerPage();
  }
  void TearDown() override {
    autodrive::resetForTests();
    bookmarks::saved().clear();
    locations::clear();
    Fixture::TearDown();
  }
  // Gives -1 when no page has the id. The callers pass the result straight on as a page index, so
  // a renamed id breaks them here first.
  int32_t sub(const char* id) {
    for (int32_t i = 0; i < ui::pageCount(); ++i)
      if (ui::page(i).id == id) return i;
    return -1;
  }
  // Builders and values ask the game: on its thread.
  std::vector<std::string> labels(int32_t p) {
    // Building again replaces the rows, so a test calls this after changing the search or the
    // lists.
    onGame([p] { ui::buildPage(p); });
    std::vector<std::string> out;
    for (const ui::Row& r : ui::page(p).rows) out.push_back(r.label);
    return out;
  }
  // Reads the row as last built, without building the page. The row number isn't checked, so
  // labels() has to come first.
  std::string value(int32_t p, size_t row) {
    std::string text;
    onGame([&] { text = ui::Row::valueText(ui::page(p).rows[row]); });
    return text;
  }
  int32_t page = -1;
};

TEST_F(AutoDrivePages, TheMainPageAndItsValues) {
  EXPECT_EQ(ui::page(page).id, "auto_drive");
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Drive to Waypoint", "Drive to Saved Location",
                                                     "Drive to a Place", "Cruise Around", "Stop Auto Drive",
                                                     "Auto Drive Speed", "Driving Style", "Vehicle Type", "Hotkey"}));
  EXPECT_EQ(value(page, 0), "Off");
  EXPECT_EQ(value(page, 5), "90 km/h");
  EXPECT_EQ(value(page, 6), "Calm (obeys traffic)");
  EXPECT_EQ(value(page, 7), "-");
  // One option for each style from 0 to 3.
  EXPECT_EQ(ui::page(page).rows[6].options.size(), 4u);
  const game::Entity v = car();
  const Pos p = where(v);
  place(v, p.x, p.y, worldvehicles::restZ(kCar, p.x, p.y));
  EXPECT_EQ(value(page, 7), "Car");
  set("no-road-nodes", "1");
  // 2,500 m along x from the car, which the first row shows as 2.5 km.
  onGame([&] { autodrive::start(1, game::makeVector3(p.x + 2500, p.y, 0), "Far"); });
  ASSERT_TRUE(autodrive::isActive());
  EXPECT_EQ(value(page, 0), "Driving (2.5 km)");
  // The Vehicle page's link says so too.
  EXPECT_EQ(vehicles::autoDriveLinkText(), "Driving");
  // With the player out of the car the drive is still on, but the row drops its distance.
  world::change("driver", 0);
  world::change("vehicle", 0);
  EXPECT_EQ(value(page, 0), "Driving");
  EXPECT_EQ(value(page, 7), "-");
  // Only the mode is changed here, no cruise is started: the row's text follows the mode of the
  // active drive.
  autodrive::drive().mode = autodrive::kCruise;
  EXPECT_EQ(value(page, 0), "Cruising");
  onGame(autodrive::reset);
  EXPECT_EQ(value(page, 0), "Off");
  EXPECT_EQ(vehicles::autoDriveLinkText(), "");
}

TEST_F(AutoDrivePages, SavedLocationsInTheirOrderOrNothingHereYet) {
  const int32_t saved = sub("auto_drive_saved");
  EXPECT_EQ(labels(saved), (std::vector<std::string>{"Nothing here yet."}));
  EXPECT_EQ(value(saved, 0), "");
  const Pos p = where(me());
  // The farther one goes in first and the names run backwards, so sorting by distance or by name
  // would fail the check below.
  bookmarks::saved().push_back({"Zeta", game::makeVector3(p.x + 1500, p.y, 0), 0});
  bookmarks::saved().push_back({"Alpha", game::makeVector3(p.x, p.y + 300, 0), 0});
  EXPECT_EQ(labels(saved), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(value(saved, 0), "1.5 km");
  EXPECT_EQ(value(saved, 1), "0.3 km");
}

TEST_F(AutoDrivePages, PlacesNearestFirstFollowingTheCarAndASearchWithoutMatches) {
  const game::Entity v = car();
  const Pos p = where(v);
  std::vector<std::string> lines;
  // Added farthest first, 4,500 m down to 100 m, so the order of adding can't pass for nearest
  // first.
  for (int i = 45; i >= 1; --i) {
    char line[160];
    snprintf(line, sizeof line, "spot_%02d|%g|%g|0|Vice City|Downtown|Landmarks||Spot %02d|", i, p.x + 100.0f * i,
             p.y, i);
    lines.push_back(line);
  }
  // At 9 km it lies behind all 45 spots and outside the unfiltered list, yet the search below has
  // to find it.
  lines.push_back("far_gas|" + std::to_string(p.x) + "|" + std::to_string(p.y + 9000) +
                  "|0|Vice City|Downtown|Gas Stations||Far Gas|");
  locations::addLines(lines);
  const int32_t places = sub("auto_drive_places");
  std::vector<std::string> got = labels(places);
  // The search row and the 40 nearest of 46 places; Spot 41 to 45 and Far Gas are left out.
  ASSERT_EQ(got.size(), 41u);
  EXPECT_EQ(got[0], "Search...");
  EXPECT_EQ(value(places, 0), "Nearest to You");
  EXPECT_EQ(got[1], "Spot 01");
  EXPECT_EQ(got[40], "Spot 40");
  EXPECT_EQ(value(places, 1), "0.1 km");
  // The values follow the car; the order stays.
  place(v, p.x + 1000, p.y, p.z);
  // The car is now at 1,000 m: Spot 01 at 100 m is 900 m behind it, and Spot 10 is right beside
  // it. The page isn't built again, so the rows keep their places.
  EXPECT_EQ(value(places, 1), "0.9 km");
  EXPECT_EQ(value(places, 10), "0.0 km");
  EXPECT_EQ(ui::page(places).rows[1].label, "Spot 01");
  // A search.
  autodrive::placeSearch() = "gas";
  EXPECT_EQ(labels(places), (std::vector<std::string>{"Search...", "Far Gas"}));
  EXPECT_EQ(value(places, 0), "gas");
  autodrive::placeSearch() = "no such place";
  EXPECT_EQ(labels(places), (std::vector<std::string>{"Search...", "No matches"}));
  // A place row starts a drive there under its name.
  autodrive::placeSearch().clear();
  place(v, p.x, p.y, worldvehicles::restZ(kCar, p.x, p.y));
  // Called only to rebuild: the rows still hold the search without matches, and row 3 must exist
  // before it is activated.
  labels(places);
  set("no-road-nodes", "1");
  onGame([&] { ui::Row::activate(ui::page(places).rows[3]); });
  EXPECT_TRUE(autodrive::isActive());
  EXPECT_EQ(autodrive::destinationName(), "Spot 03");
  // The place's x went through text with six significant digits, hence the tolerance.
  EXPECT_NEAR(autodrive::drive().target.x, p.x + 300, 0.01f);
}

}  // namespace
