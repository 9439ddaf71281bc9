// A gun read out of the story character's inventory: its copies, the chosen
// copy's subtree, its base part, what counts for its build and its setup.
#include <cstdio>

#include "core/log.h"
#include "wardrobe/wardrobe.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
// An index in the order listCopies reports. At -1 readWeapon chooses for itself; from 0 up it
// overrides that choice if such a copy is listed.
int g_forcedCopy = -1;

bool inWeaponSlot(uint32_t slot) {
  for (uint32_t s : kWeaponSlots)
    if (s == slot) return true;
  return false;
}

// Bounds the child loops however large the reported count is. With the limits used here, 512, 256
// and 128, a count of 9000 first drops to 8192 and then to the limit.
uint32_t capped(uint32_t count, uint32_t limit) {
  if (count > 8192) count = 8192;
  return count < limit ? count : limit;
}

// The ped's inventory id and its character's node.
bool characterOf(const game::Entity& ped, uint32_t* id, inventory::ItemGuid* node) {
  *id = wardrobe::inventoryIdOf(ped);
  // Zero and all bits set both count as having no inventory.
  if (*id == 0 || *id == 0xFFFFFFFFu) return false;
  return inventory::characterNode(ped, *id, node);
}
}  // namespace

int& forcedCopy() { return g_forcedCopy; }

// Walks the tree with its own stack and returns how many copies it found, which can exceed max;
// only the first max are stored, so callers must clamp before indexing. A null out just counts.
// The search does not go inside a matching gun.
int listCopies(uint32_t inventoryId, const inventory::ItemGuid& characterNode, uint32_t weapon, GunCopy* out,
               int max) {
  struct Node {
    inventory::ItemGuid guid;
    int depth;
  };
  std::vector<Node> stack{{characterNode, 0}};
  int found = 0, stored = 0, visits = 0;
  // The budget is tested between nodes, so the last node can run past it by up to 512 children.
  while (!stack.empty() && visits < 30000) {
    const Node node = stack.back();
    stack.pop_back();
    inventory::ItemInfo info;
    if (!inventory::getItem(inventoryId, node.guid, &info)) continue;
    const uint32_t children = capped(info.children(), 512);
    for (uint32_t i = 0; i < children; ++i) {
      inventory::ItemInfo child;
      ++visits;
      if (!inventory::getChild(inventoryId, node.guid, i, &child)) continue;
      if (child.hash() == weapon) {
        if (stored < max && out) out[stored++] = {child.guid(), child.slot(), child.equipped()};
        ++found;
      } else if (child.children() && node.depth < 6) {
        // Nodes down to depth 6 are opened. A container found inside a depth 6 node is compared
        // with the weapon but not searched.
        stack.push_back({child.guid(), node.depth + 1});
      }
    }
  }
  return found;
}

// Resets the result, picks one copy and lists what hangs under it. On false the result is still
// partly filled: the reason "inventory" leaves no copies, while "gun" keeps the count and the copy
// list.
bool readWeapon(const game::Entity& ped, uint32_t weapon, WeaponState& out, std::string* reason) {
  out = WeaponState{};
  out.weapon = weapon;
  uint32_t id = 0;
  inventory::ItemGuid node;
  const uint32_t rawId = wardrobe::inventoryIdOf(ped);
  if (!characterOf(ped, &id, &node)) {
    // The id was usable and only the character node was missing, so the id is still reported.
    if (rawId != 0 && rawId != 0xFFFFFFFFu) out.inventoryId = (int32_t)rawId;
    if (reason) *reason = "inventory";
    return false;
  }
  out.inventoryId = (int32_t)id;
  GunCopy copies[kMaxCopies];
  const int count = listCopies(id, node, weapon, copies, kMaxCopies);
  const int listed = count < kMaxCopies ? count : kMaxCopies;
  int chosen = -1;
  // Preference runs from an equipped copy in a weapon slot, to one merely in a weapon slot, to the
  // first copy found.
  for (int i = 0; i < listed && chosen < 0; ++i)
    if (inWeaponSlot(copies[i].slot) && copies[i].equipped) chosen = i;
  for (int i = 0; i < listed && chosen < 0; ++i)
    if (inWeaponSlot(copies[i].slot)) chosen = i;
  if (chosen < 0) chosen = 0;
  // Both bounds matter: the count can exceed the array. A forced copy need not lie in a weapon
  // slot.
  if (g_forcedCopy >= 0 && g_forcedCopy < count && g_forcedCopy < kMaxCopies) chosen = g_forcedCopy;
  out.copyCount = count;
  out.copyIndex = chosen;
  if (listed > 0) {
    out.copySlot = copies[chosen].slot;
    out.gunGuid = copies[chosen].guid;
  }
  for (int i = 0; i < listed; ++i) {
    // An equipped, chosen copy in slot 1A2B3C4D adds " >1A2B3C4D*", 11 characters at most.
    char piece[24];
    snprintf(piece, sizeof piece, " %s%08X%s", i == chosen ? ">" : "", (unsigned)copies[i].slot,
             copies[i].equipped ? "*" : "");
    out.copyList += piece;
  }
  inventory::ItemInfo gun;
  if (listed == 0 || !inventory::getItem(id, out.gunGuid, &gun)) {
    if (reason) *reason = "gun";
    return false;
  }
  struct Node {
    inventory::ItemGuid guid;
    int depth;
    uint32_t holder, topSlot;
  };
  std::vector<Node> stack{{out.gunGuid, 0, weapon, 0}};
  // Tested between nodes, so the list can end above 256, by at most 127 items.
  while (!stack.empty() && out.items.size() < 256) {
    const Node n = stack.back();
    stack.pop_back();
    inventory::ItemInfo info;
    if (!inventory::getItem(id, n.guid, &info)) continue;
    const uint32_t children = capped(info.children(), 128);
    for (uint32_t i = 0; i < children; ++i) {
      inventory::ItemInfo child;
      if (!inventory::getChild(id, n.guid, i, &child)) continue;
      FittedItem item;
      item.item = child.hash();
      item.slot = child.slot();
      item.holder = n.holder;
      // The slot directly under the gun is handed down unchanged, which lets onBuild tell which
      // base a deeper part belongs to.
      item.topSlot = n.depth == 0 ? child.slot() : n.topSlot;
      item.fitted = child.equipped();
      item.depth = n.depth;
      item.guid = child.guid();
      item.parentGuid = n.guid;
      out.items.push_back(item);
      // Only depths 0 and 1 are opened, so the deepest items listed are at depth 2.
      if (n.depth < 2 && child.children()) stack.push_back({item.guid, n.depth + 1, item.item, item.topSlot});
    }
  }
  return true;
}

// The values are listCopies positions, not a fresh numbering, so they can be used as forcedCopy.
std::vector<int> copiesOf(const game::Entity& ped, uint32_t weapon) {
  std::vector<int> result;
  uint32_t id = 0;
  inventory::ItemGuid node;
  if (!characterOf(ped, &id, &node)) return result;
  GunCopy copies[kMaxCopies];
  const int count = listCopies(id, node, weapon, copies, kMaxCopies);
  for (int i = 0; i < count && i < kMaxCopies; ++i)
    if (inWeaponSlot(copies[i].slot)) result.push_back(i);
  return result;
}

// A slot of 0 accepts a match in any slot. A fitted match ends the search; without one, the last
// unfitted match is what remains in out. When nothing matches, out is left untouched.
bool findChild(uint32_t inventoryId, const inventory::ItemGuid& owner, uint32_t part, uint32_t slot, FoundPart& out) {
  inventory::ItemInfo info;
  if (!inventory::getItem(inventoryId, owner, &info)) return false;
  const uint32_t children = capped(info.children(), 256);
  bool found = false;
  for (uint32_t i = 0; i < children; ++i) {
    inventory::ItemInfo child;
    if (!inventory::getChild(inventoryId, owner, i, &child)) continue;
    if (child.hash() != part || (slot && child.slot() != slot)) continue;
    out.guid = child.guid();
    out.slot = child.slot();
    out.fitted = child.equipped();
    out.holder = info.hash();
    found = true;
    if (out.fitted) break;
  }
  return found;
}

const PartRow* findOption(const WeaponRow& row, uint32_t part) {
  for (uint16_t s = 0; s < row.slotCount; ++s) {
    const SlotRow& slot = kSlotRows[row.firstSlot + s];
    // Slots with a palette take finishes, which have no run of parts to search.
    if (slot.palette >= 0) continue;
    for (uint16_t o = 0; o < slot.optionCount; ++o)
      if (kPartRows[slot.firstOption + o].hash == part) return &kPartRows[slot.firstOption + o];
  }
  return nullptr;
}

bool hasParts(uint32_t weapon) { return rowOf(weapon) != nullptr; }

// The standard base wins even when it is not fitted, then the first fitted candidate, then the
// first of any kind. The pointer leads into the state's own items, so it lasts only as long as
// they do; it is null when nothing qualifies.
const FittedItem* currentBase(const WeaponState& state) {
  const WeaponRow* row = rowOf(state.weapon);
  const uint32_t baseSlot = row ? row->baseSlot : 0, standard = row ? row->standardBase : 0;
  const FittedItem *first = nullptr, *fitted = nullptr;
  for (const FittedItem& item : state.items) {
    if (item.depth != 0 || (baseSlot && item.slot != baseSlot)) continue;
    if (standard && item.item == standard) return &item;
    if (!first) first = &item;
    if (!fitted && item.fitted) fitted = &item;
  }
  return fitted ? fitted : first;
}

// Prefers what is really fitted in the base slot, where currentBase would return an unfitted
// standard base first.
const FittedItem* fittedBase(const WeaponState& state) {
  const WeaponRow* row = rowOf(state.weapon);
  if (row && row->baseSlot && row->standardBase)
    for (const FittedItem& item : state.items)
      if (item.depth == 0 && item.slot == row->baseSlot && item.fitted) return &item;
  return currentBase(state);
}

// Without a known base slot everything counts. Otherwise a direct child must sit in that slot, and
// a deeper item must descend from it.
bool onBuild(const FittedItem& item, const WeaponRow* row) {
  const uint32_t b = row ? row->baseSlot : 0;
  if (item.depth == 0) return b == 0 || item.slot == b;
  return b == 0 || item.topSlot == b;
}

// On success there is one pair for each slot row of the weapon, in table order, with 0 for a slot
// that has nothing fitted. If several fitted items match a slot, the last one read is kept. On
// failure only the weapon is set.
bool captureSetup(const game::Entity& ped, uint32_t weapon, Setup& out) {
  out = Setup{};
  out.weapon = weapon;
  const WeaponRow* row = rowOf(weapon);
  WeaponState state;
  if (!row || !readWeapon(ped, weapon, state, nullptr)) return false;
  const FittedItem* base = fittedBase(state);
  out.base = base ? base->item : 0;
  for (uint16_t s = 0; s < row->slotCount; ++s) {
    const SlotRow& slot = kSlotRows[row->firstSlot + s];
    uint32_t part = 0;
    for (const FittedItem& item : state.items)
      if (item.slot == slot.hash && item.fitted && onBuild(item, row)) part = item.item;
    out.pairs.emplace_back(slot.hash, part);
  }
  return true;
}

}  // namespace wmods
