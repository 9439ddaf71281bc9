// The places catalogue: locations.txt and the addons' places, the fixes file
// and the similarity fit that moves every unchecked place onto the checked ones.
#include "places/locations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "addons/addons.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"

namespace locations {

namespace {
// Holds the list of places and works out where each one lies on the map. load() reads the built-in
// lines, then the addons', lays the saved fixes over them, and lets calibrate() fit a turn, scale
// and shift from the checked places. mapSpot() applies that fit, and the searches measure from its
// result. Last Location and Recent are indices into the list, which a reload makes stale, so
// load() carries them across by id.
constexpr int kAddonLocations = 3;

std::vector<Loc> g_places;
std::vector<std::string> g_regions, g_categories;
std::map<std::string, std::vector<std::string>> g_districts;
Calibration g_cal;
int32_t g_last = -1;
std::vector<uint32_t> g_recent;
// Fix lines of ids not in the catalogue (an addon's place not loaded yet, a
// place taken out of locations.txt): written back as they were read.
std::vector<std::string> g_otherFixes;
// The texts each place shows in the menu's language, folded, for the search:
// made again when the language or the catalogue changes.
struct Shown {
  std::vector<std::string> texts;
  std::string language;
  // Starts at a value g_generation does not begin with, so the first search builds the texts.
  uint64_t generation = ~0ull;
} g_shown;
uint64_t g_generation = 0;

std::wstring dataFile(const wchar_t* name) { return util::dataFolder() + name; }
// strtof over a field of a line: the field's own copy ends it.
float number(std::string_view field) { return strtof(std::string(field).c_str(), nullptr); }

// Keeps the order of first appearance and adds no value twice.
void addOnce(std::vector<std::string>& list, const std::string& v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}
}  // namespace

bool parseLine(const std::string& raw, Loc* out) {
  const std::string_view line = util::trimView(raw);
  if (line.empty() || line[0] == '#') return false;
  const std::vector<std::string_view> f = util::splitViews(line, '|');
  // Nine fields are required and the description is an optional tenth. A refused line returns
  // before out is written, so the caller's value stays as it was.
  if (f.size() < 9) return false;
  Loc p;
  p.id = util::trimView(f[0]);
  p.x = number(f[1]);
  p.y = number(f[2]);
  p.z = number(f[3]);
  p.region = util::trimView(f[4]);
  p.district = util::trimView(f[5]);
  p.category = util::trimView(f[6]);
  p.flags = util::trimView(f[7]);
  p.name = util::trimView(f[8]);
  if (f.size() >= 10) p.description = util::trimView(f[9]);
  if (p.name.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  // A height that is no number is no height.
  if (!std::isfinite(p.z)) p.z = 0.0f;
  // Region comes first, because an empty district takes it over: with both empty, both become
  // "Other".
  if (p.region.empty()) p.region = "Other";
  if (p.district.empty()) p.district = p.region;
  if (p.category.empty()) p.category = "Businesses & Other";
  // Case folded: the search folds its query the same way.
  p.searchText.reserve(p.name.size() + p.description.size() + p.district.size() + p.category.size() + 3);
  p.searchText.append(p.name).append(1, ' ').append(p.description).append(1, ' ').append(p.district).append(1, ' ')
      .append(p.category);
  p.searchText = util::foldCase(std::move(p.searchText));
  *out = std::move(p);
  return true;
}

void addLines(const std::vector<std::string>& lines, bool fromAddon) {
  // Marks the folded texts of the search as out of date.
  ++g_generation;
  for (const std::string& line : lines) {
    Loc p;
    if (!parseLine(line, &p)) continue;
    p.addon = fromAddon;
    // The lists take their copies before the place is moved from at the end of the loop.
    addOnce(g_regions, p.region);
    addOnce(g_districts[p.region], p.district);
    addOnce(g_categories, p.category);
    g_places.push_back(std::move(p));
  }
}

void applyFixes(const std::vector<std::string>& lines) {
  for (const std::string& raw : lines) {
    const std::vector<std::string> f = util::split(util::trim(raw), '|');
    if (f.size() < 4) continue;
    const std::string id = util::trim(f[0]);
    if (id.empty() || id[0] == '#') continue;
    const float x = number(f[1]), y = number(f[2]), z = number(f[3]);
    // One NaN fix would make every calibrated spot NaN.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    bool known = false;
    // Runs through the whole list without stopping, so places sharing an id get the same fix. Of
    // two fix lines for one id, the later wins.
    for (Loc& p : g_places) {
      if (p.id != id) continue;
      p.checked = true;
      p.fixedX = x, p.fixedY = y, p.fixedZ = z;
      known = true;
    }
    if (!known) g_otherFixes.push_back(util::trim(raw));
  }
}

// Writes the checked places, then the fixes whose ids matched no place, so saving while an addon's
// places are absent keeps their fixes.
std::string fixesText() {
  std::string text = "# Lumicade: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n";
  char numbers[256];  // any three floats fit
  for (const Loc& p : g_places) {
    if (!p.checked) continue;
    snprintf(numbers, sizeof numbers, "|%.2f|%.2f|%.2f\n", p.fixedX, p.fixedY, p.fixedZ);
    text += p.id;
    text += numbers;
  }
  for (const std::string& line : g_otherFixes) text += line + "\n";
  return text;
}

bool saveFixes() { return util::writeFileNow(dataFile(L"locations_fixes.txt"), fixesText()); }

void clear() {
  ++g_generation;
  g_places.clear();
  g_regions.clear();
  g_categories.clear();
  g_districts.clear();
  g_cal = Calibration{};
  g_last = -1;
  g_recent.clear();
  g_otherFixes.clear();
}

void load() {
  // Last Location and Recent name their places by id across the reload (an
  // addon's places come and go with it); a place whose id went is dropped.
  const auto idOf = [](int64_t i) { return i >= 0 && i < (int64_t)g_places.size() ? g_places[i].id : std::string(); };
  // The ids have to be read before clear() empties the list the indices point into.
  const std::string lastId = idOf(g_last);
  std::vector<std::string> recentIds;
  for (uint32_t i : g_recent) recentIds.push_back(idOf(i));
  clear();
  addLines(util::readLines(dataFile(L"locations.txt"), "no places are listed"));
  addLines(addons::dataLines(kAddonLocations), true);
  // Districts and categories are sorted by name; regions keep the order in which the lines first
  // mention them.
  for (auto& [region, list] : g_districts) std::sort(list.begin(), list.end());
  std::sort(g_categories.begin(), g_categories.end());
  // Both lists must be in by now, or an addon's fixes would find no place; the fit in turn needs
  // the fixes.
  applyFixes(util::readLines(dataFile(L"locations_fixes.txt")));
  calibrate();
  std::map<std::string, uint32_t> byId;
  // Going backwards lets the earliest place with an id overwrite later ones.
  for (size_t i = g_places.size(); i-- > 0;) byId[g_places[i].id] = (uint32_t)i;  // the first of an id
  const auto indexOf = [&byId](const std::string& id) -> int64_t {
    // An empty id means there was no place, and must not match a place listed without an id.
    const auto it = id.empty() ? byId.end() : byId.find(id);
    return it == byId.end() ? int64_t(-1) : int64_t(it->second);
  };
  g_last = (int32_t)indexOf(lastId);
  for (const std::string& id : recentIds)
    if (const int64_t i = indexOf(id); i >= 0) g_recent.push_back((uint32_t)i);
  util::log("locations: %zu loaded, %zu regions, %zu categories, %d checked in game", g_places.size(),
            g_regions.size(), g_categories.size(), g_cal.checkedCount);
}

// A least-squares fit from listed to fixed positions. No fix leaves the default calibration, and
// one fix gives a plain shift: listed at 100, 200 and fixed at 110, 195 shifts by 10, -5.
void calibrate() {
  g_cal = Calibration{};
  std::vector<const Loc*> fixed;
  // The fit is of the built-in list's error; an addon's places have none.
  for (const Loc& p : g_places)
    if (p.checked && !p.addon) fixed.push_back(&p);
  const int n = (int)fixed.size();
  g_cal.checkedCount = n;
  if (n == 0) return;
  double mx = 0, my = 0, mfx = 0, mfy = 0;
  for (const Loc* p : fixed) mx += p->x, my += p->y, mfx += p->fixedX, mfy += p->fixedY;
  mx /= n, my /= n, mfx /= n, mfy /= n;
  // Sums of offsets from the two centres: S is the spread of the listed points, C the part of the
  // fixed offsets along them, D the part across them.
  double S = 0, C = 0, D = 0;
  for (const Loc* p : fixed) {
    const double px = p->x - mx, py = p->y - my, qx = p->fixedX - mfx, qy = p->fixedY - mfy;
    S += px * px + py * py;
    C += qx * px + qy * py;
    D += qy * px - qx * py;
  }
  double a = 1, b = 0;
  // Points close together would turn a small error into a large turn or scale. For two fixes the
  // limit means they must lie more than about 707 apart: each is then 353.6 from the centre, and
  // the squares add up to 250000.
  if (n >= 2 && S > 250000.0) {
    // a and b are the scale times the cosine and sine of the turn. If each offset is turned by 90
    // degrees at the same length, C is 0 and D equals S, giving a = 0 and b = 1.
    a = C / S, b = D / S;
    const double scale = std::sqrt(a * a + b * b);
    // A scale this far from 1 means the fixes contradict each other, so the turn and scale are
    // given up and just the shift stays.
    if (scale < 0.8 || scale > 1.25) {
      util::log("locations: fixes disagree on scale (%.2f): using a shift only", scale);
      a = 1, b = 0;
    }
  }
  // Chosen so that the centre of the listed points lands exactly on the centre of the fixed ones,
  // whatever a and b are.
  const double sx = mfx - (a * mx - b * my), sy = mfy - (a * my + b * mx);
  double err = 0;
  for (const Loc* p : fixed) {
    const double tx = a * p->x - b * p->y + sx, ty = b * p->x + a * p->y + sy;
    err += std::hypot(tx - p->fixedX, ty - p->fixedY);
  }
  g_cal.A = (float)a, g_cal.B = (float)b, g_cal.shiftX = (float)sx, g_cal.shiftY = (float)sy;
  // The mean distance left between fitted and fixed spots; with a single fix it is about 0 and
  // says nothing about the fit's quality.
  g_cal.avgError = (float)(err / n);
  util::log("locations: calibrated from %d fixes: scale %.4f, rotation %.3f deg, shift %.1f %.1f, mean error %.1f m", n,
            std::sqrt(a * a + b * b), std::atan2(b, a) * 57.2958, g_cal.shiftX, g_cal.shiftY, g_cal.avgError);
}

game::Vector3 mapSpot(const Loc& p) {
  // A fix wins over the rest, also for an addon's place. Otherwise an addon's coordinates stand as
  // given, and the fit moves x and y of the built-in ones while z stays as listed.
  if (p.checked) return game::makeVector3(p.fixedX, p.fixedY, p.fixedZ);
  if (p.addon) return game::makeVector3(p.x, p.y, p.z);
  const Calibration& c = g_cal;
  return game::makeVector3(c.A * p.x - c.B * p.y + c.shiftX, c.B * p.x + c.A * p.y + c.shiftY, p.z);
}

const std::string& shownSearchText(size_t i) {
  const std::string language = i18n::language();
  // The size check also catches places added or removed through editPlaces(), which does not raise
  // the generation.
  if (g_shown.generation != g_generation || g_shown.language != language || g_shown.texts.size() != g_places.size()) {
    g_shown.texts.clear();
    g_shown.texts.reserve(g_places.size());
    for (const Loc& p : g_places) {
      std::string t = placeName(p);
      t.append(1, ' ')
          .append(i18n::trName("location", p.description, p.description))
          .append(1, ' ')
          .append(groupName(p.district))
          .append(1, ' ')
          .append(groupName(p.category));
      g_shown.texts.push_back(util::foldCase(std::move(t)));
    }
    g_shown.language = language;
    g_shown.generation = g_generation;
  }
  static const std::string kNone;
  // The reference is good until the texts are built again; an index past the end gets an empty
  // text.
  return i < g_shown.texts.size() ? g_shown.texts[i] : kNone;
}

// The query must be folded already. The text from the file is tried first, so its own names are
// found in any menu language, and the translated texts are needed just when that fails.
bool placeMatches(size_t i, const std::string& folded) {
  if (i >= g_places.size()) return false;
  return g_places[i].searchText.find(folded) != std::string::npos ||
         shownSearchText(i).find(folded) != std::string::npos;
}

std::vector<NamedSpot> searchNearest(const std::string& query, const float xy[2], size_t max) {
  const std::string q = util::foldCase(util::trim(query));
  struct Hit {
    float d;
    size_t index;
  };
  std::vector<Hit> hits;
  for (size_t i = 0; i < g_places.size(); ++i) {
    // An empty query lets each place through, which makes this a plain list of the nearest.
    if (!q.empty() && !placeMatches(i, q)) continue;
    const game::Vector3 s = mapSpot(g_places[i]);
    // Distance on the map alone; height does not count.
    hits.push_back({std::hypot(s.x - xy[0], s.y - xy[1]), i});
  }
  const size_t n = std::min(max, hits.size());
  // Just the first n are put in order, as the rest are not returned. Equal distances go by index,
  // so the same search gives the same order each time.
  std::partial_sort(hits.begin(), hits.begin() + n, hits.end(),
                    [](const Hit& a, const Hit& b) { return a.d < b.d || (a.d == b.d && a.index < b.index); });
  std::vector<NamedSpot> out;
  for (size_t k = 0; k < n; ++k) {
    const Loc& p = g_places[hits[k].index];
    out.push_back({placeName(p), mapSpot(p)});
  }
  return out;
}

std::string placeName(const Loc& p) { return i18n::trName("location", p.id, p.name); }
std::string groupName(const std::string& v) { return i18n::trName("category", v, v); }

const std::vector<Loc>& places() { return g_places; }
std::vector<Loc>& editPlaces() { return g_places; }
const std::vector<std::string>& regions() { return g_regions; }
const std::vector<std::string>& categories() { return g_categories; }
const std::map<std::string, std::vector<std::string>>& districtsByRegion() { return g_districts; }
const Calibration& calibration() { return g_cal; }
int32_t& lastPlace() { return g_last; }
std::vector<uint32_t>& recent() { return g_recent; }

}  // namespace locations
