// The Locations pages: search, nearest, recent, by region and district, by
// category and the interiors; place rows that teleport; Fix Last Location.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "places/locations.h"
#include "places/teleport.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace locations {

namespace {
// The help text of the "Nearest to You" link in buildMain states this number, so the two have to
// change together.
constexpr size_t kNearestCount = 40;
// Metres over the map, height ignored. fixLast refuses a fix from farther away, so pressing it in
// the wrong part of the map can't spoil the calibration that is fitted from the fixes.
constexpr float kFixReach = 1500.0f;

// Page ids, -1 until registerPages has run. g_list is one page shared by all six list modes, so
// whoever opens it has to set g_mode first, and for a district or category the matching selection
// as well.
int32_t g_main = -1, g_byRegion = -1, g_region = -1, g_byCategory = -1, g_list = -1;
int32_t g_mode = kDistrict;
std::string g_selRegion, g_selDistrict, g_selCategory, g_search;
int g_interiors = 0;
// Time of the last interior count on the teleport clock. A negative value means not counted yet
// and forces a count on the next call.
double g_interiorsAt = -1.0;

std::string countText(int n) {
  char text[24];
  snprintf(text, sizeof text, "%d", n);
  return text;
}

// Metres without decimals below 1000, kilometres with one decimal from there on: 850 gives "850
// m", 1234 gives "1.2 km".
std::string distanceText(float d) {
  char text[48];
  if (d < 1000.0f)
    snprintf(text, sizeof text, "%.0f m", d);
  else
    snprintf(text, sizeof text, "%.1f km", d / 1000.0f);
  return text;
}

// Height is left out because a catalogue place may have none (z at most 1 means unknown), which
// would distort a distance in three dimensions.
float flatDistance(const game::Vector3& a, const game::Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Indices sorted by the name shown, in alphabet order.
void sortByName(std::vector<int>& list) {
  const std::vector<Loc>& all = places();
  // The keys are indexed by place number, so the vector spans the whole catalogue although just
  // the listed places get a key. Working them out once here spares translating names again in each
  // comparison, and the stable sort keeps equal names in their incoming order.
  std::vector<std::string> keys(all.size());
  for (int i : list) keys[(size_t)i] = util::sortKey(placeName(all[(size_t)i]));
  std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return keys[(size_t)a] < keys[(size_t)b]; });
}

// The query must already have gone through util::foldCase, as placeMatches expects it folded. The
// result holds catalogue indices, which a reload can make stale, so it is meant for immediate use.
std::vector<int> matching(const std::string& folded) {
  std::vector<int> out;
  const std::vector<Loc>& all = places();
  for (size_t i = 0; i < all.size(); ++i)
    if (placeMatches(i, folded)) out.push_back((int)i);
  sortByName(out);
  return out;
}

std::string districtOf(int i) { return groupName(places()[(size_t)i].district); }

// Districts and categories in the alphabet order of the names shown.
std::vector<std::string> byShownName(std::vector<std::string> values) {
  // The shown name serves as sort key alone. What comes back are the raw values, because the pages
  // compare them with Loc::district and Loc::category. The parameter is a copy, so moving out of
  // it leaves the catalogue's own lists intact.
  std::vector<std::pair<std::string, std::string>> keyed;
  for (std::string& v : values) keyed.emplace_back(util::sortKey(groupName(v)), std::move(v));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& k : keyed) out.push_back(std::move(k.second));
  return out;
}

// The district goes on the right of the row where a list mixes districts; a list of one district
// passes false, since its title already says it.
void addRows(ui::Menu& m, const std::vector<int>& list, bool withDistrict) {
  for (int i : list) addPlaceRow(m, i, withDistrict ? districtOf(i) : std::string());
}

// Counts again at most once a second and otherwise returns the stored number, so a row that asks
// for its value often doesn't walk the whole catalogue each time. After a reload the number can
// lag by up to a second.
int interiorCount() {
  const double now = teleport::clockNow();
  if (g_interiorsAt < 0 || now - g_interiorsAt >= 1.0) {
    g_interiors = 0;
    for (const Loc& p : places()) g_interiors += isInterior(p);
    g_interiorsAt = now;
  }
  return g_interiors;
}

void searchEntered(const std::string& text) {
  // The query and mode are stored before the refresh, because buildList reads both when it fills
  // the page again.
  g_search = util::trim(text);
  g_mode = kSearch;
  ui::refresh();
}

// Fills the shared list page from scratch according to g_mode. It works from the globals alone, so
// the same function serves a first opening, a refresh after typing and a rebuild after a reload.
void buildList(ui::Menu& m) {
  m.rows.clear();
  const std::vector<Loc>& all = places();
  std::vector<int> list;
  switch (g_mode) {
    case kDistrict:
      m.title = groupName(g_selDistrict);
      // Region and district are both compared, so a district name that occurs in two regions
      // doesn't mix their places.
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].region == g_selRegion && all[i].district == g_selDistrict) list.push_back((int)i);
      sortByName(list);
      addRows(m, list, false);
      break;
    case kCategory:
      m.title = groupName(g_selCategory);
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].category == g_selCategory) list.push_back((int)i);
      sortByName(list);
      addRows(m, list, true);
      break;
    case kInteriors:
      m.title = i18n::tr("Interiors");
      for (size_t i = 0; i < all.size(); ++i)
        if (isInterior(all[i])) list.push_back((int)i);
      sortByName(list);
      addRows(m, list, true);
      break;
    case kSearch: {
      m.title = i18n::tr("Search Locations");
      // The search row is added before the query is looked at, so it stays on top whether there
      // are matches, none, or nothing typed yet.
      m.addAction("Search...", "Type part of a name, street or area, e.g. \"ocean beach\" or \"gas\".",
                  [] { ui::beginTextEntry("Search locations (name, street or area):", g_search, searchEntered); })
          .value([] { return g_search.empty() ? i18n::tr("(type)") : "\"" + g_search + "\""; });
      const std::string lowered = util::foldCase(g_search);
      // A blank query ends here with the search row alone, without a "No matches" line.
      if (lowered.empty()) break;
      list = matching(lowered);
      if (list.empty())
        m.addInfo("No matches", "Nothing in locations.txt matches that.", nullptr);
      else
        addRows(m, list, true);
      break;
    }
    case kNearest: {
      m.title = i18n::tr("Nearest to You");
      const game::Vector3 me = game::entityCoords(game::playerVehicleOrPed());
      std::vector<std::pair<float, int>> near;
      // The pair puts the distance first, so the default comparison sorts by distance and settles
      // ties by the lower index.
      for (size_t i = 0; i < all.size(); ++i) near.push_back({flatDistance(me, mapSpot(all[i])), (int)i});
      // The partial sort must not reach past the end: with 25 places in the catalogue n is 25, not
      // 40. Ordering just the first n is cheaper than sorting everything.
      const size_t n = std::min(kNearestCount, near.size());
      std::partial_sort(near.begin(), near.begin() + n, near.end());
      // In the order of when the page was built, each at its distance now.
      for (size_t k = 0; k < n; ++k) {
        const int index = near[k].second;
        addPlaceRow(m, index, std::string());
        // addPlaceRow got an empty value, so this live one is the row's own. It looks the place up
        // again by index on each call and checks the range, because a reload may have shrunk the
        // catalogue since the page was built.
        m.value([index] {
          if (index < 0 || (size_t)index >= places().size()) return std::string();
          const game::Vector3 now = game::entityCoords(game::playerVehicleOrPed());
          return distanceText(flatDistance(now, mapSpot(places()[(size_t)index])));
        });
      }
      break;
    }
    case kRecent:
      m.title = i18n::tr("Recent");
      if (recent().empty()) m.addInfo("Nothing yet", "Places you teleport to this session show up here.", nullptr);
      // Indices past the end of the catalogue are skipped, which can happen when a reload brought
      // fewer places.
      for (uint32_t i : recent())
        if (i < all.size()) addPlaceRow(m, (int)i, districtOf((int)i));
      break;
  }
}

void buildByRegion(ui::Menu& m) {
  m.rows.clear();
  for (const std::string& region : regions()) {
    int n = 0;
    for (const Loc& p : places()) n += p.region == region;
    // The lambdas capture the region and the count by value: they run after this function has
    // returned, and a reload may have replaced the list the reference points into.
    m.addLink(groupName(region), g_region, util::format("%d places, by district or town.", n),
              [region] { g_selRegion = region; })
        .value([n] { return countText(n); });
  }
}

void buildRegion(ui::Menu& m) {
  m.rows.clear();
  m.title = groupName(g_selRegion);
  const auto it = districtsByRegion().find(g_selRegion);
  // The selected region may be gone from the catalogue after a reload; the page then keeps its
  // title and has no rows.
  if (it == districtsByRegion().end()) return;
  for (const std::string& district : byShownName(it->second)) {
    int n = 0;
    for (const Loc& p : places()) n += p.region == g_selRegion && p.district == district;
    m.addLink(groupName(district), g_list,
              util::format("%d places in %s.", n, groupName(district).c_str()), [district] {
                // The mode is set along with the district, since g_list may still be in the mode
                // of its last use, such as search.
                g_selDistrict = district;
                g_mode = kDistrict;
              })
        .value([n] { return countText(n); });
  }
}

void buildByCategory(ui::Menu& m) {
  m.rows.clear();
  for (const std::string& category : byShownName(categories())) {
    int n = 0;
    for (const Loc& p : places()) n += p.category == category;
    m.addLink(groupName(category), g_list, util::format("%d places, A to Z.", n), [category] {
      g_selCategory = category;
      g_mode = kCategory;
    }).value([n] { return countText(n); });
  }
}

void setMode(int32_t mode) { g_mode = mode; }

void buildMain(ui::Menu& m) {
  m.rows.clear();
  m.addLink("Search All Locations", g_list, "Find any of them by name, street or area.", [] { setMode(kSearch); });
  m.addLink("Nearest to You", g_list, "The 40 closest places, with distances.", [] { setMode(kNearest); });
  m.addLink("Recent", g_list, "Where you've teleported this session.", [] { setMode(kRecent); });
  m.addLink("By Region", g_byRegion, "Vice City and Vice Beach by district, the towns, the counties, the keys.",
            nullptr);
  m.addLink("By Category", g_byCategory, "Hotels, food, shops, gas stations, transport, landmarks and more.",
            nullptr);
  m.addLink("Interiors", g_list,
            "Buildings with an interior. You land at the building (often the roof) until its spot is fixed.",
            [] { setMode(kInteriors); })
      .value([] { return countText(interiorCount()); });
  m.addAction("Fix Last Location",
              "Landed in the wrong place? Go to the right spot and press this: it becomes that place's exact spot and "
              "improves every other place too.",
              fixLast)
      .value([] {
        // Shows which place the fix would apply to, and stays empty while there is no valid last
        // place.
        const int32_t i = lastPlace();
        return i >= 0 && i < (int32_t)places().size() ? placeName(places()[(size_t)i]) : std::string();
      });
  m.addAction("Clear Fix for Last Location", "Back to its map position.", clearFix);
  m.addInfo("Accuracy",
            i18n::tr("How many places were checked in game and the average error on the rest.") +
                i18n::tr(" The map positions come from community map data published under CC BY 4.0; its source "
                         "and credit stand at the top of locations.txt."),
            [] {
              // Read at display time, so it follows each new calibration. With 12 checked places
              // and an average error of 34.6 it reads "12 checked, ~35 m"; without a checked place
              // there is no error to give.
              const Calibration& c = calibration();
              if (c.checkedCount <= 0) return i18n::tr("map positions");
              char text[64];
              snprintf(text, sizeof text, "%d checked, ~%.0f m", c.checkedCount, c.avgError);
              return std::string(text);
            });
  m.addAction("Reload Locations", "Re-read locations.txt and locations_fixes.txt.", [] {
    load();
    util::notify("%zu locations loaded", places().size());
  });
  m.addInfo("Total", "Every place in locations.txt.", [] { return countText((int)places().size()); });
}

// Turns a stored favorite back into a row. The key is the place's id, the same one addPlaceRow
// attaches under "place"; false tells the caller that the catalogue has no such place.
bool favoriteRow(ui::Menu& page, const std::string& key) {
  const std::vector<Loc>& all = places();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].id != key) continue;
    addPlaceRow(page, (int)i, districtOf((int)i));
    return true;
  }
  return false;
}

// Place rows for a query typed outside these pages. It leaves g_search and g_mode alone, so the
// Locations search keeps its own text; a blank query adds nothing.
void searchRows(ui::Menu& page, const std::string& query) {
  const std::string q = util::foldCase(util::trim(query));
  if (q.empty()) return;
  addRows(page, matching(q), true);
}

void openSearch(const std::string& query) {
  // Both are set before the page opens, since buildList reads them to decide what to show.
  g_search = util::trim(query);
  g_mode = kSearch;
  ui::openPage(g_list);
}
}  // namespace

bool isInterior(const Loc& p) { return p.flags.find("enterable") != std::string::npos; }

std::string placeHelp(const Loc& p) {
  // A place without a description shows its region instead. The parts then follow in a fixed
  // order: category, how exact the spot is, and notes from the flags.
  std::string help = p.description.empty() ? groupName(p.region) : i18n::trName("location", p.description, p.description);
  help += "  |  " + groupName(p.category);
  const int n = calibration().checkedCount;
  // The place's own fix comes before the general state: a checked place reads as exact however
  // many others are checked, and the count matters for unchecked ones alone.
  if (p.checked)
    help += i18n::tr("  |  Exact spot (checked in game).");
  else if (n > 0)
    help += util::format("  |  Map position, calibrated from %d checked place%s.", n, i18n::pluralS(n));
  else
    help += i18n::tr("  |  Approximate spot (Fix Last Location corrects it).");
  const auto has = [&](const char* word) { return p.flags.find(word) != std::string::npos; };
  if (has("enterable")) help += i18n::tr(" Has an interior (you may land on the roof).");
  if (has("unconfirmed") || has("may-not-exist")) help += i18n::tr(" Not confirmed by the mappers.");
  if (has("closed")) help += i18n::tr(" Closed in game.");
  if (has("demolished")) help += i18n::tr(" Demolished in game.");
  return help;
}

void addPlaceRow(ui::Menu& page, int index, const std::string& value) {
  const Loc& p = places()[(size_t)index];
  // The row's action captures the index, not the reference, which a reload could leave dangling.
  // The row key is the untranslated name, so it stays the same when the menu language changes.
  page.addAction(placeName(p), placeHelp(p), [index] { teleportTo(index); }).rowKey(p.name).thing("place", p.id);
  if (!value.empty()) page.value([value] { return value; });
}

// True means the teleport was accepted as a job, not that the player has arrived. What depends on
// arriving belongs in r.landed.
bool teleportTo(int index) {
  if (index < 0 || index >= (int)places().size()) return false;
  const Loc& p = places()[(size_t)index];
  teleport::Request r;
  r.position = mapSpot(p);
  // Mode 1 goes to the exact spot, mode 0 searches for the ground. An unchecked place with z 12.5
  // is taken as exact; one with z 0 has no known height and needs the search.
  r.mode = p.checked || p.z > 1.0f ? 1 : 0;
  r.label = placeName(p);
  r.pushUndo = true;
  // Recent and Last Location once the player is there: a reload of the
  // catalogue meanwhile moves the place to another index.
  r.landed = [index, id = p.id] {
    int at = index;
    // The id decides, not the index. If the place moved, it is looked up by id; if it is gone,
    // nothing is recorded.
    if (at >= (int)places().size() || places()[(size_t)at].id != id) {
      at = -1;
      for (size_t i = 0; i < places().size() && at < 0; ++i)
        if (places()[i].id == id) at = (int)i;
      if (at < 0) return;
    }
    lastPlace() = at;
    std::vector<uint32_t>& list = recent();
    // Removing the place before inserting it keeps the list free of duplicates, newest first:
    // landing at 9 turns {4, 9, 2} into {9, 4, 2}.
    list.erase(std::remove(list.begin(), list.end(), (uint32_t)at), list.end());
    list.insert(list.begin(), (uint32_t)at);
    if (list.size() > kMaxRecent) list.resize(kMaxRecent);
  };
  return teleport::start(r);
}

void fixLast() {
  const int32_t i = lastPlace();
  if (i < 0 || i >= (int32_t)places().size()) {
    util::notify("Teleport to a location first");
    return;
  }
  Loc& p = editPlaces()[(size_t)i];
  const game::Vector3 me = game::entityCoords(game::playerVehicleOrPed());
  // Measured before the place is marked as checked, because the closing message tells how far off
  // the position used until now was.
  const float d = flatDistance(me, mapSpot(p));
  const std::string name = placeName(p);
  if (d > kFixReach) {
    util::notify("You're %.1f km from %s: go there first", d / 1000.0f, name.c_str());
    return;
  }
  p.checked = true;
  p.fixedX = me.x, p.fixedY = me.y, p.fixedZ = me.z;
  // Saving comes before the new fit, but the fit runs even if the write failed: the fix then still
  // counts in memory, and the message tells that it isn't on disk.
  const bool written = saveFixes();
  calibrate();
  if (!written) {
    util::notifyUnsaved("Couldn't save locations_fixes.txt");
    return;
  }
  // Read after calibrate, so that the count includes the place just fixed.
  const int n = calibration().checkedCount;
  util::notify("%s fixed (%.0f m from the map position). %d checked place%s now calibrate the rest.", name.c_str(), d,
               n, i18n::pluralS(n));
}

void clearFix() {
  const int32_t i = lastPlace();
  // The range test has to stand before the look at checked, or an unset last place would index
  // outside the vector.
  if (i < 0 || i >= (int32_t)places().size() || !places()[(size_t)i].checked) {
    util::notify("The last location has no fix");
    return;
  }
  // Dropping the flag is enough to turn the fix off; the fixed coordinates stay in the struct
  // unused. As in fixLast, calibration follows even when the file couldn't be written.
  editPlaces()[(size_t)i].checked = false;
  const bool written = saveFixes();
  calibrate();
  if (written)
    util::notify("Fix cleared");
  else
    util::notifyUnsaved("Couldn't save locations_fixes.txt");
}

// The page ids must exist before a builder runs, since the builders link to one another through
// them. The titles given to g_region and g_list are placeholders that their builders replace.
int32_t registerPages() {
  g_main = ui::addPage("Locations", "locations");
  g_byRegion = ui::addPage("By Region", "locations_region");
  g_region = ui::addPage("Region", "locations_region");
  g_byCategory = ui::addPage("By Category", "locations_category");
  g_list = ui::addPage("Locations", "locations");
  favorites::registerKind("place", "Places", "Your favorite places from Locations: Enter teleports you there.",
                          favoriteRow);
  search::registerSource("Locations", searchRows, openSearch, true);
  ui::page(g_main).builder = buildMain;
  ui::page(g_byRegion).builder = buildByRegion;
  ui::page(g_region).builder = buildRegion;
  ui::page(g_byCategory).builder = buildByCategory;
  ui::page(g_list).builder = buildList;
  return g_main;
}

int32_t pageId() { return g_main; }
int32_t listPage() { return g_list; }
// These accessors hand out references to the page state itself, so a caller can set a mode and
// selection and have the next build of the list page use them.
int32_t& listMode() { return g_mode; }
std::string& selectedRegion() { return g_selRegion; }
std::string& selectedDistrict() { return g_selDistrict; }
std::string& selectedCategory() { return g_selCategory; }
std::string& searchText() { return g_search; }

void resetForTests() {
  clear();
  g_main = g_byRegion = g_region = g_byCategory = g_list = -1;
  g_mode = kDistrict;
  g_selRegion.clear(), g_selDistrict.clear(), g_selCategory.clear(), g_search.clear();
  g_interiors = 0;
  // Negative again, so the next interiorCount counts afresh even if the clock in use starts from
  // zero.
  g_interiorsAt = -1.0;
}

}  // namespace locations
