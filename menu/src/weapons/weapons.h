// The weapon catalogue: the static weapon and unique-variant tables, the
// catalogue built from the weapons this game build accepts, names, searches
// and carried weapons; giving weapons; the Weapons pages; the weapons' step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/native.h"

namespace ui {
struct Menu;
}

namespace weapons {

constexpr uint32_t kUnarmed = 0x5595784F;
constexpr uint32_t kMetalDetector = 0xD17E2826;
constexpr size_t kWeaponRowCount = 130, kVariantRowCount = 130, kCategoryCount = 17;

struct WeaponRow {
  uint32_t hash;
  uint32_t category;  // index into kCategoryNames
  const char* name;
  const char* shopName;
  const char* weaponClass;
  const char* maker;
  const char* caliber;
  const char* firingMode;
  const char* description;
};

enum VariantKind : uint32_t { kShopExclusive = 0, kStorySignature = 1, kNamed = 2 };
struct VariantRow {
  uint32_t part;    // the variant's part item; its identity
  uint32_t weapon;  // the base weapon
  uint32_t slot;    // the base weapon's slot the part goes into
  uint32_t kind;
  const char* name;
  const char* longName;
  const char* shop;
  const char* description;
};

extern const WeaponRow kWeaponRows[kWeaponRowCount];
extern const VariantRow kVariantRows[kVariantRowCount];
extern const char* const kCategoryNames[kCategoryCount];

// One weapon of the built catalogue.
struct Weapon {
  uint32_t hash;
  std::string name;
  int32_t group;
  uint32_t category;
  const WeaponRow* row;
};

using NamedHash = util::NamedHash;

// The built catalogue (empty until the first build).
struct Catalogue {
  bool built = false;
  std::vector<Weapon> weapons;
  size_t notAccepted = 0;
  std::vector<uint32_t> categories;
  std::vector<std::string> makers;
  std::vector<const VariantRow*> variants;
};

// Builds once per load; later calls do nothing.
void buildCatalogue();
// The catalogue as built so far (call buildCatalogue first where it matters).
const Catalogue& catalogue();
// The first catalogue weapon with that hash, or null (builds first).
const Weapon* find(uint32_t hash);
bool isValidWeapon(uint32_t hash);
std::string englishName(uint32_t hash);
std::string nameOf(uint32_t hash);
std::string displayName(uint32_t hash);
bool isCarrying(const game::Entity& ped, uint32_t hash);
std::vector<uint32_t> carriedWeapons(const game::Entity& ped);
std::vector<NamedHash> search(const std::string& query, size_t limit);
// Sets the Variants page to that weapon; its variant count through count.
int variantsOf(uint32_t weapon, int* count);
int variantsPage();

// Giving (the waiting ones on a fiber that may wait).
bool giveNow(const game::Entity& ped, uint32_t hash, bool putInHand, bool* inHand);
bool addToInventory(const game::Entity& ped, uint32_t hash, uint64_t mode, std::string* error);
bool hasWeapon(const game::Entity& ped, uint32_t hash);
void fillAmmo(const game::Entity& ped, uint32_t hash);
bool giveTo(const game::Entity& ped, uint32_t hash);
void give(uint32_t hash);
// The give job of a weapon row: queued under the row's name.
void giveFromRow(uint32_t hash, const std::string& name);
std::string giveVariant(const game::Entity& ped, const VariantRow& variant);
void queueVariant(const VariantRow& variant);
constexpr uint64_t kPlainGive = 0, kReplacingGive = 0x0000000200000001ull;
// When the loadouts last read what the player carries; -1 after a give.
double& carriedStamp();

// The pages.
int32_t registerPages();
void addWeaponRow(ui::Menu& page, const Weapon& weapon);
void addVariantRow(ui::Menu& page, const VariantRow& variant);
std::string rowHelp(const Weapon& weapon);
std::string factsText(const WeaponRow& row);
// The rows of the Ammo and Bullets & Gun Modes pages.
void addOptionRows(ui::Menu& ammo, ui::Menu& gunModes);
// The loadouts' pages; the Loadouts page index, -1 for none.
int32_t registerLoadoutPages();

// The options of the Ammo and Bullets & Gun Modes pages.
enum ImpactEffect { kEffectOff, kExplosive, kIncendiary, kTeleportGun, kDeleteGun, kForceGun };
struct Options {
  bool infiniteAmmo = false, noReload = false;
  int32_t impactEffect = kEffectOff, explosionType = 0;
  float explosionSize = 1.0f;
  bool explosionSound = true, oneHitKills = false;
};
Options& options();
// The per-frame step.
void tick(double now);
// Where the player's aim meets the world: the point and the entity hit.
bool aimHit(game::Vector3* position, game::Entity* entity);
// The effects of one shot.
void shotEffects();
void refillAllAmmo();
void removeAllAmmo();
// Turn Everything Off: Infinite Ammo, No Reload (the infinite clip cleared),
// the impact effect and One-Hit Kills off, and the gunplay values back to
// the game's (wmods::turnOffGunplay).
void turnOff();
// Before the copy goes: No Reload's bottomless clip taken back from the
// player unless the next copy restores it (kept, given the option's value).
void turnOffExcept(bool (*kept)(const void* value));

// Tests: the catalogue, options and timers back to the start of a load.
void resetForTests();

}  // namespace weapons
