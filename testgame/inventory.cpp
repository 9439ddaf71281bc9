#include "testgame/inventory.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/joaat.h"
#include "testgame/outfits.h"
#include "testgame/world_custody.h"

namespace tginventory {
namespace {
using callargs::Call;

struct Item {
  uint64_t lo, hi;
  uint32_t hash;
  int parent;  // -1 the root
  uint32_t slot;
  uint8_t equipped;
  std::vector<int> children;
};
struct Settings {
  int64_t walletCash = -1;
  bool noWardrobe = false;
  int wide = 0, deep = 0;
  int wardrobes = 0, rootChildren = 0, wardrobeEntries = 0;
};
// The player's given items (hash, slot), under Jason's node.
std::vector<std::pair<uint32_t, uint32_t>> given;
std::recursive_mutex mutex;
Settings s;
// One tree per story character's inventory: Jason's, Lucia's.
std::vector<Item> trees[2];
std::vector<Item>* items = &trees[0];

int add(int parent, uint32_t hash, uint32_t slot, uint8_t equipped = 0) {
  const uint64_t hi = 0x54474E49564E4900ull | (uint64_t)(items - trees);
  Item it{0x1000 + items->size(), hi, hash, parent, slot, equipped, {}};
  items->push_back(it);
  const int at = (int)items->size() - 1;
  if (parent >= 0) (*items)[parent].children.push_back(at);
  return at;
}

// A character's wardrobe under its node: the body item, pieces (equipped
// 1) and filler entries; a hat held twice, the second copy equipped.
void addWardrobe(int node, uint32_t body, std::initializer_list<std::pair<const char*, int>> pieces, int filler) {
  const int w = add(node, 0x350BCC77, 0x3DABBFA7);
  add(w, body, 0x3DABBFA7, 1);
  for (const auto& p : pieces) add(w, tghash::joaat(p.first), 0x5107, (uint8_t)p.second);
  for (int i = 0; i < filler; ++i) add(w, 0xE1000000u + (uint32_t)i, 0x5107);
}

// Jason's root: the wardrobe, the cash item, Lucia's node (slot 1) before
// Jason's (slot 0), two shared items. Jason's: a weapon (equipped 2) with a
// part, two of one item, a box of slot 5 holding one of slot 6 holding a weapon.
void buildJason() {
  items = &trees[0];
  items->clear();
  const int root = add(-1, 0x0B1B0001, 0);
  if (!s.noWardrobe) add(root, 0x350BCC77, 0x3DABBFA7);
  if (s.walletCash >= 0) {
    const int cash = add(root, 0x7C407083, 0xF8248DC6);
    const uint8_t guid[16] = {0xCA, 0x54, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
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
  for (int i = 0, at = jason; i < s.deep; ++i) at = add(at, 0xD0000003, 0);
  for (const auto& [hash, slot] : given) add(jason, hash, slot);
  if (s.wardrobes > 1) addWardrobe(lucia, 0xF31883A7, {{"tg_dress_a", 1}}, 0);
  if (s.wardrobes > 0)
    addWardrobe(jason, 0x28B9713F,
                {{"tg_shirts_a", 1}, {"tg_pants_a", 1}, {"tg_shoes_a", 1}, {"tg_jackets_a", 0}, {"tg_hats_a", 0},
                 {"tg_hats_a", 1}},
                s.wardrobeEntries);
  // A wide root whose last node (beyond the 64th child) holds a wardrobe.
  for (int i = 0; i < s.rootChildren; ++i) add(root, 0xA0000009, 0);
  if (s.rootChildren > 0) addWardrobe(add(root, 0x4F31C2D3, 9), 0x28B9713F, {{"tg_shoes_a", 1}}, 0);
}

// Lucia's root: the wardrobe, Jason's node (slot 1) before hers (slot 0),
// one shared item. Jason's here: two of one item and a weapon. Hers: three
// of one item and a weapon.
void buildLucia() {
  items = &trees[1];
  items->clear();
  const int root = add(-1, 0x0B1B0002, 0);
  if (!s.noWardrobe) add(root, 0x350BCC77, 0x3DABBFA7);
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
  const auto same = [&](uint32_t who) {
    const world::Entity p = custody::characterPed(who);
    return (p.a || p.b) && p.a == ped.a && p.b == ped.b;
  };
  if (same(custody::kJason)) return (int32_t)kPlayerInventory;
  if (same(custody::kLucia)) return (int32_t)kLuciaInventory;
  return -1;
}
struct Init {
  Init() { build(); }
} init;

bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
int find(const std::vector<Item>* items, const void* block) {
  uint64_t g[2] = {};
  if (!items || !block) return -1;
  memcpy(g, block, 16);
  // Most GUIDs are made from the item's place.
  const uint64_t guess = g[0] - 0x1000;
  if (guess < items->size() && (*items)[guess].lo == g[0] && (*items)[guess].hi == g[1]) return (int)guess;
  for (size_t i = 0; i < items->size(); ++i)
    if ((*items)[i].lo == g[0] && (*items)[i].hi == g[1]) return (int)i;
  return -1;
}
bool below(const std::vector<Item>& items, int item, int parent) {
  for (int at = items[item].parent; at >= 0; at = items[at].parent)
    if (at == parent) return true;
  return false;
}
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
    const int32_t amount = (int32_t)s.walletCash;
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
       const int parent = k.ptr(1) && memcmp(k.ptr(1), zero, 16) ? find(items, k.ptr(1)) : -1;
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
    {0x3B546F7668FF1710ull,  // INVENTORY_GET_INVENTORY_ITEM
     [](const Call& k) {
       const std::vector<Item>* items = tree((uint32_t)k.i(0));
       const int i = find(items, k.ptr(1));
       if (i < 0 || !writable(k.ptr(2), 128)) return k.putBool(false);
       fill(*items, i, k.ptr(2));
       k.putBool(true);
     }},
    {0x7AD89F2F8CBCEE1Dull,  // _INVENTORY_EQUIP_ITEM_WITH_GUID: the item of the GUID on or off
     [](const Call& k) {
       auto* items = const_cast<std::vector<Item>*>(tree((uint32_t)k.i(0)));
       const int i = find(items, k.ptr(1));
       if (i < 0) return k.putInt(0);
       (*items)[i].equipped = k.w(2) & 0xFF ? 1 : 0;
       k.putInt(1);
     }},
    {0xD4C7C4BB3265B7A0ull,  // _INVENTORY_GET_INVENTORY_ITEM_CHILD
     [](const Call& k) {
       const std::vector<Item>* items = tree((uint32_t)k.i(0));
       const int i = find(items, k.ptr(1));
       const uint32_t n = (uint32_t)k.w(2);
       if (i < 0 || n >= (*items)[i].children.size() || !writable(k.ptr(3), 128)) return k.putBool(false);
       fill(*items, (*items)[i].children[n], k.ptr(3));
       k.putBool(true);
     }},
};
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  for (const auto& n : kNatives)
    if (n.id == id) {
      std::lock_guard<std::recursive_mutex> lock(mutex);
      n.run(Call{c});
      return true;
    }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  if (key != "wallet-cash" && key != "inv-no-wardrobe" && key != "inv-wide" && key != "inv-deep" &&
      key != "inv-wardrobes" && key != "inv-root-children" && key != "inv-wardrobe-entries")
    return 0;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 0);
  if (value.empty() || *end) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "wallet-cash") s.walletCash = n;
  if (key == "inv-no-wardrobe") s.noWardrobe = n != 0;
  if (key == "inv-wide" || key == "inv-deep") {
    if (n < 0 || n > 100000) return -1;
    (key == "inv-wide" ? s.wide : s.deep) = (int)n;
  }
  if (key == "inv-wardrobes" || key == "inv-root-children" || key == "inv-wardrobe-entries") {
    if (n < 0 || n > 20000) return -1;
    (key == "inv-wardrobes" ? s.wardrobes : key == "inv-root-children" ? s.rootChildren : s.wardrobeEntries) = (int)n;
  }
  build();
  return 1;
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  s = Settings{};
  given.clear();
  build();
  tgoutfits::reset();
}

int64_t walletCash() { return s.walletCash; }

void addPlayerItem(uint32_t hash, uint32_t slot) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  given.push_back({hash, slot});
  build();
}

void removePlayerItem(uint32_t hash, uint32_t slot) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto it = given.begin(); it != given.end(); ++it)
    if (it->first == hash && it->second == slot) {
      given.erase(it);
      break;
    }
  build();
}

bool hashOfGuid(uint32_t inventory, const void* guid, uint32_t* hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const std::vector<Item>* items = tree(inventory);
  const int i = find(items, guid);
  if (i < 0) return false;
  *hash = (*items)[i].hash;
  return true;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  fprintf(f, "player-wallet %lld\n", (long long)s.walletCash);
  const uint32_t ids[2] = {kPlayerInventory, kLuciaInventory};
  for (int t = 0; t < 2; ++t) {
    const std::vector<Item>& items = trees[t];
    fprintf(f, "inventory %u items %zu\n", ids[t], items.size());
    for (size_t i = 0; i < items.size() && i < 64; ++i)
      fprintf(f, "inventory %u item %zu hash %08X parent %d slot %08X equipped %d children %zu\n", ids[t], i,
              (unsigned)items[i].hash, items[i].parent, (unsigned)items[i].slot, (int)items[i].equipped,
              items[i].children.size());
  }
}
}  // namespace tginventory
