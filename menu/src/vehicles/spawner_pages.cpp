// The Vehicle Spawner's pages: the Spawner, a category, Search Vehicles and
// a model's Versions, the model rows they share, vehicle favourites and the
// Search All source.
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "services/favorites.h"
#include "services/search.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/options.h"
#include "vehicles/presets.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicles.h"

namespace vehicles {

namespace {
// Page ids, all -1 until registerSpawnerPages fills them in. The builders and row callbacks below
// read them, so registration has to come before any page is built or opened.
struct Pages {
  int32_t spawner = -1, category = -1, search = -1, versions = -1;
} g_pages;
// An index into models::categories(models::kVehicles), set by a category link before its page
// opens. buildCategoryPage checks its range on each build.
int32_t g_category = 0;
// 0 means no model has been picked; buildVersionsPage then shows only its hint row.
uint64_t g_versionsModel = 0;
const char* const kPlacements[] = {"Beside You", "On the Road"};

// A negative state is a rejected model, 0 one not checked yet, and a positive state an accepted
// one. Unchecked models are listed like accepted ones, so a list is not empty while the background
// check is still running.
bool listed(const models::Model& m) { return m.state >= 0 || spawner().showRejected; }

// Uses the same listed() test as addModelRows, so a category holding nothing but rejected models
// counts 0 and gets no link while they are hidden. Indices outside the list are skipped.
int listedCount(const std::vector<int32_t>& indices) {
  const std::vector<models::Model>& all = models::list(models::kVehicles);
  int n = 0;
  for (int32_t i : indices)
    if (i >= 0 && (size_t)i < all.size() && listed(all[(size_t)i])) ++n;
  return n;
}

// Searches fold case over the whole text: titles are shown translated.
std::string lowered(std::string text) { return util::foldCase(std::move(text)); }

// The title is asked for only when the name and its display form miss.
bool matches(const models::Model& m, const std::string& query, std::string& title) {
  // An empty query matches everything and leaves title empty, so the caller must fetch the title
  // itself in that case.
  if (query.empty()) return true;
  // The query must already be folded by lowered(): only the model's side is folded here, and a
  // query with capitals would miss.
  if (lowered(m.name).find(query) != std::string::npos ||
      lowered(models::prettyName(m.name)).find(query) != std::string::npos)
    return true;
  // Handed back through the out parameter, so a caller that gets this far can reuse the title
  // instead of asking twice.
  title = models::vehicleTitle(m);
  return lowered(title).find(query) != std::string::npos;
}

// Indices in list order, for the searches that cover the whole catalogue rather than one category.
std::vector<int32_t> everyIndex() {
  std::vector<int32_t> all;
  for (size_t i = 0; i < models::list(models::kVehicles).size(); ++i) all.push_back((int32_t)i);
  return all;
}

// The model is stored before the page opens, because buildVersionsPage reads it from the global
// and takes no argument.
void openVersions(uint64_t key) {
  g_versionsModel = key;
  ui::openPage(g_pages.versions);
}
}  // namespace

// The key is padded to 16 hex digits: key 0x1A2B with no version text gives "0000000000001A2B|".
// addFavoriteRow splits this text at the first bar, so the two must change together, and a new
// format would no longer match favourites stored in the old one.
std::string rowIdentity(const models::Model& m) {
  return util::format("%016llX|", (unsigned long long)m.key) + models::versionText(m);
}

std::string modelRowLabel(const models::Model& m) { return modelRowLabel(m, models::vehicleTitle(m)); }

// Without version text the label is the plain title. A version that parses to no name is marked as
// captured after the title. A named one stands alone under the Captured category, and elsewhere
// goes through versionName with its model.
std::string modelRowLabel(const models::Model& m, const std::string& title) {
  const std::string& text = models::versionText(m);
  if (text.empty()) return title;
  const presets::Version v = presets::parseVersion(text);
  if (v.name.empty()) return util::format(i18n::tr("%s (captured version)").c_str(), title.c_str());
  if (m.category == "Captured") return v.name;
  return versionName(m, v, v.name);
}

void addModelRows(ui::Menu& m, const std::vector<int32_t>& indices, const std::string& query) {
  const std::vector<models::Model>& all = models::list(models::kVehicles);
  // Folded once here for all rows, as matches() expects; callers can pass the text as it was
  // typed.
  const std::string q = lowered(query);
  // A search can list the whole catalogue: the texts shared by many rows are
  // translated once, and the help is joined without the formatter (the form
  // of modelInfoText).
  const std::string right = "  " + i18n::tr("Right: every version of it.");
  const std::string states[3] = {i18n::tr("REJECTED by this game build"), i18n::tr("not checked yet"),
                                 i18n::tr("accepted by the game")};
  // The last category translated. Consecutive rows of one category reuse the shown name; it is
  // looked up again only when the category changes.
  std::string category, categoryShown;
  // Identities already given a row. The same key with another version text is a different row,
  // while an exact repeat is dropped and the first one wins.
  std::unordered_set<std::string> seen;
  seen.reserve(indices.size());
  m.rows.reserve(m.rows.size() + indices.size());
  std::string title;
  char hex[24];
  for (int32_t i : indices) {
    if (i < 0 || (size_t)i >= all.size()) continue;
    const models::Model& r = all[(size_t)i];
    // The string is reused between rows, so it must be emptied: a title left from the previous
    // model would pass for this one's below.
    title.clear();
    if (!listed(r) || !matches(r, q, title)) continue;
    // Built only after the filters pass, so hidden and unmatched models cost no formatting.
    std::string id = rowIdentity(r);
    if (!seen.insert(id).second) continue;
    // matches() fills the title only when the name and its display form missed, so most other
    // paths arrive here with it empty.
    if (title.empty()) title = models::vehicleTitle(r);
    const std::string label = modelRowLabel(r, title), version = models::versionText(r);
    if (r.category != category) {
      category = r.category;
      categoryShown = i18n::trName("category", category, category);
    }
    snprintf(hex, sizeof hex, "%016llX", (unsigned long long)r.key);
    std::string help;
    help.reserve(categoryShown.size() + r.name.size() + right.size() + 80);
    help.append(categoryShown).append("  |  model \"").append(r.name).append("\", key 0x").append(hex).append(", ");
    // Picks the text by the sign of the state: 1 takes states[2] (accepted), 0 takes states[1]
    // (not checked), -1 takes states[0] (rejected).
    help.append(states[r.state > 0 ? 2 : r.state < 0 ? 0 : 1]).append(".").append(right);
    // A copy of the key, as with label and version: the callbacks run after this loop has ended
    // and must not hold a reference to the record.
    const uint64_t key = r.key;
    m.addAction(label, help, [key, label, version] { queueSpawn(key, label, version, nullptr); })
        .onRight([key] { openVersions(key); }, "Versions")
        .thing("vehicle", id);
    if (r.state < 0) m.notInThisBuild();
  }
}

// The toggles, the list and the number row point straight at the live settings, so a change
// applies without a callback. The category counts are worked out here, once per build.
void buildSpawnerPage(ui::Menu& m) {
  SpawnerSettings& s = spawner();
  m.addToggle("Spawn Inside", &s.spawnInside,
              "Puts you in the driver's seat as soon as it spawns. Off: it appears in the nearest clear spot ahead.",
              nullptr);
  m.addToggle("Despawn Previous", &s.despawnPrevious,
              "One spawned vehicle at a time: the last one is deleted when you spawn another (you're moved over if "
              "you're in it). Off: they stay, up to the Spawn Limit.",
              nullptr);
  m.addList("Placement", &s.placement, {kPlacements[0], kPlacements[1]},
            "Beside You: the nearest clear spot ahead or around you. On the Road (EXP): lined up on the nearest road, "
            "facing traffic.",
            nullptr);
  m.addToggle("No Trackers", &trackers::noTrackers(),
              "Spawned vehicles come without a tracker. If one won't come off, you get a tracker-free version (paint "
              "may differ). Remove Tracker does it for the car you're in.",
              nullptr)
      .rowKey("No Trackers");
  m.addToggle("No Key Needed", &nokey::option(),
              "Spawned vehicles start without the Key Cloner, at any point in the story: no \"Clone Key\", the engine "
              "just starts.",
              nullptr);
  m.addInt("Spawn Limit", &s.spawnLimit, 2, 50, 1, "%d",
           "With Despawn Previous off: how many spawned vehicles are kept. The oldest goes first (never the one you're "
           "in).",
           nullptr);
  // The value is empty once the entity is gone, so the row stops naming a vehicle that no longer
  // exists.
  m.addAction("Delete Last Spawned", "Remove the last vehicle you spawned.",
              [] { deleteVehicle(lastSpawned(), lastSpawnedName()); })
      .value([] { return game::entityExists(lastSpawned()) ? lastSpawnedName() : std::string(); });
  m.addAction("Delete All Spawned", "Remove every vehicle this spawner made that's still in the world.",
              deleteAllSpawned)
      .value([] { return spawned().empty() ? std::string() : util::format("%zu", spawned().size()); });
  m.addLink("Search All Vehicles", g_pages.search, "Find any vehicle by name.", nullptr);
  m.addAction("Spawn by Model Name...",
              "Type a model name exactly as in the game files (e.g. banshee), or a 64-bit key (0x...).",
              [] { ui::beginTextEntry(i18n::tr("Model name or 0x key:"), "", spawnTypedModel); });
  m.addAction("Add Current Vehicle to List",
              "Sit in any vehicle (a police car, a mission car...) and press this: its model and version are saved "
              "under Captured with your name, so you can spawn it any time.",
              captureCurrent);
  const std::vector<models::Category>& cats = models::categories(models::kVehicles);
  for (size_t i = 0; i < cats.size(); ++i) {
    // Follows Show Rejected Models: with 5 models of which 2 are rejected, the link says 3 when
    // that toggle is off and 5 when it is on.
    const int count = listedCount(cats[i].indices);
    if (!count) continue;
    // The position in the full category list, not among the links shown: skipped empty categories
    // still take up a number.
    const int32_t index = (int32_t)i;
    m.addLink(i18n::trName("category", cats[i].name, cats[i].name), g_pages.category,
              util::format(i18n::tr("%d vehicles. Select one to spawn it.").c_str(), count),
              [index] {
                // Runs when the link is followed. The filter is cleared too, since all categories
                // share one page and a search in the last one would otherwise narrow this one.
                g_category = index;
                ui::page(g_pages.category).filter.clear();
              })
        .rowKey(cats[i].name)
        .value([count] { return util::format("%d", count); });
  }
  m.addToggle("Vehicle Pictures", &settings::picturePreviews,
              "Shows the selected vehicle's own picture from the game in a card beside the menu. Read from the game's "
              "files; nothing downloaded. Same as Settings > Appearance > Picture Previews.",
              [] { settings::save(); })
      .noRemember()
      .since("0.13.0");
  // The category counts and links depend on this setting, so the menu is refreshed when it
  // changes.
  m.addToggle("Show Rejected Models", &s.showRejected,
              "Also list names the game rejected (for research: they can't spawn).", [] { ui::refresh(); });
  m.addInfo("Models Checked", "Vehicles are checked in the background against the running game.", [] {
    return util::format("%d / %zu", (int)models::checkedCount(models::kVehicles),
                        models::list(models::kVehicles).size());
  });
}

void buildCategoryPage(ui::Menu& m) {
  const std::vector<models::Category>& cats = models::categories(models::kVehicles);
  // An index that no longer fits the list leaves the page without rows rather than reading past
  // the end.
  if (g_category < 0 || (size_t)g_category >= cats.size()) return;
  const models::Category& c = cats[(size_t)g_category];
  m.title = i18n::trName("category", c.name, c.name);
  const int32_t self = g_pages.category;
  m.addAction(util::format(i18n::tr("Search in %s").c_str(), m.title.c_str()), "Filter this category by name.",
              [self] { askSearch(self); })
      .rowKey(util::formatEnglish("Search in %s", c.name.c_str()));
  if (!m.filter.empty()) m.addAction("Clear Search", "Show the whole category again.", ui::clearFilterRowAction);
  addModelRows(m, c.indices, m.filter);
}

void buildSearchPage(ui::Menu& m) {
  const int32_t self = g_pages.search;
  m.addAction("Search...", "Type part of a model name, e.g. \"dom\" for every Dominator.", [self] { askSearch(self); })
      .value([self] {
        // Read from the page each time the value is asked for, so the row shows the present query
        // and not the one from when it was built.
        const std::string& f = ui::page(self).filter;
        return f.empty() ? i18n::tr("(type)") : "\"" + f + "\"";
      });
  // The test matters: addModelRows takes an empty query as "match all" and would list the whole
  // catalogue before anything was typed.
  if (!m.filter.empty()) addModelRows(m, everyIndex(), m.filter);
}

void buildVersionsPage(ui::Menu& m) {
  const uint64_t key = g_versionsModel;
  // Looked up afresh on each build from the stored key, so no pointer to a record is kept between
  // builds.
  const models::Model* record = key ? models::find(models::kVehicles, key) : nullptr;
  if (!record) {
    m.addInfo("No vehicle", "Press Right on a vehicle in the Spawner's lists.", nullptr);
    return;
  }
  // The name kept for the key comes first; the record's own title is used only when that is empty.
  std::string title = models::vehicleName(key);
  if (title.empty()) title = models::vehicleTitle(*record);
  m.title = title;
  m.addAction(util::format(i18n::tr("%s (as the game makes it)").c_str(), title.c_str()),
              "The plain vehicle: the game picks its paint and trim.",
              [key, title] { queueSpawn(key, title, std::string(), nullptr); })
      .rowKey(util::formatEnglish("%s (as the game makes it)",
                                  (record->title.empty() ? models::prettyName(record->name) : record->title).c_str()));
  const std::vector<modshop::Kit>& kits = modshop::kitsOfModel(record->name);
  bool any = false;
  for (size_t j = 0; j < kits.size(); ++j) {
    const modshop::Kit& kit = kits[j];
    // A kit without parts gives no row, but it still counts in j: if the second kit is skipped, an
    // unnamed third one is still "(Version 3)".
    if (kit.parts.empty()) continue;
    std::string kitLabel = kit.name;
    // Kits with no name, and later kits named just like the vehicle, would be indistinguishable,
    // so they get their number: the second such kit reads "<title> (Version 2)".
    if (kitLabel.empty() || (j > 0 && kitLabel == title))
      kitLabel = util::format(i18n::tr("%s (Version %d)").c_str(), title.c_str(), (int)j + 1);
    const size_t n = kit.parts.size();
    for (size_t i = 0; i < n; ++i) {
      // A kit with one part keeps its plain label; with three parts the rows read "<kit> 1" to
      // "<kit> 3".
      const std::string label = n == 1 ? kitLabel : util::format("%s %d", kitLabel.c_str(), (int)i + 1);
      presets::Version v;
      v.name = label;
      v.preset = kit.parts[i];
      // The same text form that modelRowLabel parses. It carries the label and the preset together
      // to queueSpawn.
      const std::string text = presets::versionText(v);
      m.addAction(label,
                  util::format(i18n::tr("Preset %d of %d on this version's kit (%08X): the game's own paint, trim, "
                                        "livery and parts for it.")
                                   .c_str(),
                               (int)i + 1, (int)n, kit.kit),
                  [key, label, text] { queueSpawn(key, label, text, nullptr); });
      any = true;
    }
  }
  if (!any)
    m.addInfo("No presets", "The game files list no presets for this vehicle: it has only the plain version.", nullptr);
}

// Turns a key made by rowIdentity back into a row. Returns false when there is no bar or when no
// record has both the same key and exactly the same version text.
bool addFavoriteRow(ui::Menu& m, const std::string& favoriteKey) {
  const size_t bar = favoriteKey.find('|');
  if (bar == std::string::npos) return false;
  const uint64_t key = strtoull(favoriteKey.substr(0, bar).c_str(), nullptr, 16);
  const std::string version = favoriteKey.substr(bar + 1);
  const std::vector<models::Model>& all = models::list(models::kVehicles);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].key != key || models::versionText(all[i]) != version) continue;
    // The setting is switched on just for this one call, so a favourite the game rejected still
    // gets its row. It must be put back before returning, or the other lists would start showing
    // rejected models.
    bool& show = spawner().showRejected;
    const bool before = show;
    show = true;
    const size_t rows = m.rows.size();
    addModelRows(m, {(int32_t)i}, "");
    show = before;
    // Judged by whether a row was really added, not merely by the record being found.
    return m.rows.size() > rows;
  }
  return false;
}

void addSearchMatches(ui::Menu& m, const std::string& query) { addModelRows(m, everyIndex(), query); }

void spawnTypedModel(const std::string& typed) {
  const std::string text = util::trim(typed);
  if (text.empty()) return;
  uint64_t key = 0;
  // The length test needs at least one character after the prefix: "0x1F" is read as the key 31,
  // while "0x" alone is hashed like a name.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    key = strtoull(text.c_str() + 2, nullptr, 16);
  else
    key = util::nameHash(text);
  // The typed text doubles as the label, and the version is empty, so the plain vehicle is asked
  // for.
  queueSpawn(key, text, std::string(), nullptr);
}

// Adds the pages, then hooks up favourites and search, and returns the Spawner's id for the caller
// to link to. Each call adds the pages again, so it is meant to run once per menu.
int32_t registerSpawnerPages() {
  g_pages.spawner = ui::addPage("Vehicle Spawner", "vehicle_spawner");
  g_pages.category = ui::addPage("Category", "vehicle_category");
  g_pages.search = ui::addPage("Search Vehicles", "vehicle_search");
  favorites::registerKind("vehicle", "Vehicles",
                          "Your favorite vehicles and versions: Enter spawns one, Right lists its versions.",
                          addFavoriteRow);
  search::registerSource("Vehicles", addSearchMatches,
                         [](const std::string& query) {
                           // The filter is set before the page opens, so its first build already
                           // lists the matches.
                           ui::page(g_pages.search).filter = query;
                           ui::openPage(g_pages.search);
                         },
                         true);
  ui::page(g_pages.category).builder = buildCategoryPage;
  ui::page(g_pages.search).builder = buildSearchPage;
  // Its own id: sharing the Spawner's would merge both pages' keys.
  g_pages.versions = ui::addPage("Versions", "vehicle_versions");
  // This page's rows depend on the model last picked, so a remembered place would belong to
  // another vehicle.
  ui::page(g_pages.versions).remember = false;
  ui::page(g_pages.versions).builder = buildVersionsPage;
  ui::page(g_pages.spawner).builder = buildSpawnerPage;
  return g_pages.spawner;
}

// A live reference, not a copy: writing to it changes which category the next build shows.
// versionsModel() works the same way.
int32_t& spawnerCategory() { return g_category; }
uint64_t& versionsModel() { return g_versionsModel; }
int32_t versionsPage() { return g_pages.versions; }
int32_t vehicleSearchPage() { return g_pages.search; }
int32_t vehicleCategoryPage() { return g_pages.category; }

// Clears only this file's ids and picks; the pages themselves stay in the menu until that is reset
// separately.
void resetSpawnerPagesForTests() {
  g_pages = {};
  g_category = 0;
  g_versionsModel = 0;
}

}  // namespace vehicles
