/*
 * Reads the inventory as a tree of items, each addressed by its GUID and fetched as one 128-byte
 * record. rootGuid finds the top by climbing from a known item, characterNode picks the
 * character's branch below it, and findItem searches from there through walk. countItems joins the
 * root's own items with that branch. Nothing is cached, so every call reads the game's current
 * state, and fixed limits bound each loop.
 */
#include "weapons/inventory.h"

#include <cstring>
#include <vector>

#include "core/log.h"
#include "wardrobe/wardrobe.h"

namespace inventory {
namespace {
constexpr uint64_t kGetItem = 0x3B546F7668FF1710ull;   // INVENTORY_GET_INVENTORY_ITEM
constexpr uint64_t kGetChild = 0xD4C7C4BB3265B7A0ull;  // _INVENTORY_GET_INVENTORY_ITEM_CHILD
constexpr uint64_t kGuidOf = 0xE7A37576779202C1ull;    // INVENTORY_GET_GUID_FROM_ITEMID
constexpr uint32_t kMostChildren = 8192, kMostVisited = 30000, kMostDepth = 8, kMostUp = 16;

// The GUID followed by 16 zero bytes, as every item argument.
struct Block {
  uint64_t w[4] = {};
  explicit Block(const ItemGuid& g) { w[0] = g.lo, w[1] = g.hi; }
};
uint32_t u32(const uint8_t* b, int at) {
  uint32_t v;
  memcpy(&v, b + at, 4);
  return v;
}
// Copied with memcpy because the parent GUID sits at +20, which isn't a multiple of 8.
ItemGuid guidAt(const uint8_t* b, int at) {
  ItemGuid g;
  memcpy(&g.lo, b + at, 8);
  memcpy(&g.hi, b + at + 8, 8);
  return g;
}
struct Entry {
  ItemGuid guid;
  uint32_t hash, depth;
};

// Expands start's subtree depth first, last child first; visit(child, parent
// hash) is called for every fetched child and answers false to stop.
template <typename Visit>
void walk(uint32_t inventory, const ItemGuid& start, uint32_t startHash, int* visited, Visit visit) {
  std::vector<Entry> stack{{start, startHash, 0}};
  ItemInfo node, child;
  // The limit is tested between nodes, not between children: with 29999 visited, one more node can
  // still add up to 8192.
  while (!stack.empty() && *visited < (int)kMostVisited) {
    const Entry e = stack.back();
    stack.pop_back();
    if (!getItem(inventory, e.guid, &node)) continue;
    for (uint32_t i = 0; i < node.children() && i < kMostChildren; ++i) {
      if (!getChild(inventory, e.guid, i, &child)) continue;
      ++*visited;
      if (!visit(child, e.hash)) return;
      // start has depth 0 and nodes down to depth 8 are expanded, so items up to nine levels below
      // start are visited.
      if (child.children() && e.depth < kMostDepth) stack.push_back({child.guid(), child.hash(), e.depth + 1});
    }
  }
}
}  // namespace

ItemGuid ItemInfo::guid() const { return guidAt(bytes, 0); }
uint32_t ItemInfo::hash() const { return u32(bytes, 16); }
ItemGuid ItemInfo::parent() const { return guidAt(bytes, 20); }
uint32_t ItemInfo::slot() const { return u32(bytes, 36); }
bool ItemInfo::equipped() const { return bytes[40] != 0; }
uint32_t ItemInfo::children() const { return u32(bytes, 56); }

bool getItem(uint32_t inventory, const ItemGuid& item, ItemInfo* out) {
  // Zeroed first, so a field the native leaves alone reads as 0: no children and an empty GUID.
  memset(out, 0, sizeof *out);
  const Block b(item);
  return (uint32_t)game::invokeNative(kGetItem, inventory, (const void*)b.w, (const void*)out->bytes, false) != 0;
}

bool getChild(uint32_t inventory, const ItemGuid& item, uint32_t index, ItemInfo* out) {
  memset(out, 0, sizeof *out);
  const Block b(item);
  return (uint32_t)game::invokeNative(kGetChild, inventory, (const void*)b.w, index, (const void*)out->bytes) != 0;
}

bool guidOf(uint32_t inventory, const ItemGuid& parent, uint32_t item, uint32_t slot, ItemGuid* out) {
  const Block p(parent);
  Block found{ItemGuid{}};
  if ((uint32_t)game::invokeNative(kGuidOf, inventory, (const void*)p.w, item, slot, (const void*)found.w) == 0)
    return false;
  out->lo = found.w[0], out->hi = found.w[1];
  return true;
}

// Looks up the wardrobe, or the wallet if that fails, and follows parents upwards from it. out is
// written only on success.
bool rootGuid(uint32_t inventory, ItemGuid* out) {
  ItemGuid at;
  if (!guidOf(inventory, ItemGuid{}, kWardrobeItem, kWardrobeSlot, &at) &&
      !guidOf(inventory, ItemGuid{}, kCashItem, kCashSlot, &at)) {
    util::log("inventory %d: neither the wardrobe nor the wallet found", (int)inventory);
    return false;
  }
  ItemInfo info;
  // Ends at the node without a parent. The 16 steps keep a circle of parents from looping forever,
  // and a failed read stops the climb at the node reached so far.
  for (uint32_t i = 0; i < kMostUp; ++i) {
    if (!getItem(inventory, at, &info) || info.parent().empty()) break;
    at = info.parent();
  }
  *out = at;
  return true;
}

bool characterNode(const game::Entity& ped, uint32_t inventory, ItemGuid* out) {
  ItemGuid root;
  if (!rootGuid(inventory, &root)) return false;
  wardrobe::CharacterWardrobe w;
  // Stays 0 when the ped's wardrobe isn't found; the first character node is then taken unless one
  // has slot 0.
  const uint32_t owner = wardrobe::findCharacterWardrobe(ped, w, nullptr, -1) ? w.ownerSlot : 0;
  ItemInfo info, child;
  if (!getItem(inventory, root, &info)) return false;
  bool taken = false;
  ItemGuid pick;
  uint32_t n = info.children();
  for (uint32_t i = 0; i < n && i < kMostChildren; ++i) {
    // The first character node is kept as a fallback, and a later one replaces it only if its slot
    // is the owner's. With nodes for 5 and 7, owner 7 gets the second and owner 9 the first.
    if (getChild(inventory, root, i, &child) && child.hash() == kCharacterNode && (!taken || child.slot() == owner)) {
      pick = child.guid();
      taken = true;
      if (child.slot() == owner) break;
    }
    // The count is read again after every child.
    if (getItem(inventory, root, &info)) n = info.children();
  }
  if (taken) *out = pick;
  return taken;
}

bool findItem(uint32_t inventory, const ItemGuid& start, uint32_t item, FoundItem* out, uint32_t slot, int* count) {
  ItemInfo first;
  if (!getItem(inventory, start, &first)) return false;
  int matches = 0, visited = 0;
  walk(inventory, start, first.hash(), &visited, [&](const ItemInfo& c, uint32_t parentHash) {
    if (c.hash() != item || (slot && c.slot() != slot)) return true;
    // Only the first match fills out; later ones just raise the count. Without a match out is left
    // as it was.
    if (matches++ == 0) {
      out->guid = c.guid();
      out->slot = c.slot();
      out->parentHash = parentHash;
      out->equipped = c.equipped();
    }
    return count != nullptr;
  });
  if (count) *count = matches;
  return matches > 0;
}

bool findCharacterItem(const game::Entity& ped, uint32_t inventory, uint32_t item, FoundItem* out) {
  ItemGuid node;
  return characterNode(ped, inventory, &node) && findItem(inventory, node, item, out, 0, nullptr);
}

// counts is emptied and visited set to 0 before anything can fail, so a false result leaves no old
// numbers behind.
bool countItems(const game::Entity& ped, std::unordered_map<uint32_t, int>* counts, int* visited) {
  counts->clear();
  if (visited) *visited = 0;
  const uint32_t inventory = wardrobe::inventoryIdOf(ped);
  if (inventory == 0xFFFFFFFFu) return false;
  ItemGuid root, node;
  ItemInfo info, child;
  if (!rootGuid(inventory, &root) || !characterNode(ped, inventory, &node) || !getItem(inventory, root, &info))
    return false;
  int seen = 0;
  for (uint32_t i = 0; i < info.children() && i < kMostChildren; ++i) {
    if (!getChild(inventory, root, i, &child)) continue;
    ++seen;
    // Character nodes are passed over here, and only the ped's own is walked below, so what hangs
    // under another character isn't counted.
    if (child.hash() != kCharacterNode) ++(*counts)[child.hash()];
  }
  ItemInfo start;
  // seen is carried into the walk, so the root's children use up part of its limit: 100 of them
  // leave 29900. If the node can't be read, the root's items alone are the result.
  if (getItem(inventory, node, &start))
    walk(inventory, node, start.hash(), &seen, [&](const ItemInfo& c, uint32_t) {
      ++(*counts)[c.hash()];
      return true;
    });
  if (visited) *visited = seen;
  return true;
}

}  // namespace inventory
