// The story characters' game inventories, one tree each behind the three
// inventory natives (Jason's id 7, Lucia's 8, other peds -1): a root with the
// wardrobe item, in Jason's the cash item (the wallet), shared items and two
// character nodes with their own items below them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testgame/world.h"

struct NativeContext;

namespace tginventory {
constexpr uint32_t kPlayerInventory = 7, kLuciaInventory = 8;
constexpr uint32_t kPhoneType = 0x851847C4;
bool native(uint64_t id, NativeContext* ctx);
// wallet-cash N (the cash item's amount, -1 no cash item), lucia-wallet-cash N
// (Lucia's own cash item in her inventory, -1 none: the default), inv-no-wardrobe 0|1,
// inv-wide N (a bag of N items under the character's node), inv-deep N (a
// chain of N nested items under it), inv-wardrobes N (1: each character's
// wardrobe under their node; 2: also one of Lucia's under her node in Jason's
// inventory), inv-root-children N (N more items under Jason's root, then a
// node with a wardrobe), inv-wardrobe-entries N (filler entries in Jason's),
// inv-catalogue 0|1 (the catalogue items the character holds at the start),
// inv-count-extra N (added to every answer of the item count native),
// inv-guns N (1: the Duke 1922 in a stash and in a weapon slot, with parts;
// 2: the carried copy equipped; 3: also the first copy in a weapon slot,
// without a base part), guns-variant-room N (the variant offers
// part slots with that room), guns-variant-once 1 (the variant is offered
// by the next slot search only: its slot is gone when the part is booked),
// inv-equip-frames N (an equip or unequip lands N frames later),
// inv-equip-never HASH (equips and unequips of that item never land),
// inv-phone-case HASH (a give of that item puts it under the character as a
// phone case, type kPhoneType), inv-phone-case-owned HASH (also held from the start).
// inv-give-never HASH (a give of that clothing item never reaches the wardrobe).
int configure(const std::string& key, const std::string& value);
void reset();
// Lands the equips that are due.
void frame();
void dump(FILE* f);
int64_t walletCash();
// Items the player's character gets (the weapons given), kept across rebuilds.
void addPlayerItem(uint32_t hash, uint32_t slot);
void removePlayerItem(uint32_t hash, uint32_t slot);
// A give of a phone case to the player's character; false for other items.
bool givePhoneCase(const world::Entity& ped, uint32_t hash);
// A clothing item given to a story character's ped: a new entry of its
// wardrobe, not equipped; false when the ped has no wardrobe.
bool giveClothing(const world::Entity& ped, uint32_t hash);
// The item hash of the item with that 16-byte GUID in that inventory.
bool hashOfGuid(uint32_t inventory, const void* guid, uint32_t* hash);

// Adds count items of hash in slot under the item (lo, hi); false when the
// inventory has no such item.
bool addUnder(uint32_t inventory, uint64_t lo, uint64_t hi, uint32_t hash, uint32_t slot, int count);
struct Owner {
  uint64_t lo, hi;
  uint32_t hash;
};
// The story character's node of that inventory, then the items under it that
// take parts (its weapons).
std::vector<Owner> owners(uint32_t inventory);
// Items of that hash in the inventory, the other character's aside.
int countOf(uint32_t inventory, uint32_t hash);
}  // namespace tginventory

// The stand-in's weapon parts hashes of the Duke 1922 (the slots, base part
// and variant are the game's; the parts the synthetic set's).
namespace tgguns {
constexpr uint32_t kDuke = 0x63701876, kDukeBaseSlot = 0x5EA59A44, kDukeBase = 0x3CA840BD, kSilver = 0x0094BE96;
constexpr uint32_t kDukeWeaponSlot = 0xB0D77466, kStashSlot = 0x0000A5A5, kStrap = 0xE5000001;
constexpr uint32_t kBarrelSlot = 0x907F4F9E, kGripSlot = 0x2C3AF0A6, kMuzzleSlot = 0xF7503AE7;
constexpr uint32_t kHeavyBarrel = 0xCCE50E65, kModernGrip = 0xDF6298F6, kDukeCompensator = 0x50D73239,
                   kThreadCap = 0x258BDBA3;
constexpr uint32_t kMagwellSlot = 0xD48E6F13, kFrameSlot = 0xA0372EEC, kLightSlot = 0xC81B0D17,
                   kDetailsSlot = 0x197D1EB0;
constexpr uint32_t kFlared = 0xD7E2B6D9, kTactical = 0x850F2BBE, kBrighthour = 0xA99B8491, kDetailsFinish = 0x228EEC7B,
                   kOtherFinish = 0x14214FA0;
struct Offer {
  uint64_t lo, hi;
  int64_t room;
  uint32_t type;
};
// The slots the Duke's copies offer for a part; false for items that aren't
// parts the stand-in knows.
bool offers(uint32_t hash, std::vector<Offer>* out);
bool isPartSlot(uint32_t slot);
}  // namespace tgguns
