/*
 * Simulates the inventories of two story characters as trees of items, and answers the game's
 * inventory and collection natives from them. The trees are rebuilt from the settings, the wallet
 * amounts and the lists of given items whenever one of those changes through configure, reset or
 * most of the give and remove calls. Natives find items by GUID and read or change them in place,
 * so a rebuild loses equipped flags that aren't in those inputs. Delayed equips wait in a queue
 * that frame() applies, so it has to run as the world's frame count advances. One recursive mutex
 * guards this state, and the part offers at the end read the same trees under it.
 */
#include "testgame/inventory.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/items.h"
#include "testgame/joaat.h"
#include "testgame/outfits.h"
#include "testgame/wallet.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"

namespace tginventory {
namespace {
using callargs::Call;

// A node in one tree's vector. Parent and children are indices into that same vector, not
// pointers, so they survive its reallocation; they hold until the tree is cleared.
struct Item {
  uint64_t lo, hi;
  uint32_t hash;
  int parent;  // -1 the root
  uint32_t slot;
  uint8_t equipped;
  std::vector<int> children;
};
struct Settings {
  bool noWardrobe = false;
  int wide = 0, deep = 0;
  int wardrobes = 0, rootChildren = 0, wardrobeEntries = 0;
  // guns: 1 or more adds the two Duke copies, 2 or more equips the carried one, 3 or more puts the
  // first copy in a weapon slot without its base part.
  int guns = 0, variantRoom = 0;
  bool variantOnce = false;
  bool catalogue = false;
  int countExtra = 0;
  int equipFrames = 0;      // frames until an equip or unequip lands
  uint32_t equipNever = 0;  // the item whose equips never land
  std::vector<uint32_t> phoneCases;  // items a give puts on the character's phone
  std::vector<uint32_t> phoneOwned;  // phone cases the character holds at the start
  uint32_t giveNever = 0;   // the clothing item a give never brings into the wardrobe
};
// An equip or unequip on its way: the tree, the item's GUID, the state.
struct Equip {
  // The world frame from which the change may land.
  int64_t at;
  int tree;
  uint64_t lo, hi;
  uint8_t equipped;
};
// Entries name their item by GUID rather than by index or pointer, as the tree may be rebuilt
// before they land.
std::vector<Equip> equips;
// The player's given items (hash, slot), under Jason's node.
std::vector<std::pair<uint32_t, uint32_t>> given;
// Clothing given into a wardrobe: (the body item of its character, item).
std::vector<std::pair<uint32_t, uint32_t>> givenClothes;
// Recursive because functions holding it call others that lock it too: dump() calls countOf(), and
// so does the count native run by native().
std::recursive_mutex mutex;
Settings s;
// Lucia's own wallet: her cash item's amount (-1: none, the default).
int64_t luciaCash = -1;
// The collection's found counts by item hash.
std::unordered_map<uint32_t, int> found;
// Only items with a nonzero found count get an entry; readers treat a missing one as 0.
void resetFound() {
  found.clear();
  for (const tgitems::GameItem& g : tgitems::kGameItems)
    if (g.found) found[g.hash] = g.found;
}
// 0 stands for "in no collection", and callers test for it.
uint32_t collectionOf(uint32_t hash) {
  for (const tgitems::GameItem& g : tgitems::kGameItems)
    if (g.hash == hash) return g.collection;
  return 0;
}
// One tree per story character's inventory: Jason's, Lucia's.
std::vector<Item> trees[2];
// The tree that add() appends to. It must point into trees, since add() derives the tree's number
// from items - trees; code that redirects it for a single addition puts it back.
std::vector<Item>* items = &trees[0];

// Appends an item and links it to its parent, which must already be in the current tree. The GUID
// comes from the place: the first item gets lo 0x1000, the third 0x1002, and the lowest bit of hi
// tells the two trees apart.
int add(int parent, uint32_t hash, uint32_t slot, uint8_t equipped = 0) {
  const uint64_t hi = 0x54474E49564E4900ull | (uint64_t)(items - trees);
  Item it{0x1000 + items->size(), hi, hash, parent, slot, equipped, {}};
  items->push_back(it);
  const int at = (int)items->size() - 1;
  // The parent is reached by index after the push_back, because that call may have moved the whole
  // vector.
  if (parent >= 0) (*items)[parent].children.push_back(at);
  return at;
}

// A character's wardrobe under its node: the body item, pieces (equipped
// 1) and filler entries; a hat held twice, the second copy equipped.
void addWardrobe(int node, uint32_t body, std::initializer_list<std::pair<const char*, int>> pieces, int filler) {
  const int w = add(node, 0x350BCC77, 0x3DABBFA7);
  add(w, body, 0x3DABBFA7, 1);
  // Pieces are hashed from their names, and each one's number becomes its equipped flag.
  for (const auto& p : pieces) add(w, tghash::joaat(p.first), 0x5107, (uint8_t)p.second);
  for (int i = 0; i < filler; ++i) add(w, 0xE1000000u + (uint32_t)i, 0x5107);
  // Replays the clothing given earlier, which a rebuild would otherwise lose.
  for (const auto& [owner, hash] : givenClothes)
    if (owner == body) add(w, hash, 0x5107);
}

// The Duke 1922 twice under Jason's node: a copy in a stash (listed first)
// and one in a weapon slot, equipped with guns 2. The carried one's base slot
// holds the standard base part and the unique variant (fitted); parts under
// either, one booked but not fitted, and an item directly under the gun in
// another slot with a fitted child (neither on the gun's build).
void addDukeCopies(int node) {
  using namespace tgguns;
  // With guns 3 the first copy sits in a weapon slot too, without a base part.
  const int first = add(node, kDuke, s.guns > 2 ? 0x7A78C04D : kStashSlot);
  // With guns 3 the first copy has no children, so offers() finds no part slots on it.
  if (s.guns < 3) add(first, kDukeBase, kDukeBaseSlot, 1);
  const int gun = add(node, kDuke, kDukeWeaponSlot, s.guns > 1 ? 1 : 0);
  const int base = add(gun, kDukeBase, kDukeBaseSlot, 0);
  const int variant = add(gun, kSilver, kDukeBaseSlot, 1);
  add(base, kHeavyBarrel, kBarrelSlot, 1);
  add(base, kModernGrip, kGripSlot, 1);
  add(base, kThreadCap, kMuzzleSlot, 0);
  add(base, kDetailsFinish, kDetailsSlot, 1);
  add(variant, kDukeCompensator, kMuzzleSlot, 1);
  const int strap = add(gun, kStrap, kGripSlot, 1);
  add(strap, kThreadCap, kMuzzleSlot, 1);
}

// Jason's root: the wardrobe, the cash item, Lucia's node (slot 1) before
// Jason's (slot 0), two shared items. Jason's: a weapon (equipped 2) with a
// part, two of one item, a box of slot 5 holding one of slot 6 holding a weapon.
void buildJason() {
  items = &trees[0];
  // Clearing drops equipped flags and items added straight to the tree; what should survive has to
  // come from the settings or the given lists.
  items->clear();
  const int root = add(-1, 0x0B1B0001, 0);
  if (!s.noWardrobe) add(root, 0x350BCC77, 0x3DABBFA7);
  // A negative amount means no cash item at all, while 0 gives an item with amount 0.
  if (tgwallet::walletCash() >= 0) {
    const int cash = add(root, 0x7C407083, 0xF8248DC6);
    const uint8_t guid[16] = {0xCA, 0x54, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Replaces the GUID made from the item's place with a fixed one, so find() reaches this item
    // through its full search.
    memcpy(&(*items)[cash].lo, guid, 8);
    memcpy(&(*items)[cash].hi, guid + 8, 8);
  }
  const int lucia = add(root, 0x4F31C2D3, 1);
  const int jason = add(root, 0x4F31C2D3, 0);
  add(root, 0xA0000001, 0);
  add(root, 0xA0000001, 0);
  add(lucia, 0xA0000003, 0);
  add(lucia, 0xB0000001, 0x51);
  const int gun = add(jason, 0xB0000001, 0x51, 2);
  add(gun, 0xC0000001, 0x61);
  add(jason, 0xA0000002, 0);
  add(jason, 0xA0000002, 0);
  const int box = add(jason, 0xE0000001, 5);
  const int inner = add(box, 0xE0000001, 6);
  add(inner, 0xB0000001, 7);
  if (s.wide > 0) {
    const int bag = add(jason, 0xD0000002, 0);
    for (int i = 0; i < s.wide; ++i) add(bag, 0xF0000001, 0);
  }
  // Each item goes under the one before it: deep 3 gives a chain of three nested items below
  // Jason's node.
  for (int i = 0, at = jason; i < s.deep; ++i) at = add(at, 0xD0000003, 0);
  // Replays addPlayerItem() and givePhoneCase(), which record here and then rebuild.
  for (const auto& [hash, slot] : given) add(jason, hash, slot);
  for (uint32_t hash : s.phoneOwned) add(jason, hash, kPhoneType);
  if (s.guns > 0) addDukeCopies(jason);
  if (s.wardrobes > 1) addWardrobe(lucia, 0xF31883A7, {{"tg_dress_a", 1}}, 0);
  if (s.wardrobes > 0)
    addWardrobe(jason, 0x28B9713F,
                {{"tg_shirts_a", 1}, {"tg_pants_a", 1}, {"tg_shoes_a", 1}, {"tg_jackets_a", 0}, {"tg_hats_a", 0},
                 {"tg_hats_a", 1}},
                s.wardrobeEntries);
  // A wide root whose last node (beyond the 64th child) holds a wardrobe.
  for (int i = 0; i < s.rootChildren; ++i) add(root, 0xA0000009, 0);
  // The wardrobe hangs under an extra character node with slot 9, so the searches for slots 0 and
  // 1 in owners() and countOf() pass over it.
  if (s.rootChildren > 0) addWardrobe(add(root, 0x4F31C2D3, 9), 0x28B9713F, {{"tg_shoes_a", 1}}, 0);
  if (s.catalogue)
    for (const tgitems::GameItem& g : tgitems::kGameItems)
      for (int i = 0; i < g.held; ++i) add(jason, g.hash, 0);
}

// Lucia's root: the wardrobe, Jason's node (slot 1) before hers (slot 0),
// one shared item. Jason's here: two of one item and a weapon. Hers: three
// of one item and a weapon.
void buildLucia() {
  items = &trees[1];
  items->clear();
  const int root = add(-1, 0x0B1B0002, 0);
  if (!s.noWardrobe) add(root, 0x350BCC77, 0x3DABBFA7);
  // Lucia's amount is kept in this file, not in the wallet module; any negative setting is stored
  // as -1.
  if (luciaCash >= 0) {
    const int cash = add(root, 0x7C407083, 0xF8248DC6);
    const uint8_t guid[16] = {0xCA, 0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    memcpy(&(*items)[cash].lo, guid, 8);
    memcpy(&(*items)[cash].hi, guid + 8, 8);
  }
  const int jason = add(root, 0x4F31C2D3, 1);
  const int lucia = add(root, 0x4F31C2D3, 0);
  add(root, 0xA0000004, 0);
  add(jason, 0xA0000002, 0);
  add(jason, 0xA0000002, 0);
  add(jason, 0xB0000001, 0x51);
  for (int i = 0; i < 3; ++i) add(lucia, 0xA0000003, 0);
  add(lucia, 0xB0000002, 0x51, 1);
  if (s.wardrobes > 0) addWardrobe(lucia, 0xF31883A7, {{"tg_dress_a", 1}, {"tg_shoes_a", 1}}, 0);
}

// Jason's tree is built last, which leaves items pointing at it.
void build() {
  buildLucia();
  buildJason();
}

// The inventory of that id (Jason's or Lucia's), null for another.
std::vector<Item>* tree(uint32_t id) {
  return id == kPlayerInventory ? &trees[0] : id == kLuciaInventory ? &trees[1] : nullptr;
}
// A story character's ped has its character's inventory; other peds none.
int32_t idOf(const world::Entity& ped) {
  // Compares both parts of the entity. One with both parts zero counts as no ped, so an absent
  // character doesn't match a zero argument.
  const auto same = [&](uint32_t who) {
    const world::Entity p = custody::characterPed(who);
    return (p.a || p.b) && p.a == ped.a && p.b == ped.b;
  };
  if (same(custody::kJason)) return (int32_t)kPlayerInventory;
  if (same(custody::kLucia)) return (int32_t)kLuciaInventory;
  return -1;
}
// Fills the trees before any configure() call. It is defined after the variables it uses because
// the statics of one file are constructed in order.
struct Init {
  Init() {
    resetFound();
    build();
  }
} init;

// Checks that n bytes at p are committed, writable and inside a single memory region, so that a
// bad output pointer from a caller makes the native return false instead of crashing. A block that
// runs into a second region is refused.
bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// Returns the index of the item with that 16-byte GUID, or -1, also for a null tree or block, so
// callers can pass the result of tree() unchecked.
int find(const std::vector<Item>* items, const void* block) {
  uint64_t g[2] = {};
  if (!items || !block) return -1;
  memcpy(g, block, 16);
  // Most GUIDs are made from the item's place.
  const uint64_t guess = g[0] - 0x1000;
  // Tries the item's likely place first: lo 0x1005 is tested against index 5. A lo below 0x1000
  // wraps to a huge number and fails the bound. Comparing hi as well keeps one tree's GUID from
  // matching in the other.
  if (guess < items->size() && (*items)[guess].lo == g[0] && (*items)[guess].hi == g[1]) return (int)guess;
  // Needed for the cash items, whose GUIDs don't follow from their place.
  for (size_t i = 0; i < items->size(); ++i)
    if ((*items)[i].lo == g[0] && (*items)[i].hi == g[1]) return (int)i;
  return -1;
}
// Climbs the parent links, so it covers any depth. An item isn't below itself.
bool below(const std::vector<Item>& items, int item, int parent) {
  for (int at = items[item].parent; at >= 0; at = items[at].parent)
    if (at == parent) return true;
  return false;
}
// Writes the 128-byte record of an item: GUID at 0, hash at 16, parent's GUID at 20, slot at 36,
// equipped at 40, cash amount at 48, child count at 56. Fields not set are zero, as is the
// parent's GUID for the root. The caller checks that out is writable.
void fill(const std::vector<Item>& items, int i, void* out) {
  uint8_t b[128] = {};
  const Item& it = items[i];
  memcpy(b, &it.lo, 8);
  memcpy(b + 8, &it.hi, 8);
  memcpy(b + 16, &it.hash, 4);
  if (it.parent >= 0) {
    memcpy(b + 20, &items[it.parent].lo, 8);
    memcpy(b + 28, &items[it.parent].hi, 8);
  }
  memcpy(b + 36, &it.slot, 4);
  b[40] = it.equipped;
  if (it.hash == 0x7C407083) {
    // The address of items picks the wallet, so fill() must be given the tree itself and not a
    // copy.
    const int32_t amount = (int32_t)(&items == &trees[1] ? luciaCash : tgwallet::walletCash());
    memcpy(b + 48, &amount, 4);
  }
  const uint32_t n = (uint32_t)it.children.size();
  memcpy(b + 56, &n, 4);
  memcpy(out, b, sizeof b);
}

const struct {
  uint64_t id;
  void (*run)(const Call&);
} kNatives[] = {
    {0x5C09919CEC2DCB5Dull,  // _INVENTORY_GET_INVENTORY_ID_FROM_PED
     [](const Call& k) { k.putInt(idOf(k.e(0))); }},
    {0xE7A37576779202C1ull,  // INVENTORY_GET_GUID_FROM_ITEMID
     [](const Call& k) {
       const std::vector<Item>* items = tree((uint32_t)k.i(0));
       if (!items) return k.putBool(false);
       const uint64_t zero[2] = {};
       // A null or all-zero GUID means no parent: the whole tree is searched.
       const int parent = k.ptr(1) && memcmp(k.ptr(1), zero, 16) ? find(items, k.ptr(1)) : -1;
       // The first match in creation order wins. Without a parent, hash 0xB0000001 in slot 0x51 of
       // Jason's tree finds the one under Lucia's node, which is added before his own.
       for (size_t i = 0; i < items->size(); ++i) {
         const Item& it = (*items)[i];
         if (it.hash != (uint32_t)k.w(2) || it.slot != (uint32_t)k.w(3) ||
             (parent >= 0 && !below(*items, (int)i, parent)))
           continue;
         if (!writable(k.ptr(4), 16)) return k.putBool(false);
         memcpy(k.ptr(4), &it.lo, 8);
         memcpy((uint8_t*)k.ptr(4) + 8, &it.hi, 8);
         return k.putBool(true);
       }
       k.putBool(false);
     }},
    {0x0368842118780FA2ull,  // _INVENTORY_GET_INVENTORY_ITEM_COUNT_WITH_ITEMID
     [](const Call& k) { k.putInt(countOf((uint32_t)k.i(0), (uint32_t)k.w(1)) + s.countExtra); }},
    {0xE5A161098DA2AD0Dull,  // _COLLECTABLE_GET_CATEGORY
     [](const Call& k) { k.putInt((int32_t)collectionOf((uint32_t)k.w(0))); }},
    {0xB2C37E9607C2C225ull,  // _COLLECTABLE_GET_NUM_FOUND
     [](const Call& k) {
       const auto it = found.find((uint32_t)k.w(0));
       k.putInt(collectionOf((uint32_t)k.w(0)) && it != found.end() ? it->second : 0);
     }},
    {0x0C793668C159D1A9ull,  // _COLLECTABLE_INCREMENT_NUM_FOUND
     [](const Call& k) {
       // The first increment of an item without an entry starts from 0; a hash in no collection is
       // ignored.
       if (collectionOf((uint32_t)k.w(0))) found[(uint32_t)k.w(0)] += (int)k.i(1);
       k.putInt(0);
     }},
    {0x7AD89F2F8CBCEE1Dull,  // _INVENTORY_EQUIP_ITEM_WITH_GUID: flag 1 equips, 0 unequips, at once or later
     [](const Call& k) {
       std::vector<Item>* items = tree((uint32_t)k.i(0));
       const int i = find(items, k.ptr(1));
       if (i < 0) return k.putInt(0);
       const uint8_t on = (k.w(2) & 1) ? 1 : 0;
       Item& it = (*items)[i];
       // Reports success but leaves the flag alone, so a caller sees an equip that was accepted
       // and doesn't happen.
       if (s.equipNever && it.hash == s.equipNever) return k.putInt(1);
       // With equipFrames 5, a call at frame 100 queues the change for frame 105. Until then the
       // item still reads as its old state.
       if (s.equipFrames > 0)
         equips.push_back({world::frame() + s.equipFrames, (int)(items - trees), it.lo, it.hi, on});
       else
         it.equipped = on;
       k.putInt(1);
     }},
    {0x3B546F7668FF1710ull,  // INVENTORY_GET_INVENTORY_ITEM
     [](const Call& k) {
       const std::vector<Item>* items = tree((uint32_t)k.i(0));
       const int i = find(items, k.ptr(1));
       if (i < 0 || !writable(k.ptr(2), 128)) return k.putBool(false);
       fill(*items, i, k.ptr(2));
       k.putBool(true);
     }},
    {0xD4C7C4BB3265B7A0ull,  // _INVENTORY_GET_INVENTORY_ITEM_CHILD
     [](const Call& k) {
       const std::vector<Item>* items = tree((uint32_t)k.i(0));
       const int i = find(items, k.ptr(1));
       // Taken as unsigned, so -1 becomes a huge index and fails the size check below.
       const uint32_t n = (uint32_t)k.w(2);
       // The order matters: i is checked before it indexes the tree, and n before it indexes the
       // children.
       if (i < 0 || n >= (*items)[i].children.size() || !writable(k.ptr(3), 128)) return k.putBool(false);
       fill(*items, (*items)[i].children[n], k.ptr(3));
       k.putBool(true);
     }},
};
}  // namespace

// Runs the handler for id under the lock. False means that id isn't one of these natives.
bool native(uint64_t id, NativeContext* c) {
  for (const auto& n : kNatives)
    if (n.id == id) {
      std::lock_guard<std::recursive_mutex> lock(mutex);
      n.run(Call{c});
      return true;
    }
  return false;
}

// Returns 0 for a key that isn't handled here, -1 for a bad value and 1 once the setting is stored
// and the trees rebuilt.
int configure(const std::string& key, const std::string& value) {
  if (key != "wallet-cash" && key != "lucia-wallet-cash" && key != "inv-no-wardrobe" && key != "inv-wide" && key != "inv-deep" &&
      key != "inv-wardrobes" && key != "inv-root-children" && key != "inv-wardrobe-entries" &&
      key != "inv-catalogue" && key != "inv-count-extra" && key != "inv-guns" &&
      key != "guns-variant-room" && key != "guns-variant-once" && key != "inv-equip-frames" &&
      key != "inv-equip-never" && key != "inv-phone-case" && key != "inv-phone-case-owned" &&
      key != "inv-give-never")
    return 0;
  char* end = nullptr;
  // Base 0 also takes hex, so hashes can be written as 0x followed by digits.
  const long long n = strtoll(value.c_str(), &end, 0);
  if (value.empty() || *end) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "wallet-cash") tgwallet::setWalletCash(n);
  if (key == "lucia-wallet-cash") luciaCash = n < 0 ? -1 : n;
  if (key == "inv-guns") s.guns = (int)n;
  if (key == "guns-variant-room") s.variantRoom = (int)n;
  if (key == "guns-variant-once") s.variantOnce = n != 0;
  if (key == "inv-no-wardrobe") s.noWardrobe = n != 0;
  if (key == "inv-catalogue") s.catalogue = n != 0;
  if (key == "inv-count-extra") s.countExtra = (int)n;
  if (key == "inv-equip-never") s.equipNever = (uint32_t)n;
  // An owned case goes on this list too, so givePhoneCase() accepts it as well.
  if (key == "inv-phone-case" || key == "inv-phone-case-owned") s.phoneCases.push_back((uint32_t)n);
  if (key == "inv-phone-case-owned") s.phoneOwned.push_back((uint32_t)n);
  if (key == "inv-give-never") s.giveNever = (uint32_t)n;
  if (key == "inv-equip-frames") {
    // Returns before the rebuild, leaving both the setting and the trees as they were.
    if (n < 0 || n > 100000) return -1;
    s.equipFrames = (int)n;
  }
  if (key == "inv-wide" || key == "inv-deep") {
    if (n < 0 || n > 100000) return -1;
    (key == "inv-wide" ? s.wide : s.deep) = (int)n;
  }
  if (key == "inv-wardrobes" || key == "inv-root-children" || key == "inv-wardrobe-entries") {
    if (n < 0 || n > 20000) return -1;
    (key == "inv-wardrobes" ? s.wardrobes : key == "inv-root-children" ? s.rootChildren : s.wardrobeEntries) = (int)n;
    // Setting the wardrobe count, even to the same number, forgets clothing given so far, so the
    // rebuild below starts from the plain wardrobes.
    if (key == "inv-wardrobes") givenClothes.clear();
  }
  build();
  return 1;
}

// Settings, given lists and wallets are cleared before build(), which reads them; afterwards
// neither tree has a cash item.
void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  s = Settings{};
  luciaCash = -1;
  equips.clear();
  given.clear();
  givenClothes.clear();
  tgwallet::reset();
  tgwallet::setWalletCash(-1);
  resetFound();
  build();
  tgoutfits::reset();
}

int64_t walletCash() { return tgwallet::walletCash(); }

void frame() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const int64_t f = world::frame();
  // e moves on only past entries that are not yet due, since erasing one brings the next into its
  // place.
  for (size_t e = 0; e < equips.size();) {
    if (equips[e].at > f) {
      ++e;
      continue;
    }
    const uint64_t g[2] = {equips[e].lo, equips[e].hi};
    const int i = find(&trees[equips[e].tree], g);
    // An item that a rebuild removed is no longer found, and its entry is dropped without effect.
    if (i >= 0) trees[equips[e].tree][(size_t)i].equipped = equips[e].equipped;
    equips.erase(equips.begin() + (long)e);
  }
}

// Adds count copies straight to the tree, under the item with that GUID. They aren't recorded in
// any list, so the next build() drops them. An unknown inventory or GUID returns false.
bool addUnder(uint32_t inventory, uint64_t lo, uint64_t hi, uint32_t hash, uint32_t slot, int count) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Item>* t = tree(inventory);
  const uint64_t g[2] = {lo, hi};
  const int owner = find(t, g);
  if (owner < 0) return false;
  std::vector<Item>* was = items;
  // add() appends to whatever items points at, so it is redirected for the loop and then restored.
  items = t;
  for (int i = 0; i < count; ++i) add(owner, hash, slot);
  items = was;
  return true;
}

std::vector<Owner> owners(uint32_t inventory) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Owner> out;
  const std::vector<Item>* t = tree(inventory);
  if (!t) return out;
  int node = -1;
  // In either tree, slot 0 marks the node of the tree's own character and slot 1 that of the
  // other.
  for (size_t i = 0; i < t->size(); ++i)
    if ((*t)[i].hash == 0x4F31C2D3 && (*t)[i].slot == 0) node = (int)i;
  if (node < 0) return out;
  out.push_back({(*t)[node].lo, (*t)[node].hi, (*t)[node].hash});
  // After the character node come the items below it, at any depth, whose hash has B as its top
  // hex digit, such as 0xB0000001.
  for (size_t i = 0; i < t->size(); ++i)
    if (((*t)[i].hash >> 28) == 0xB && below(*t, (int)i, node)) out.push_back({(*t)[i].lo, (*t)[i].hi, (*t)[i].hash});
  return out;
}

// Counts the items of that hash except those below the other character's node; shared items
// directly under the root count. With the default settings 0xA0000003 gives 0 in Jason's
// inventory, where it lies under Lucia's node, and 3 in Lucia's.
int countOf(uint32_t inventory, uint32_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const std::vector<Item>* t = tree(inventory);
  if (!t) return 0;
  int other = -1, n = 0;
  for (size_t i = 0; i < t->size(); ++i)
    if ((*t)[i].hash == 0x4F31C2D3 && (*t)[i].slot == 1) other = (int)i;
  for (size_t i = 0; i < t->size(); ++i)
    if ((*t)[i].hash == hash && (other < 0 || !below(*t, (int)i, other))) ++n;
  return n;
}

// Recorded first and then rebuilt, so the item also appears in later rebuilds. Equipped flags go
// back to their built values.
void addPlayerItem(uint32_t hash, uint32_t slot) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  given.push_back({hash, slot});
  build();
}

bool giveClothing(const world::Entity& ped, uint32_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const int32_t id = idOf(ped);
  // Fails for a ped that is neither character, and when no wardrobes are configured.
  if (id < 0 || s.wardrobes <= 0) return false;
  // The give is reported as done although the item doesn't arrive, which lets a caller's handling
  // of that case be tested.
  if (hash == s.giveNever) return true;
  const uint32_t body = id == (int32_t)kPlayerInventory ? 0x28B9713Fu : 0xF31883A7u;
  // Recorded for later rebuilds, and added to the present trees below.
  givenClothes.push_back({body, hash});
  // Added in place, so that the equipped flags already set stay as they are.
  std::vector<Item>* const was = items;
  // Both trees are searched, as a character's wardrobe can appear in the other's tree too: with
  // wardrobes 2, Lucia's is in both.
  for (std::vector<Item>& t : trees) {
    items = &t;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].hash != 0x350BCC77) continue;
      // A wardrobe belongs to the character whose body item is among its children. The bare one
      // under the root has no children and is passed over.
      const bool theirs = std::any_of(t[i].children.begin(), t[i].children.end(),
                                      [&](int c) { return t[c].hash == body; });
      if (theirs) {
        add((int)i, hash, 0x5107);
        break;
      }
    }
  }
  items = was;
  return true;
}

// Takes out one matching entry, so of two equal gives one remains. The trees are rebuilt even if
// nothing matched.
void removePlayerItem(uint32_t hash, uint32_t slot) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto it = given.begin(); it != given.end(); ++it)
    if (it->first == hash && it->second == slot) {
      given.erase(it);
      break;
    }
  build();
}

bool givePhoneCase(const world::Entity& ped, uint32_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Only cases named in the settings can be given, and only to Jason's ped; anything else returns
  // false and changes nothing.
  if (std::find(s.phoneCases.begin(), s.phoneCases.end(), hash) == s.phoneCases.end()) return false;
  if (idOf(ped) != (int32_t)kPlayerInventory) return false;
  given.push_back({hash, kPhoneType});
  build();
  return true;
}

bool hashOfGuid(uint32_t inventory, const void* guid, uint32_t* hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const std::vector<Item>* items = tree(inventory);
  const int i = find(items, guid);
  // On failure *hash is left untouched.
  if (i < 0) return false;
  *hash = (*items)[i].hash;
  return true;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const auto& [hash, n] : found) fprintf(f, "collection found %08X %d\n", (unsigned)hash, n);
  fprintf(f, "player-wallet %lld\n", (long long)tgwallet::walletCash());
  const uint32_t ids[2] = {kPlayerInventory, kLuciaInventory};
  for (int t = 0; t < 2; ++t) {
    const std::vector<Item>& items = trees[t];
    fprintf(f, "inventory %u items %zu\n", ids[t], items.size());
    for (const tgitems::GameItem& g : tgitems::kGameItems)
      if (const int n = countOf(ids[t], g.hash)) fprintf(f, "inventory %u holds %08X x%d\n", ids[t], (unsigned)g.hash, n);
    for (const Item& it : items)
      if (it.slot == kPhoneType)
        fprintf(f, "inventory %u phone-case %08X equipped %d\n", ids[t], (unsigned)it.hash, (int)it.equipped);
    // Only the first 64 items are listed one by one, which bounds the output for wide or deep
    // trees; the total is printed above.
    for (size_t i = 0; i < items.size() && i < 64; ++i)
      fprintf(f, "inventory %u item %zu hash %08X parent %d slot %08X equipped %d children %zu\n", ids[t], i,
              (unsigned)items[i].hash, items[i].parent, (unsigned)items[i].slot, (int)items[i].equipped,
              items[i].children.size());
  }
}
}  // namespace tginventory

namespace tgguns {
namespace {
// The stand-in's copy of the Duke's parts the slot finder knows: part, slot.
const uint32_t kPartSlots[][2] = {
    {kHeavyBarrel, kBarrelSlot},     {kModernGrip, kGripSlot},     {kThreadCap, kMuzzleSlot},
    {kDukeCompensator, kMuzzleSlot}, {kFlared, kMagwellSlot},      {kTactical, kFrameSlot},
    {kBrighthour, kLightSlot},       {kDetailsFinish, kDetailsSlot}, {kOtherFinish, kDetailsSlot},
};
}  // namespace

// The base slot is tested apart because kPartSlots lists only the parts that go on a base.
bool isPartSlot(uint32_t slot) {
  if (slot == kDukeBaseSlot) return true;
  for (const auto& p : kPartSlots)
    if (p[1] == slot) return true;
  return false;
}

// Every Duke in Jason's inventory offers its base slot for the base part
// and the variant; its standard base part (and, with guns-variant-room, the
// variant) each part's slot.
bool offers(uint32_t hash, std::vector<Offer>* out) {
  using namespace tginventory;
  // This reads the trees and changes a setting, both guarded by the inventory's mutex.
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // 0 means the part isn't in the table; such a hash is refused unless it is a base part or the
  // variant.
  uint32_t slot = 0;
  for (const auto& p : kPartSlots)
    if (p[0] == hash) slot = p[1];
  const bool base = hash == kDukeBase || hash == kSilver;
  if (!slot && !base) return false;
  const std::vector<Item>& t = trees[0];
  for (const Item& gun : t) {
    if (gun.hash != kDuke) continue;
    if (base) {
      out->push_back({gun.lo, gun.hi, 1, kDukeBaseSlot});
      continue;
    }
    // Only direct children in the base slot can offer part slots. With guns 1, the heavy barrel
    // gets two offers, one from each copy's standard base; with guns 3 only the second copy has a
    // base, which leaves one.
    for (int c : gun.children) {
      const Item& owner = t[c];
      if (owner.slot != kDukeBaseSlot) continue;
      // The variant offers the slot only when a setting allows it: variantRoom gives the number
      // passed on, and variantOnce alone gives 2.
      if (owner.hash == kDukeBase) out->push_back({owner.lo, owner.hi, 1, slot});
      if (owner.hash == kSilver && (s.variantRoom > 0 || s.variantOnce))
        out->push_back({owner.lo, owner.hi, s.variantRoom > 0 ? s.variantRoom : 2, slot});
    }
  }
  // Used up by the first call for any known part, the base parts included. A refused hash returns
  // earlier and leaves it set.
  s.variantOnce = false;
  // True means the part is known, even if no gun was there to add an offer.
  return true;
}
}  // namespace tgguns
