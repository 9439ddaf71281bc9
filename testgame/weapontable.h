// The game's weapons and unique variants: the stand-in's own copy (the menu
// keeps its own; a test compares the two entry by entry).
#pragma once
#include <cstddef>
#include <cstdint>

namespace tgweapontable {
constexpr size_t kWeaponCount = 130, kVariantCount = 130;
enum CarryClass { kNoPlace = -1, kLongGun = 0, kHandgun = 1, kMelee = 2, kThrowable = 3 };
// Places of each carry class a ped has; throwables of four kinds side by side.
constexpr int kPlaces[4] = {2, 2, 1, 4};

struct GameWeapon {
  uint32_t hash;
  uint32_t category;
  int carryClass;
  const char* name;
};
struct GameVariant {
  uint32_t part, weapon, slot;
  const char* name;
};
extern const GameWeapon kGameWeapons[kWeaponCount];
extern const GameVariant kGameVariants[kVariantCount];
}  // namespace tgweapontable
