// Spawn by Hash's search over the menu's catalogues (clothing, weapons,
// vehicle parts, items, the vehicle and ped models) and the Search Results
// page.
#include "core/i18n.h"
#include "core/format.h"
#include "core/text.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "spawner/spawnbyhash.h"
#include "ui/menu.h"
#include "vehicles/modshop.h"
#include "wardrobe/wardrobe.h"
#include "weapons/items.h"
#include "weapons/weapons.h"

namespace spawnByHash {

namespace {
// Turns a typed name into entries by asking the catalogues the chosen type allows, then makes menu
// rows of them. Clothing, weapons, parts and items are searched by their own modules, while
// vehicles and peds are matched here word by word. Hits are appended to one list in a fixed
// catalogue order, with no sorting across them.
constexpr size_t kLimit = 40;

template <typename Hit>
void addHits(std::vector<Entry>& out, const std::vector<Hit>& hits, int type) {
  for (const Hit& h : hits) out.push_back({type, (uint64_t)h.hash, h.name});
}

// Words may come in any order, some found in the title and others in the name. They must already
// be lower case, since only the two texts are lowered here.
bool holdsAll(const std::vector<std::string>& words, const std::string& title, const std::string& name) {
  const std::string t = util::toLower(title), n = util::toLower(name);
  for (const std::string& w : words)
    if (t.find(w) == std::string::npos && n.find(w) == std::string::npos) return false;
  return true;
}

void addModels(std::vector<Entry>& out, const std::vector<std::string>& words, int kind, int type) {
  // With no words holdsAll accepts every model, so a blank name would list the first 40.
  if (words.empty()) return;
  size_t count = 0;
  for (const models::Model& m : models::list(kind)) {
    // Counts this call's additions, not the size of out, so earlier hits don't use up the models'
    // share.
    if (count >= kLimit) break;
    const std::string title = kind == models::kVehicles ? models::vehicleTitle(m) : peds::modelName(m.key);
    if (!holdsAll(words, title, m.name)) continue;
    bool listed = false;
    // The type is compared too, because out may already hold another catalogue's entry with the
    // same number.
    for (const Entry& e : out) listed = listed || (e.type == type && e.hash == m.key);
    if (listed) continue;
    out.push_back({type, m.key, title});
    ++count;
  }
}

// The action captures its own copy of the entry, so it doesn't depend on the list the row was
// built from.
void addEntryRow(ui::Menu& m, const Entry& e) {
  const std::string s = i18n::tr(shortName(e.type));
  m.addAction(e.name, util::format("%s, %s. Press to load it.", s.c_str(), hashText(e.hash, isModelType(e.type)).c_str()),
              [e] { loadEntry(e); })
      .value([s] { return s; });
}
}  // namespace

std::vector<Entry> search(const std::string& name, int type) {
  std::vector<Entry> out;
  if (type == Auto || type == Clothing) addHits(out, wardrobe::searchPieces(name, kLimit), Clothing);
  if (type == Auto || type == Weapon) addHits(out, weapons::search(name, kLimit), Weapon);
  if (type == Auto || type == VehiclePart) addHits(out, modshop::searchParts(name, kLimit), VehiclePart);
  if (type == Auto || type == Item) addHits(out, items::search(name, kLimit), Item);
  if (type == Auto || type == Vehicle || type == Ped) {
    std::vector<std::string> words;
    // Doubled spaces give empty pieces; dropping them lets a blank name reach addModels as an
    // empty list.
    for (const std::string& w : util::split(util::toLower(name), ' '))
      if (!w.empty()) words.push_back(w);
    if (type != Ped) addModels(out, words, models::kVehicles, Vehicle);
    if (type != Vehicle) addModels(out, words, models::kPeds, Ped);
  }
  return out;
}

void buildResults(ui::Menu& m) {
  if (results().empty()) {
    m.addInfo("No results", "Type a name on Spawn by Hash.", nullptr);
    return;
  }
  for (const Entry& e : results()) addEntryRow(m, e);
}

// The Recent page's rows share the results' form.
void addRecentRow(ui::Menu& m, const Entry& e) { addEntryRow(m, e); }

}  // namespace spawnByHash
