// What the Spooner spawns: objects.txt and the model catalogues in three
// tabs, the name map of objects, and the Spawn, Objects and Category pages.
#include <cstdlib>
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
const char* const kTabNames[] = {"Objects", "Vehicles", "Peds"};

std::vector<Category> g_tabs[3];
int32_t g_generation = 0;
std::unordered_map<uint64_t, std::string> g_names;
int32_t g_shownTab = 0, g_shownCategory = 0;

// "0x" or "0X" and at least one more character: the rest read as hex.
bool hexKey(const std::string& text, uint64_t* key) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  *key = strtoull(text.c_str() + 2, nullptr, 16);
  return true;
}

size_t entryCount(int tab) {
  size_t n = 0;
  for (const Category& c : catalogue(tab)) n += c.entries.size();
  return n;
}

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

const std::vector<Category>& catalogue(int tab) { return g_tabs[tab < 0 ? 0 : tab > 2 ? 2 : tab]; }
const char* tabName(int tab) { return kTabNames[tab < 0 ? 0 : tab > 2 ? 2 : tab]; }
int32_t catalogueGeneration() { return g_generation; }
int32_t& shownTab() { return g_shownTab; }
int32_t& shownCategory() { return g_shownCategory; }

void parseObjectLines(const std::vector<std::string>& lines, std::vector<Category>* tab) {
  for (const std::string& raw : lines) {
    const std::string line = util::trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = util::split(line, '|');
    if (f.size() < 2) continue;
    const std::string category = util::trim(f[0]), name = util::trim(f[1]);
    uint64_t key = 0;
    if (f.size() < 3 || !hexKey(util::trim(f[2]), &key)) key = util::nameHash(name);
    if (name.empty() || key == 0) continue;
    Category* into = nullptr;
    for (Category& c : *tab)
      if (c.name == category) into = &c;
    if (!into) {
      tab->push_back({category, {}});
      into = &tab->back();
    }
    into->entries.push_back({name, key});
    g_names.emplace(key, name);
  }
}

void loadCatalogue() {
  ++g_generation;
  for (std::vector<Category>& t : g_tabs) t.clear();
  g_names.clear();
  parseObjectLines(util::readLines(util::dataFolder() + L"objects.txt"), &g_tabs[0]);
  fillModels(models::kVehicles, &g_tabs[1]);
  fillModels(models::kPeds, &g_tabs[2]);
}

std::string objectName(uint64_t key) {
  auto it = g_names.find(key);
  return it == g_names.end() ? std::string() : it->second;
}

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
  if (!hexKey(name, &key)) key = util::nameHash(name);
  spawnModel(key, name);
}

void buildSpawn(int32_t page) {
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
    const int32_t index = (int32_t)i;
    m.addLink(util::format("%s (%zu)", categoryTitle(tab[i].name).c_str(), tab[i].entries.size()), pages().category,
              "Pick one to spawn it.", [index] { g_shownCategory = index; })
        .rowKey(tab[i].name);
  }
}

void buildCategory(int32_t page) {
  ui::Menu& m = ui::page(page);
  const std::vector<Category>& tab = catalogue(g_shownTab);
  if (g_shownCategory < 0 || (size_t)g_shownCategory >= tab.size()) return;
  const Category& c = tab[(size_t)g_shownCategory];
  m.title = categoryTitle(c.name);
  for (const CatalogueEntry& e : c.entries) {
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
