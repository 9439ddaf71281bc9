// Sorting peds and vehicles into the Visuals' kinds from the model
// catalogue's category texts, and the short memory of who fights the player.
#include <deque>
#include <map>

#include "core/engine.h"
#include "core/i18n.h"
#include "peds/models.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"

namespace visuals {

namespace {
// One entry of the fight memory that isHostile keeps: the ped, and the clock reading of the last
// check that found it in combat with the player.
struct Remembered {
  Entity ped;
  double lastSeen = 0.0;
};
// Both caches are keyed by model, so every ped or vehicle sharing a model gets the class worked
// out for the first one seen.
std::map<uint64_t, PedClass> g_pedCache, g_vehicleCache;
std::deque<Remembered> g_hostile;
constexpr size_t kHostileMost = 128;

const std::map<std::string, int>& pedCategoryOf() {
  static const std::map<std::string, int> table = {
      {"Police & Law", 0},
      {"SWAT & Tactical", 0},
      {"Military & Coast Guard", 0},
      {"Security & Guards", 0},
      {"Gangs", 1},
      {"Ambient Female", 2},
      {"Ambient Male", 2},
      {"Service & Workers", 2},
      {"Beach & Water", 2},
      {"Sports & Fitness", 2},
      {"Nightlife & Entertainment", 2},
      {"Shops & Retail", 2},
      {"Food & Drink", 2},
      {"Tattoo & Salons", 2},
      {"Trades & Labor", 2},
      {"Drivers & Transport", 2},
      {"Fire & Medical", 2},
      {"Animals", 3},
      {"Story Characters", 4},
      {"Player & Protagonists", 4},
      {"Celebrities & Cameos", 4},
  };
  return table;
}

// The numbers returned here also index kVehicleBoxes in the ESP, so the two must keep the same
// order. A text that matches nothing counts as 0, the plain car box.
int vehicleCategoryOf(const std::string& text) {
  if (text == "Motorcycles & Bicycles") return 1;
  if (text == "Helicopters" || text == "Planes") return 2;
  if (text == "Boats") return 3;
  if (text == "Emergency & Military") return 4;
  if (text == "Trailers & Trains") return 5;
  return 0;
}
}  // namespace

// Category 6, Bodyguard, has a label here although classifyPed never returns it. Numbers outside 0
// to 6 fall back to "Ped", which is also the label of 5.
const char* pedTypeLabel(int category) {
  static const char* const kLabels[] = {"Police", "Gang", "Civilian", "Animal", "Story", "Ped", "Bodyguard"};
  return category >= 0 && category <= 6 ? kLabels[category] : "Ped";
}

// Looks the model up in the catalogue once and keeps the result. A catalogued model with an
// unlisted category text becomes 5, and an uncatalogued one is split by isHuman alone into 5 or 3.
PedClass classifyPed(uint64_t modelKey, const Entity& ped) {
  const auto hit = g_pedCache.find(modelKey);
  if (hit != g_pedCache.end()) return hit->second;
  PedClass out;
  if (const models::Model* m = models::find(models::kPeds, modelKey)) {
    const auto c = pedCategoryOf().find(m->category);
    out.category = c == pedCategoryOf().end() ? 5 : c->second;
    out.name = i18n::trName("ped", m->name, models::prettyName(m->name));
    // The game's own answer overrides the catalogue: a non-human ped listed under "Story
    // Characters" turns from 4 into 3, so it gets the animal label and colour.
    if (out.category != 3 && !engine::isHuman(ped)) out.category = 3;
  } else {
    out.category = engine::isHuman(ped) ? 5 : 3;
  }
  g_pedCache[modelKey] = out;
  return out;
}

PedClass classifyVehicle(uint64_t modelKey) {
  const auto hit = g_vehicleCache.find(modelKey);
  if (hit != g_vehicleCache.end()) return hit->second;
  PedClass out;
  out.category = 0;
  out.name = i18n::tr("Vehicle");
  if (const models::Model* m = models::find(models::kVehicles, modelKey)) {
    out.category = vehicleCategoryOf(m->category);
    out.name = models::vehicleTitle(*m);
  }
  g_vehicleCache[modelKey] = out;
  return out;
}

// Keeps a ped hostile for a short while after its combat ends, so its colour doesn't flicker when
// the game's answer drops out between checks. Last seen fighting at 10.0, it is still hostile at
// 13.9 and no longer at 14.0. The caller must pass times from one clock.
bool isHostile(const Entity& ped, const Entity& player, double now) {
  Remembered* entry = nullptr;
  for (Remembered& r : g_hostile)
    if (r.ped == ped) {
      entry = &r;
      break;
    }
  if (engine::isInCombatWith(ped, player)) {
    if (entry) {
      entry->lastSeen = now;
    } else {
      // At 128 entries the one added first makes room. Seeing a ped again only renews its time and
      // doesn't move it in the queue.
      if (g_hostile.size() >= kHostileMost) g_hostile.pop_front();
      g_hostile.push_back({ped, now});
    }
    return true;
  }
  return entry && now - entry->lastSeen < 4.0;
}

size_t hostileMemorySize() { return g_hostile.size(); }

void resetClassesForTests() {
  g_pedCache.clear();
  g_vehicleCache.clear();
  g_hostile.clear();
}

}  // namespace visuals
