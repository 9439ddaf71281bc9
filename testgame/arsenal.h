// The player's weapons from the game's weapon table: places by carry class
// (2 long guns, 2 handguns, 1 melee, 4 throwables), the give task's weapon
// gives, the weapon in hand, ammo, the infinite clip, drops, and the scripted
// shooting and aim hit the gun modes read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/world.h"

struct NativeContext;

namespace tgarsenal {
constexpr uint32_t kWeaponSlot = 0x7A78C04D;
bool native(uint64_t id, NativeContext* ctx);
// A give task's weapon give: true when the give was the arsenal's (the
// player and a weapon of the table), whether or not it arrived.
bool give(const world::Entity& ped, uint32_t hash, const uint64_t* words);
// weapon-refuse HEX (IS_WEAPON_VALID says no; "none" clears), weapon-hold-refuse
// HEX (SET_CURRENT_PED_WEAPON leaves that one out of the hands), weapon-guid-refuse
// 0|1 (so does the switch by GUID), player-weapon HEX
// (carried, as given), player-hand HEX (a carried one into the hands),
// removal-also-takes HEX (removing a carry class takes that one too),
// removal-takes-nothing 0|1, give-refuse HEX (its gives find no room),
// player-shooting 0|1, shot-at "X Y Z" (the aim ray hits there;
// "none" misses), shot-entity N (the hit is the N-th entity, 0 the world).
int configure(const std::string& key, const std::string& value);
void reset();
void dump(FILE* f);

// Tests: what the natives did.
struct Counts {
  int ammoSets = 0, clipSets = 0, clipClears = 0, refills = 0, drops = 0, holdCalls = 0, guidHolds = 0;
};
Counts counts();
// _REMOVE_PED_WEAPONS_OF_TYPE takes the class's weapons 3 frames later.
int carried();
uint32_t inHand();
bool carries(uint32_t hash);
int32_t ammoOf(uint32_t hash);
bool infiniteClip();
}  // namespace tgarsenal
