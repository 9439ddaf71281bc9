// The known build's weapon memory: the player info and inventory object
// behind the wallet's lookups (the ped objects are the clothing layout's), the weapon definitions
// behind the carry reader's, and the weapon pool (objects 0x11D0 apart in
// private memory) whose ammo records are the player's ammo.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;

namespace tgweapons {
// The game functions' bodies (reached through the fixed code's jumps). The
// definitions give the table's weapons (weapontable.h) their game carry
// class: 3 long gun, 2 handgun, 1 melee, 9 throwable, 0 no place; the
// Shrewsbury Hobo has none.
uint64_t inventoryById(uint32_t id);
uint64_t definition(uint32_t hash);
// The player-info pointer's value (the objects made on first use).
uint64_t playerInfo(uint8_t* base);
// Gunplay: the weapon holder (0x4F3A1D0) and its weapon object (0x50975B0)
// with the recoil records; a kind's spread floats as they are now and as
// the game made them (which: 0 spread, 1 bloom while firing, 2 recovery,
// 3 per shot; -1 for no kind); a recoil record's 32 bytes in hex.
uint64_t weaponHolder(uint32_t field);
uint64_t weaponObject(uint64_t at, uint64_t zero);
float spreadValue(uint32_t hash, int which);
float gameSpreadValue(uint32_t hash, int which);
int recoilRecords();
std::string recoilBytes(int i);
// Makes the pools (in an image laid out as the game) and applies fixed-byte.
void place();
bool native(uint64_t id, NativeContext* ctx);
// fixed-byte HEX (one byte of the fixed code at that RVA changed),
// carry-fault HEX (the definition lookup faults for that weapon hash),
// gunplay-fault 0|1 (the weapon holder routine faults), gunplay-readonly 0|1
// (the last recoil record's last 16 bytes on a read-only page),
// gunplay-ped-field HEX (the player's game ped +0x9C).
int configure(const std::string& key, const std::string& value);
void dump(FILE* f);

// The pool's weapons: the player's pistol, rifle (vtable B), grenade,
// another owner's shotgun, an implausible bow, a revolver whose maximum is 0
// and a sniper rifle whose maximum is 100000; the other pool's three.
struct Weapon {
  uint64_t object;
  uint32_t hash, size, magazine, total, mirror;
  bool mine;
};
int weaponCount();
Weapon weapon(int i);
// Tests: every record as it was placed, the settings off.
void reset();
}  // namespace tgweapons
