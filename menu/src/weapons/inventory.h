// The story characters' game inventory, read through its three natives:
// the root, the character's node, items and children, searches and counts.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/native.h"

namespace inventory {

struct ItemGuid {
  uint64_t lo = 0, hi = 0;
  bool empty() const { return !lo && !hi; }
};

// The 128-byte record the natives fill (only these fields are read).
struct ItemInfo {
  uint8_t bytes[128];
  ItemGuid guid() const;
  uint32_t hash() const;  // +16
  ItemGuid parent() const;  // +20
  uint32_t slot() const;  // +36; a character node's owner id
  bool equipped() const;  // +40 nonzero
  uint32_t children() const;  // +56
};
static_assert(sizeof(ItemInfo) == 128, "the natives fill 128 bytes");

struct FoundItem {
  ItemGuid guid;
  uint32_t slot = 0;
  uint32_t parentHash = 0;  // the item hash of the node it hangs off
  bool equipped = false;
};

constexpr uint32_t kCharacterNode = 0x4F31C2D3;
constexpr uint32_t kWardrobeItem = 0x350BCC77, kWardrobeSlot = 0x3DABBFA7;
constexpr uint32_t kCashItem = 0x7C407083, kCashSlot = 0xF8248DC6;

bool getItem(uint32_t inventory, const ItemGuid& item, ItemInfo* out);
bool getChild(uint32_t inventory, const ItemGuid& item, uint32_t index, ItemInfo* out);
// The GUID of an item by hash and slot under parent (empty: anywhere).
bool guidOf(uint32_t inventory, const ItemGuid& parent, uint32_t item, uint32_t slot, ItemGuid* out);
bool rootGuid(uint32_t inventory, ItemGuid* out);
bool characterNode(const game::Entity& ped, uint32_t inventory, ItemGuid* out);
// Searches start's subtree; slot 0 matches any slot; with count every match
// is counted, without it the first match ends the search.
bool findItem(uint32_t inventory, const ItemGuid& start, uint32_t item, FoundItem* out, uint32_t slot = 0,
              int* count = nullptr);
bool findCharacterItem(const game::Entity& ped, uint32_t inventory, uint32_t item, FoundItem* out);
// Held counts by item hash: the root's own items and the character's subtree.
bool countItems(const game::Entity& ped, std::unordered_map<uint32_t, int>* counts, int* visited = nullptr);

}  // namespace inventory
