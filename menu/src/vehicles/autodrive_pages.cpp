// The Auto Drive page and its two destination pickers: saved locations and
// the named places with a search.
#include <cmath>

#include "core/format.h"
#include "core/i18n.h"
#include "core/world.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "services/hotkeyrows.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/autodrive.h"

namespace autodrive {

namespace {
// Must stay equal to the constant of the same name in autodrive.cpp: this one is what the Hotkey
// row changes, that one is what tick listens to.
constexpr int kHotkey = 7;  // auto_drive_key
int32_t g_page = -1;
// Empty means no search, in which case the Places page is labelled as showing the nearest ones.
std::string g_placeSearch;

// The vehicle the player uses, else the player.
game::Vector3 here() { return game::entityCoords(game::playerVehicleOrPed()); }
// Straight line on the map, without height or road length: 3,480 m reads "3.5 km".
std::string distanceText(const game::Vector3& to) {
  const game::Vector3 at = here();
  return util::format("%.1f km", std::hypot(at.x - to.x, at.y - to.y) / 1000.0);
}
void addSpotRow(ui::Menu& m, const NamedSpot& spot) {
  // Position and name are copied because the row's callbacks run after the page is built, when the
  // builder's list of spots is gone. Capturing the reference would leave them pointing at freed
  // memory.
  const game::Vector3 at = spot.position;
  const std::string name = spot.name;
  m.addAction(spot.name, "Drive there by itself.", [at, name] { start(kToSpot, at, name); })
      .value([at] { return distanceText(at); });
}

}  // namespace

void buildSavedPage(ui::Menu& m) {
  const std::vector<NamedSpot> spots = bookmarks::list();
  for (const NamedSpot& s : spots) addSpotRow(m, s);
  // An information row keeps the page from being blank when no location is saved.
  if (spots.empty()) m.addInfo("Nothing here yet.", "Save a spot in Teleport > Saved Locations first.", nullptr);
}

void buildPlacesPage(ui::Menu& m) {
  m.addAction("Search...",
              "Type part of a name, street or area, e.g. \"ocean beach\" or \"gas\".", askSearch)
      .value(searchText);
  const game::Vector3 at = here();
  // The order is fixed by where the player is while the page is built. The distances are worked
  // out when a row's value is asked for, so after some driving they can stop matching the order.
  const float xy[2] = {at.x, at.y};
  const std::vector<NamedSpot> places = locations::searchNearest(g_placeSearch, xy, 40);
  for (const NamedSpot& s : places) addSpotRow(m, s);
  if (places.empty()) m.addInfo("No matches", "Nothing in locations.txt matches that.", nullptr);
}

std::string& placeSearch() { return g_placeSearch; }

std::string searchText() { return g_placeSearch.empty() ? i18n::tr("Nearest to You") : g_placeSearch; }

void askSearch() {
  // The text must be stored before the refresh, because buildPlacesPage reads it from
  // g_placeSearch.
  ui::beginTextEntry("Search locations (name, street or area):", g_placeSearch, [](const std::string& text) {
    g_placeSearch = text;
    ui::refresh();
  });
}

// Stopping, landing and backing up also read as Driving. The distance runs to driveTo, the point
// the vehicle is really heading for, and is left out when the player is in no vehicle.
std::string statusText() {
  const Drive& d = drive();
  if (d.state == kOff) return i18n::tr("Off");
  if (d.mode == kCruise) return i18n::tr("Cruising");
  const game::Entity v = game::playerVehicle();
  if (v.zero()) return i18n::tr("Driving");
  const game::Vector3 at = game::entityCoords(v);
  return i18n::tr("Driving") +
         util::format(" (%.1f km)", std::hypot(at.x - d.driveTo.x, at.y - d.driveTo.y) / 1000.0);
}

// Looks at the vehicle the player is in now, not at the running drive, so it is right before a
// drive starts too.
std::string vehicleTypeText() {
  const game::Entity v = game::playerVehicle();
  return v.zero() ? "-" : i18n::tr(kindName(vehicleKind(v)));
}

int32_t registerPage() {
  // Later calls return the same page, so rows are not added twice.
  if (g_page >= 0) return g_page;
  g_page = ui::addPage("Auto Drive", "auto_drive");
  ui::page(g_page).sinceVersion = "0.11.0";
  const int32_t saved = ui::addPage("Drive to Saved Location", "auto_drive_saved");
  const int32_t places = ui::addPage("Drive to a Place", "auto_drive_places");
  ui::page(saved).builder = buildSavedPage;
  ui::page(places).builder = buildPlacesPage;
  std::vector<std::string> styles;
  // Names are copied in table order, so the row's index can be used directly as the style index.
  for (const Style& s : kStyles) styles.push_back(s.name);
  // Taken after the last addPage call in this function, so no page is added while the reference is
  // in use.
  ui::Menu& m = ui::page(g_page);
  m.addAction("Drive to Waypoint",
              "Your vehicle drives itself to the map waypoint and stops there. Set a waypoint, sit in the driver's "
              "seat, then press. Steer or brake to take over.",
              driveToWaypoint)
      .value(statusText);
  m.addLink("Drive to Saved Location", saved, "Your saved locations (bookmarks): pick one and it drives there.",
            nullptr);
  m.addLink("Drive to a Place", places, "The 1,400+ named places: nearest first, or search by name, street or area.",
            nullptr);
  m.addAction("Cruise Around",
              "No destination: the car wanders the city on the roads until you take the wheel. Good for filming. "
              "Cars only.",
              cruise);
  m.addAction("Stop Auto Drive", "Gives the wheel back to you.", stop);
  // The row changes the live speed through the pointer, then applySettings saves it and gives a
  // running drive its task again. The limits match the clamp in loadSettings; widening only one
  // side would cut the value back at the next start.
  m.addInt("Auto Drive Speed", &speed(), 30, 200, 10, "%d km/h",
           "The speed Auto Drive keeps (it slows for corners and the end). Changes at once and is remembered.",
           applySettings);
  // Bound to the field inside the shared drive state, so that object must stay at the same address
  // as long as the page exists.
  m.addList("Driving Style", &drive().style, styles,
            "Calm obeys traffic rules, Fast weaves and runs red lights, Aggressive goes flat out, Off-Road cuts "
            "across fields. Changes at once.",
            applySettings);
  m.addInfo("Vehicle Type",
            "What Auto Drive treats your vehicle as: Car, Boat, Helicopter (lands at the end) or Plane (hands you "
            "control at the end).",
            vehicleTypeText);
  m.addAction("Hotkey",
              "Starts or stops Auto Drive. Press this, then a key, or hold one pad button and press another. Esc: no "
              "key. Right clears it.",
              [] { settings::startHotkeyCapture(kHotkey); })
      .value([] { return settings::hotkeyText(kHotkey); })
      .onRight([] { settings::clearHotkey(kHotkey); }, "Clear Hotkey")
      .noRemember();
  return g_page;
}

void resetPagesForTests() {
  g_page = -1;
  g_placeSearch.clear();
}

}  // namespace autodrive
