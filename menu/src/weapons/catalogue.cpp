// The weapon catalogue: the rows this game build accepts, their categories,
// makers and variants; names, searches and what a ped carries.
#include <algorithm>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "weapons/weapons.h"

namespace weapons {

const char* const kCategoryNames[kCategoryCount] = {
    "Pistols",        "Revolvers",     "SMGs",
    "Assault Rifles", "Rifles",        "Shotguns",
    "Sniper Rifles",  "Machine Guns",  "Launchers",
    "Special Guns",   "Throwables",    "Knives & Blades",
    "Bats, Clubs & Tools", "Sports & Toys", "Gadgets",
    "Story & NPC Versions", "Hidden & Unused"};

namespace {
constexpr uint64_t kIsWeaponValid = 0xA30CCB4C6C838EE9ull;
constexpr uint64_t kWeapontypeGroup = 0xAE6600DA1235EB35ull;
constexpr uint64_t kIsCarrying = 0x2BD74AAD0D65E791ull;

// Filled by buildCatalogue. find returns pointers into its weapons vector, so they hold only until
// the catalogue is reset.
Catalogue g;

std::string lowered(const std::string& s) { return util::foldCase(s); }
}  // namespace

const Catalogue& catalogue() { return g; }

bool isValidWeapon(uint32_t hash) {
  // 0 and the bare hands are turned down without asking the game.
  if (hash == 0 || hash == kUnarmed) return false;
  return (uint32_t)game::invokeNative(kIsWeaponValid, hash) != 0;
}

// Does its work once: built is set first, and later calls return at the top until resetForTests.
// The weapons must be filled before the rest, because categories, makers and variants are each
// kept only if an accepted weapon uses them.
void buildCatalogue() {
  if (g.built) return;
  g.built = true;
  g.weapons.clear();
  g.notAccepted = 0;
  // Collects the refused hashes so that the single log line at the end can name them.
  std::string refused;
  for (const WeaponRow& row : kWeaponRows) {
    if (row.hash == kUnarmed) continue;
    if (!isValidWeapon(row.hash)) {
      ++g.notAccepted;
      refused += util::format(" %08X", (unsigned)row.hash);
      continue;
    }
    const int32_t group = (int32_t)(uint32_t)game::invokeNative(kWeapontypeGroup, row.hash);
    g.weapons.push_back({row.hash, row.name, group, row.category, &row});
  }
  g.categories.clear();
  // Counting upwards keeps the categories in the order of kCategoryNames, with the empty ones left
  // out.
  for (uint32_t c = 0; c < kCategoryCount; ++c)
    if (std::any_of(g.weapons.begin(), g.weapons.end(), [c](const Weapon& w) { return w.category == c; }))
      g.categories.push_back(c);
  g.makers.clear();
  for (const Weapon& w : g.weapons) {
    const std::string maker = w.row->maker;
    // Rows without a maker add nothing, and a maker shared by several weapons is listed once.
    if (!maker.empty() && std::find(g.makers.begin(), g.makers.end(), maker) == g.makers.end())
      g.makers.push_back(maker);
  }
  std::sort(g.makers.begin(), g.makers.end());
  g.variants.clear();
  for (const VariantRow& v : kVariantRows)
    if (std::any_of(g.weapons.begin(), g.weapons.end(), [&](const Weapon& w) { return w.hash == v.weapon; }))
      g.variants.push_back(&v);
  util::log("weapons: %zu of %zu catalog weapons are weapons in this build, %zu unique variants%s%s",
            g.weapons.size(), g.weapons.size() + g.notAccepted, g.variants.size(),
            g.notAccepted ? "; not accepted:" : "", g.notAccepted ? refused.c_str() : "");
}

const Weapon* find(uint32_t hash) {
  buildCatalogue();
  for (const Weapon& w : g.weapons)
    if (w.hash == hash) return &w;
  return nullptr;
}

// Doesn't build the catalogue itself: a hash that isn't in it, or is asked for before the build,
// comes back as hex, so 42 gives 0x0000002A.
std::string englishName(uint32_t hash) {
  for (const Weapon& w : g.weapons)
    if (w.hash == hash) return w.name;
  return util::format("0x%08X", (unsigned)hash);
}

std::string nameOf(uint32_t hash) { return i18n::trNameHash("weapon", hash, englishName(hash)); }

// find builds the catalogue first, so nameOf has the rows to look in. An empty string tells
// callers such as give that the hash isn't listed.
std::string displayName(uint32_t hash) { return find(hash) ? nameOf(hash) : std::string(); }

bool isCarrying(const game::Entity& ped, uint32_t hash) {
  return (uint32_t)game::invokeNative(kIsCarrying, ped, hash) != 0;
}

std::vector<uint32_t> carriedWeapons(const game::Entity& ped) {
  std::vector<uint32_t> out;
  if (!game::entityExists(ped)) return out;
  buildCatalogue();
  for (const Weapon& w : g.weapons)
    if (isCarrying(ped, w.hash)) out.push_back(w.hash);
  return out;
}

std::vector<NamedHash> search(const std::string& query, size_t limit) {
  buildCatalogue();
  std::vector<std::string> words;
  // Doubled spaces leave empty pieces, which are dropped: an empty word would be found in every
  // name.
  for (const std::string& w : util::split(lowered(util::trim(query)), ' '))
    if (!w.empty()) words.push_back(w);
  std::vector<NamedHash> hits;
  if (words.empty()) return hits;
  for (const Weapon& w : g.weapons) {
    const std::string shown = nameOf(w.hash), a = lowered(shown), b = lowered(w.name);
    // Each word may match in the shown name or the English one, in any order and inside a longer
    // word. The query "rif ass" finds "Assault Rifle".
    const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      return a.find(word) != std::string::npos || b.find(word) != std::string::npos;
    });
    if (all) hits.push_back({w.hash, shown});
    // Tested after each weapon, so the search ends as soon as the list is full, in catalogue
    // order.
    if (hits.size() >= limit) break;
  }
  return hits;
}

void resetTickForTests();
void resetLoadoutsForTests();
void resetForTests() {
  g = Catalogue{};
  resetTickForTests();
  resetLoadoutsForTests();
}

}  // namespace weapons
