// What the Spooner spawns: objects.txt and the model catalogues in three
// tabs, the name map of objects, and the Spawn, Objects and Category pages.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/text.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "spawner/spooner.h"
#include "ui/menu.h"
#include "ui/textentry.h"

namespace spooner {

namespace {
// Keeps one list of categories for each of three tabs and turns those lists into menu pages.
// Building the Spawn page reloads all the lists; a link there stores the chosen tab, a link on the
// Objects page stores the chosen category, and the next page builder reads those stored indices
// back through catalogue(). The indices only mean something against the lists as last loaded.
// Typed model names bypass the lists and go to spawnModel with a key made on the spot.
const char* const kTabNames[] = {"Objects", "Vehicles", "Peds"};

// Same order as kTabNames: 0 is filled from objects.txt, 1 from the vehicle models, 2 from the ped
// models.
std::vector<Category> g_tabs[3];
// Goes up with each loadCatalogue, so code that kept indices can tell that the lists were rebuilt.
int32_t g_generation = 0;
std::unordered_map<uint64_t, std::string> g_names;
int32_t g_shownTab = 0, g_shownCategory = 0;

// Returns a view into the caller's text, so that text has to outlive the result.
std::string_view trimmed(std::string_view t) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}
// The field from `at` to the next '|' (or the end).
std::string_view fieldAt(std::string_view line, size_t at) {
  const size_t end = line.find('|', at);
  // An `at` equal to the length, as after a trailing '|', gives an empty field; a larger one would
  // make substr throw.
  return line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}
// "0x" or "0X" and at least one more character: the rest read as hex (up to
// the first character that is no hex digit).
bool hexKey(std::string_view text, uint64_t* key) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  uint64_t k = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    // "0x12G4" gives 0x12. "0xZZ" stops at once and still returns true, with key 0.
    if (d < 0) break;
    k = k > (UINT64_MAX >> 4) ? UINT64_MAX : k * 16 + (uint64_t)d;  // too long: the largest, as strtoull gives
  }
  *key = k;
  return true;
}

size_t entryCount(int tab) {
  size_t n = 0;
  for (const Category& c : catalogue(tab)) n += c.entries.size();
  return n;
}

// Appends to the tab. Indices outside the model list and models with a negative state are skipped,
// and a category left with no entries is dropped, so positions in the tab need not match those in
// models::categories.
void fillModels(int kind, std::vector<Category>* tab) {
  const std::vector<models::Model>& list = models::list(kind);
  for (const models::Category& mc : models::categories(kind)) {
    Category c;
    c.name = i18n::trName("category", mc.name, mc.name);
    for (int32_t i : mc.indices) {
      if (i < 0 || (size_t)i >= list.size()) continue;
      const models::Model& m = list[(size_t)i];
      if (m.state < 0) continue;
      c.entries.push_back({kind == models::kVehicles ? models::vehicleTitle(m) : peds::modelName(m.key), m.key});
    }
    if (!c.entries.empty()) tab->push_back(std::move(c));
  }
}
}  // namespace

// Out-of-range tabs are clamped: -1 gives tab 0, 5 gives tab 2. loadCatalogue refills the same
// vectors, so references to categories or entries inside them do not survive a reload.
const std::vector<Category>& catalogue(int tab) { return g_tabs[tab < 0 ? 0 : tab > 2 ? 2 : tab]; }
const char* tabName(int tab) { return kTabNames[tab < 0 ? 0 : tab > 2 ? 2 : tab]; }
int32_t catalogueGeneration() { return g_generation; }
int32_t& shownTab() { return g_shownTab; }
int32_t& shownCategory() { return g_shownCategory; }

// Reads lines of the form category|name|key, where the key is optional. "Chairs | chair_a | 0x1F"
// adds chair_a with key 31 under Chairs; "Chairs|chair_a" takes the hash of the name as its key.
// Blank lines, lines starting with '#' and lines without a '|' are skipped.
void parseObjectLines(const std::vector<std::string>& lines, std::vector<Category>* tab) {
  std::unordered_map<std::string, size_t> byName;  // category name: its index in the tab
  // Categories already in the tab are indexed first, so a second call adds to them instead of
  // making duplicates.
  for (size_t i = 0; i < tab->size(); ++i) byName.emplace((*tab)[i].name, i);
  size_t last = SIZE_MAX;  // lines of one category mostly follow each other
  for (const std::string& raw : lines) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    const size_t bar2 = line.find('|', bar + 1);
    const std::string_view category = trimmed(line.substr(0, bar));
    const std::string_view name = trimmed(line.substr(bar + 1, bar2 == std::string_view::npos ? bar2 : bar2 - bar - 1));
    uint64_t key = 0;
    // A missing or non-hex third field falls back to the name's hash.
    if (bar2 == std::string_view::npos || !hexKey(trimmed(fieldAt(line, bar2 + 1)), &key)) key = util::nameHash(name);
    // Key 0 counts as no key, which also drops a line whose third field is "0xZZ".
    if (name.empty() || key == 0) continue;
    if (last == SIZE_MAX || (*tab)[last].name != category) {
      auto found = byName.find(std::string(category));
      if (found == byName.end()) {
        found = byName.emplace(std::string(category), tab->size()).first;
        tab->push_back({std::string(category), {}});
      }
      // An index, not a pointer: push_back may move the categories in memory.
      last = found->second;
    }
    (*tab)[last].entries.push_back({std::string(name), key});
    // The first name seen for a key wins here, although a repeated line still gets its own entry
    // in the tab.
    if (g_names.find(key) == g_names.end()) g_names.emplace(key, std::string(name));
  }
}

void loadCatalogue() {
  ++g_generation;
  // Both fill functions append, so without clearing, every reload would double the lists.
  for (std::vector<Category>& t : g_tabs) t.clear();
  g_names.clear();
  parseObjectLines(util::readLines(util::dataFolder() + L"objects.txt", "the Spooner lists no objects"), &g_tabs[0]);
  fillModels(models::kVehicles, &g_tabs[1]);
  fillModels(models::kPeds, &g_tabs[2]);
}

// Knows only keys read from object lines; any other key gives an empty string.
std::string objectName(uint64_t key) {
  auto it = g_names.find(key);
  return it == g_names.end() ? std::string() : it->second;
}

// A name with slashes is translated part by part: "Props/Chairs" looks up "Props" and "Chairs"
// separately and joins them again with '/'.
std::string categoryTitle(const std::string& name) {
  auto title = [](const std::string& part) { return i18n::trName("category", part, i18n::tr(part)); };
  if (name.find('/') == std::string::npos) return title(name);
  std::string out;
  for (const std::string& part : util::split(name, '/')) {
    if (!out.empty()) out += '/';
    out += title(part);
  }
  return out;
}

void spawnByModelName(const std::string& text) {
  const std::string name = util::trim(text);
  if (name.empty()) return;
  uint64_t key = 0;
  // Text that is no hex key is hashed as a name; the typed text itself is passed on as the label.
  if (!hexKey(name, &key)) key = util::nameHash(name);
  spawnModel(key, name);
}

void buildSpawn(int32_t page) {
  // Comes before the links are added, because their labels contain the entry counts.
  loadCatalogue();
  ui::Menu& m = ui::page(page);
  m.addAction("Spawn by Model Name", "Type a model's internal name, or a 64-bit key (0x...).", [] {
    ui::beginTextEntry("Model name or 0x key:", "", [](const std::string& t) { spawnByModelName(t); });
  });
  m.addAction("Spawn Last Again",
              util::format("The last model you spawned. In Spooner Mode: %s.", actionKeyName("again").c_str()),
              [] { spawnAgain(); });
  const char* const helps[] = {"Props from objects.txt, by category. Spawn by Model Name takes any object not listed here.",
                               "Every vehicle in Lumicade's list.", "Every ped in Lumicade's list."};
  for (int tab = 0; tab < 3; ++tab) {
    // All three links open the same page; the stored tab is what tells them apart. The row key is
    // the untranslated name, so it stays the same when the count or the language changes.
    m.addLink(util::format("%s (%zu)", i18n::tr(kTabNames[tab]).c_str(), entryCount(tab)), pages().objects, helps[tab],
              [tab] { g_shownTab = tab; })
        .rowKey(kTabNames[tab]);
  }
}

void buildObjects(int32_t page) {
  ui::Menu& m = ui::page(page);
  m.title = tabName(g_shownTab);
  const std::vector<Category>& tab = catalogue(g_shownTab);
  if (tab.empty()) {
    m.addInfo(g_shownTab == 0 ? "objects.txt is missing or empty" : "Nothing in the list", "", nullptr);
    return;
  }
  if (g_shownTab == 0)
    m.addInfo("Not every object in the game",
              "GTA VI's model name lists are scrambled, so objects.txt holds the ~4,800 names read in game. Spawn by Model "
              "Name takes any other; you can add lines to objects.txt.",
              nullptr);
  for (size_t i = 0; i < tab.size(); ++i) {
    // Captured by value, and valid until the lists are next reloaded.
    const int32_t index = (int32_t)i;
    m.addLink(util::format("%s (%zu)", categoryTitle(tab[i].name).c_str(), tab[i].entries.size()), pages().category,
              "Pick one to spawn it.", [index] { g_shownCategory = index; })
        .rowKey(tab[i].name);
  }
}

void buildCategory(int32_t page) {
  ui::Menu& m = ui::page(page);
  const std::vector<Category>& tab = catalogue(g_shownTab);
  // An index that no longer fits the tab leaves the page without rows.
  if (g_shownCategory < 0 || (size_t)g_shownCategory >= tab.size()) return;
  const Category& c = tab[(size_t)g_shownCategory];
  m.title = categoryTitle(c.name);
  for (const CatalogueEntry& e : c.entries) {
    // Key and name are copied into the action, so it does not depend on an entry that a reload
    // would destroy.
    const uint64_t key = e.key;
    const std::string name = e.name;
    m.addAction(name, util::format("0x%016llX. Spawns at the crosshair in Spooner Mode, else in front of you.",
                                   (unsigned long long)key),
                [key, name] { spawnModel(key, name); });
  }
}

void resetCatalogueForTests() {
  for (std::vector<Category>& t : g_tabs) t.clear();
  g_names.clear();
  g_shownTab = g_shownCategory = 0;
}

}  // namespace spooner
