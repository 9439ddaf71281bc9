/*
 * Builds the weapon side of the game's memory by hand: definitions with spread blocks, two pools
 * of weapon objects with ammo records, and the chain of pointers that leads to the recoil records.
 * place() or playerInfo() makes the blocks, which then stay at the same addresses; the lookups
 * hand out pointers into them, and spreadValue(), recoilBytes() and weapon() read back whatever
 * the memory holds by then. configure() sets faults, changed code bytes and a read-only page, and
 * reset() rewrites the records and clears those settings. The shared state is the one State, g.
 */
#include "testgame/weapons.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/joaat.h"
#include "testgame/wallet.h"
#include "testgame/weapontable.h"
#include "testgame/world_custody.h"

namespace tgweapons {
namespace {
using callargs::Call;

using tghash::joaat;

// The last field written() to an object, the owner pointer at 0x11C8, is 8 bytes long and so ends
// exactly at this stride.
constexpr uint32_t kStride = 0x11D0;
constexpr uint32_t kVtableA = 0x065FB960, kVtableB = 0x06650250;

// size, magazine and total go into the ammo record, carrySlot into the definition; maxAmmo lives
// only here and is answered by GET_MAX_AMMO.
struct Kind {
  const char* name;
  const char* group;
  int32_t maxAmmo;
  int32_t carrySlot;
  uint32_t size, magazine, total;
};
// The index is a key: the pools below name kinds by it, and it picks the definition and spread
// block. Definitions are 0x400 apart and have 0x2000 bytes before kTableDefinitions, so eight
// kinds fit at most.
const Kind kKinds[] = {
    {"WEAPON_PISTOL", "GROUP_PISTOL", 250, 2, 12, 12, 96},
    {"WEAPON_RIFLE", "GROUP_RIFLE", 600, 5, 30, 30, 180},
    {"WEAPON_GRENADE", "GROUP_THROWN", 25, 9, 1, 1, 5},
    {"WEAPON_SHOTGUN", "GROUP_SHOTGUN", 120, 4, 8, 8, 40},
    {"WEAPON_BOW", "GROUP_BOW", 60, 7, 20000, 1, 10},
    {"WEAPON_REVOLVER", "GROUP_PISTOL", 0, 2, 6, 6, 30},
    {"WEAPON_SNIPERRIFLE", "GROUP_SNIPER", 100000, 6, 5, 5, 25},
};
// The player's pool: kind, mine, vtable B.
const struct {
  int kind;
  bool mine, vtableB;
} kPlayerPool[] = {{0, true, false}, {1, true, true},  {2, true, false}, {3, false, false},
                   {4, true, false}, {5, true, false}, {6, true, false}};
// Indices into kKinds; fillPools() loops over exactly three of them.
const int kOtherPool[] = {0, 1, 3};

struct State {
  uint8_t* base = nullptr;
  uint8_t* objects = nullptr;  // player info, ped and inventory objects, definitions
  uint8_t* pool = nullptr;
  uint8_t* otherPool = nullptr;
  uint8_t* ammo = nullptr;  // the ammo records
  std::vector<Weapon> weapons;
  // 0 means no fault, since definition() tests it before comparing the hash.
  uint32_t carryFault = 0;
  // RVAs whose byte is inverted. The list is what lets reset() invert them back.
  std::vector<uint32_t> changedBytes;
  uint8_t* recoil = nullptr;  // the weapon holder, object, owners, lists and records
  // readOnlyTail takes effect only when placeRecoil() runs.
  bool holderFault = false, readOnlyTail = false;
};
// Recursive because dump() holds it while calling spreadValue() and recoilBytes(), which lock it
// again.
std::recursive_mutex mutex;
State g;

// Offsets in the objects block.
constexpr size_t kPlayerInfo = 0x1000, kPlayerOwner = 0x2000, kOtherOwner = 0x3000, kInventory = 0x6000,
                 kContainer = 0x7000, kDefinitions = 0x10000, kTableDefinitions = 0x12000, kTableStride = 0x80;
// The game's carry class of the table's weapons: 3 long gun, 2 handgun, 1
// melee, 9 throwable, 0 no place; one shotgun's definition is missing.
constexpr uint32_t kNoDefinition = 0xF6A49C8C;  // Shrewsbury Hobo
uint32_t gameClass(int carryClass) {
  switch (carryClass) {
    case tgweapontable::kLongGun: return 3;
    case tgweapontable::kHandgun: return 2;
    case tgweapontable::kMelee: return 1;
    case tgweapontable::kThrowable: return 9;
    default: return 0;
  }
}

template <typename T>
void at(uint8_t* p, size_t off, T v) {
  memcpy(p + off, &v, sizeof v);
}

// Gunplay: the record +0x68 -> a spread block per kind, its four floats
// (spread, bloom while firing, recovery, per shot) at +36, +80, +88, +92.
constexpr size_t kSpreadOffsets[4] = {36, 80, 88, 92};
// Worked out from the kind's index alone, so the starting values stay known after the memory has
// been changed. Kind 1, the rifle, gets 2.5, 0.5, 5 and 0.25.
float gameSpread(size_t kind, int i) {
  const float k = (float)kind;
  const float v[4] = {1.5f + k, 0.25f * (k + 1), 4.0f + k, 0.125f * (k + 1)};
  return v[i];
}
// Sits in the kind's own 0x400 bytes, after the definition at +0, the record at +0x100 and the
// inner block at +0x200.
uint8_t* spreadBlock(size_t kind) { return g.objects + kDefinitions + kind * 0x400 + 0x300; }
void placeSpread();

// Recoil: the holder (0x4F3A1D0's answer), the object (0x50975B0's) with its
// owners at +0xBB0, one owner whose lists hold four records, three of the
// changed kind; the last one's values end on the third page (read-only with
// gunplay-readonly 1).
constexpr size_t kHolder = 0x100, kObject = 0x1000, kOwners = 0x400, kOwnerRef = 0x500, kOwnerV = 0x600,
                 kLists = 0x700, kArrays = 0x800, kRecords = 0x1C00, kRecordTail = 0x2000 - 32;
constexpr int kRecordCount = 4;
// Records 0 to 2 lie at 0x1C00, 0x1C40 and 0x1C80. Record 3 lies at 0x1FE0, so its 32 value bytes
// run from 0x1FF0 to 0x2010, half on each side of the page boundary.
size_t recordAt(int i) { return i < 3 ? kRecords + (size_t)i * 0x40 : kRecordTail; }
// A different byte per record, 0x11, 0x22, 0x33 and 0x44, so a write to the wrong record shows.
uint8_t recordFill(int i) { return (uint8_t)(0x11 * (i + 1)); }
void placeRecoil() {
  if (!g.recoil) g.recoil = (uint8_t*)VirtualAlloc(nullptr, 0x3000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old;
  // The third page may still be read-only from an earlier call, and the memset below would fault
  // on it.
  VirtualProtect(g.recoil + 0x2000, 0x1000, PAGE_READWRITE, &old);
  uint8_t* r = g.recoil;
  memset(r, 0, 0x3000);
  const auto addr = [&](size_t off) { return (uint64_t)(uintptr_t)(r + off); };
  // The path to follow: object +0xBB0 to the owners block, its +16 to the owner reference, that to
  // the owner, and the owner's +48 to the lists. The 32-bit 1 and the 16-bit 2 are the counts of
  // owners and lists.
  at<uint64_t>(r, kObject + 0xBB0, addr(kOwners));
  at<uint32_t>(r, kOwners + 40, 1);
  at<uint64_t>(r, kOwners + 16, addr(kOwnerRef));
  at<uint64_t>(r, kOwnerRef, addr(kOwnerV));
  at<uint64_t>(r, kOwnerV + 48, addr(kLists));
  at<uint16_t>(r, kOwnerV + 56, 2);
  // Each list entry is 24 bytes, with its array's pointer at +8 and the count at +16. List 0 holds
  // records 0 and 1, list 1 holds records 2 and 3.
  for (int e = 0; e < 2; ++e) {
    at<uint64_t>(r, kLists + e * 24 + 8, addr(kArrays + e * 0x40));
    at<uint16_t>(r, kLists + e * 24 + 16, 2);
    for (int j = 0; j < 2; ++j) at<uint64_t>(r, kArrays + e * 0x40 + j * 8, addr(recordAt(e * 2 + j)));
  }
  for (int i = 0; i < kRecordCount; ++i) {
    // The second record is of another kind.
    at<uint64_t>(r, recordAt(i), (uint64_t)(uintptr_t)(g.base + (i == 1 ? 0x063E5688 : 0x063E5680)));
    memset(r + recordAt(i) + 16, recordFill(i), 32);
  }
  // Protected last, once the fourth record's tail has been written.
  if (g.readOnlyTail) VirtualProtect(g.recoil + 0x2000, 0x1000, PAGE_READONLY, &old);
}

// Runs once; later calls keep the block, so pointers already handed out stay valid. The memory
// starts zeroed, and fields not set here read as 0.
void makeObjects() {
  if (g.objects) return;
  g.objects = (uint8_t*)VirtualAlloc(nullptr, 0x20000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  uint8_t* o = g.objects;
  const uint64_t info = (uint64_t)(uintptr_t)(o + kPlayerInfo);
  at<uint32_t>(o, kPlayerInfo + 0x9C, tginventory::kPlayerInventory);
  // An owner's player-info pointer at owner - 0x70.
  at<uint64_t>(o, kPlayerOwner + 0x100 - 0x70, info);
  // Points at zeroed memory, so the id at +0x9C reads 0 there and never matches the player's
  // inventory.
  at<uint64_t>(o, kOtherOwner + 0x100 - 0x70, (uint64_t)(uintptr_t)(o + kOtherOwner + 0x800));
  at<uint32_t>(o, kInventory + 0xC, tginventory::kPlayerInventory);
  at<uint64_t>(o, kInventory + 0x10, 0x1D000000000007ull);
  at<uint64_t>(o, kInventory + 0x198, (uint64_t)(uintptr_t)(o + kContainer));
  at<uint64_t>(o, kContainer, 0xC0A7A1E4ull);
  // A definition per kind: +0x28 -> record, record +0x10 -> inner, inner +0x30 the slot.
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
    // For the rifle, i = 1: definition at 0x10400, record at 0x10500, inner at 0x10600, and its
    // slot 5 at 0x10630.
    const size_t d = kDefinitions + i * 0x400;
    at<uint64_t>(o, d + 0x28, (uint64_t)(uintptr_t)(o + d + 0x100));
    at<uint64_t>(o, d + 0x100 + 0x10, (uint64_t)(uintptr_t)(o + d + 0x200));
    at<uint32_t>(o, d + 0x200 + 0x30, (uint32_t)kKinds[i].carrySlot);
  }
  // The table's weapons packed: +0x28 -> +0x40 (record), +0x50 -> the
  // definition itself (inner), so the slot sits at +0x30.
  for (size_t i = 0; i < tgweapontable::kWeaponCount; ++i) {
    // The record at +0x40 has its own +0x10 at +0x50, which leads back to the definition. A reader
    // takes the same three steps as for the kinds above, in 0x80 bytes instead of 0x400.
    const size_t d = kTableDefinitions + i * kTableStride;
    at<uint64_t>(o, d + 0x28, (uint64_t)(uintptr_t)(o + d + 0x40));
    at<uint64_t>(o, d + 0x50, (uint64_t)(uintptr_t)(o + d));
    at<uint32_t>(o, d + 0x30, gameClass(tgweapontable::kGameWeapons[i].carryClass));
  }
  placeSpread();
}

// Rewrites the pointer to the block as well as the floats, so reset() undoes a change to either.
void placeSpread() {
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
    const size_t d = kDefinitions + i * 0x400;
    at<uint64_t>(g.objects, d + 0x100 + 0x68, (uint64_t)(uintptr_t)spreadBlock(i));
    for (int f = 0; f < 4; ++f) at<float>(spreadBlock(i), kSpreadOffsets[f], gameSpread(i, f));
  }
}

void write(uint8_t* object, uint32_t vtable, const Kind& k, uint8_t* ammo, bool mine) {
  memset(object, 0, kStride);
  at<uint64_t>(object, 0, (uint64_t)(uintptr_t)(g.base + vtable));
  at<uint32_t>(object, 0xE90, joaat(k.name));
  // The total goes in the upper 16 bits: the pistol's 96 gives 0x0060005A. weapon() returns this
  // word as mirror.
  at<uint32_t>(object, 0x1198, (k.total << 16) | 0x5A);
  at<uint64_t>(object, 0x11A8, (uint64_t)(uintptr_t)ammo);
  // Points 0x100 into the owner block, so that the player-info pointer makeObjects() set is found
  // 0x70 before it.
  at<uint64_t>(object, 0x11C8, (uint64_t)(uintptr_t)(g.objects + (mine ? kPlayerOwner : kOtherOwner) + 0x100));
  memset(ammo, 0, 0x20);
  at<uint32_t>(ammo, 4, k.size);
  at<uint32_t>(ammo, 0xC, k.magazine);
  at<uint32_t>(ammo, 0x10, k.total);
}

// Both pools from their records as placed.
void fillPools() {
  g.weapons.clear();
  // Counts on through both pools, because they share the ammo block: the player's weapons use
  // records 0 to 6, the other pool's 7 to 9.
  int n = 0;
  for (const auto& p : kPlayerPool) {
    uint8_t* obj = g.pool + 0x100 + n * kStride;
    write(obj, p.vtableB ? kVtableB : kVtableA, kKinds[p.kind], g.ammo + n * 0x40, p.mine);
    // The four zeros are placeholders; weapon() fills them from memory at each call.
    g.weapons.push_back({(uint64_t)(uintptr_t)obj, joaat(kKinds[p.kind].name), 0, 0, 0, 0, p.mine});
    ++n;
  }
  for (int i = 0; i < 3; ++i) {
    uint8_t* obj = g.otherPool + 0x100 + i * kStride;
    write(obj, kVtableA, kKinds[kOtherPool[i]], g.ammo + n * 0x40, false);
    g.weapons.push_back({(uint64_t)(uintptr_t)obj, joaat(kKinds[kOtherPool[i]].name), 0, 0, 0, 0, false});
    ++n;
  }
}

const Kind* kindOf(uint32_t hash) {
  for (const Kind& k : kKinds)
    if (joaat(k.name) == hash) return &k;
  return nullptr;
}

// Inverts the byte, so a second call on the same RVA restores it. Does nothing before the base is
// known or when the image isn't laid out as the game.
void changeByte(uint32_t rva) {
  if (!g.base || !fixedcode::gameLayout()) return;
  DWORD old;
  VirtualProtect(g.base + rva, 1, PAGE_EXECUTE_READWRITE, &old);
  g.base[rva] ^= 0xFF;
  // Without this the processor could go on running the old instruction bytes.
  FlushInstructionCache(GetCurrentProcess(), g.base + rva, 1);
}
}  // namespace

uint64_t inventoryById(uint32_t id) {
  // The story character's inventory by its id, also as the ped objects (the
  // clothing layout's) hold it; a ped the player controls instead has its
  // own wallet's inventory (or shares the story character's).
  const auto idOf = [](const world::Entity& e) {
    // Stays 0 when there is no entity or object; the id tests below refuse 0, so an absent ped
    // matches nothing.
    uint32_t held = 0;
    const uint64_t object = e.a || e.b ? tgclothing::object(e) : 0;
    if (object) memcpy(&held, (const void*)(uintptr_t)(object + 0x9C), 4);
    return held;
  };
  const uint64_t mine = (uint64_t)(uintptr_t)(g.objects + kInventory);
  const world::Entity player = world::player(), jason = custody::characterPed(custody::kJason);
  // A missing character ped counts as being played, so the player's own id then gives the story
  // inventory.
  const bool playingJason = !(jason.a || jason.b) || (jason.a == player.a && jason.b == player.b);
  if (id == tginventory::kPlayerInventory || (!playingJason && id && id == idOf(jason))) return mine;
  if (id && id == idOf(player)) return playingJason ? mine : tgwallet::sharedNpcInventory();
  return 0;
}

uint64_t definition(uint32_t hash) {
  // Reads address 8 to raise a real access violation; volatile keeps the compiler from dropping
  // the read. It comes before the searches, so the fault wins for any hash.
  if (g.carryFault && hash == g.carryFault) return *(volatile uint64_t*)(uintptr_t)8;
  // The kinds go first: for a hash that is also in the table, the caller must get the definition
  // that has a spread block.
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i)
    if (joaat(kKinds[i].name) == hash) return (uint64_t)(uintptr_t)(g.objects + kDefinitions + i * 0x400);
  if (hash == kNoDefinition) return 0;
  for (size_t i = 0; i < tgweapontable::kWeaponCount; ++i)
    if (tgweapontable::kGameWeapons[i].hash == hash)
      return (uint64_t)(uintptr_t)(g.objects + kTableDefinitions + i * kTableStride);
  return 0;
}

uint64_t weaponHolder(uint32_t field) {
  if (g.holderFault) return *(volatile uint64_t*)(uintptr_t)8;
  // Looks only at bits 17 to 21 of the field, which must hold 3: 0x60001 passes, 0x80000 gives 0.
  if ((field & 0x3E0000) != 0x60000 || !g.recoil) return 0;
  return (uint64_t)(uintptr_t)(g.recoil + kHolder);
}

uint64_t weaponObject(uint64_t at, uint64_t) {
  // The address is only compared, not read: the caller must pass the holder weaponHolder() gave
  // plus 0x1410.
  if (!g.recoil || at != (uint64_t)(uintptr_t)(g.recoil + kHolder) + 0x1410) return 0;
  return (uint64_t)(uintptr_t)(g.recoil + kObject);
}

// Reads the floats in memory, including changes made since placeSpread(). which must be 0 to 3, as
// it indexes kSpreadOffsets directly; -1 also comes back before the objects exist.
float spreadValue(uint32_t hash, int which) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i)
    if (joaat(kKinds[i].name) == hash && g.objects) {
      float v;
      memcpy(&v, spreadBlock(i) + kSpreadOffsets[which], 4);
      return v;
    }
  return -1.0f;
}

// Compare with spreadValue() to tell whether a float has been changed.
float gameSpreadValue(uint32_t hash, int which) {
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i)
    if (joaat(kKinds[i].name) == hash) return gameSpread(i, which);
  return -1.0f;
}

int recoilRecords() { return kRecordCount; }

// Gives 64 hex digits, or an empty string for an index out of range or before the records are
// placed. An untouched record 0 reads as 11 repeated 32 times.
std::string recoilBytes(int i) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::string out;
  if (!g.recoil || i < 0 || i >= kRecordCount) return out;
  char hex[3];
  for (int b = 0; b < 32; ++b) {
    snprintf(hex, sizeof hex, "%02X", g.recoil[recordAt(i) + 16 + b]);
    out += hex;
  }
  return out;
}

uint64_t playerInfo(uint8_t* base) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  g.base = base;
  makeObjects();
  return (uint64_t)(uintptr_t)(g.objects + kPlayerInfo);
}

void place() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Set before anything is filled, since the vtable pointers, the record kinds and changeByte()
  // are all worked out from it.
  g.base = (uint8_t*)GetModuleHandleW(nullptr);
  makeObjects();
  if (!fixedcode::gameLayout()) return;
  if (!g.pool) {
    g.pool = (uint8_t*)VirtualAlloc(nullptr, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    g.otherPool = (uint8_t*)VirtualAlloc(nullptr, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    g.ammo = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  fillPools();
  placeRecoil();
  // Applies the bytes configured before start-up. Each call inverts them, so a second place() with
  // the same list would turn them back.
  for (uint32_t rva : g.changedBytes) changeByte(rva);
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Inverting again restores each byte; this has to come before the list is cleared.
  for (uint32_t rva : g.changedBytes) changeByte(rva);
  g.changedBytes.clear();
  g.carryFault = 0;
  // Cleared ahead of placeRecoil() below, which would otherwise protect the last page again.
  g.holderFault = g.readOnlyTail = false;
  if (g.objects) placeSpread();
  if (g.pool) {
    fillPools();
    placeRecoil();
  }
}

// Returns 1 when the setting was taken, -1 for a bad value and 0 for a key that belongs elsewhere.
int configure(const std::string& key, const std::string& value) {
  if (key == "gunplay-fault" || key == "gunplay-readonly") {
    if (value != "0" && value != "1") return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (key == "gunplay-fault")
      g.holderFault = value == "1";
    else
      g.readOnlyTail = value == "1";
    // Applies the page protection at once, and for either key also puts the recoil records back to
    // their starting bytes.
    if (g.recoil) placeRecoil();
    return 1;
  }
  if (key == "gunplay-ped-field") {
    char* end = nullptr;
    const unsigned long n = strtoul(value.c_str(), &end, 16);
    if (value.empty() || *end) return -1;
    tgclothing::setLookId(world::player(), (uint32_t)n);
    return 1;
  }
  if (key != "fixed-byte" && key != "carry-fault") return 0;
  char* end = nullptr;
  const unsigned long long n = strtoull(value.c_str(), &end, 16);
  if (value.empty() || *end) return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "carry-fault") {
    // Only the low 32 bits are kept; a value of 0 turns the fault off.
    g.carryFault = (uint32_t)n;
  } else {
    // Keeps the image's first page, where its headers are, out of reach.
    if (n < 0x1000 || n >= 0x0AC00000) return -1;
    g.changedBytes.push_back((uint32_t)n);
    if (g.pool) changeByte((uint32_t)n);  // after start-up at once, else when placed
  }
  return 1;
}

// Each answers whether it took the call; a weapon of no kind here leaves the
// group question to the world's own weapons.
const struct {
  uint64_t id;
  bool (*run)(const Call&);
} kNatives[] = {
    {0xA30CCB4C6C838EE9ull,  // IS_WEAPON_VALID
     [](const Call& k) {
       k.putBool(kindOf((uint32_t)k.w(0)) != nullptr);
       return true;
     }},
    {0xAE6600DA1235EB35ull,  // GET_WEAPONTYPE_GROUP
     [](const Call& k) {
       // Returning false for an unknown hash leaves the call untaken and writes no result, unlike
       // the other two, which always answer.
       const Kind* w = kindOf((uint32_t)k.w(0));
       if (w) k.put(0, joaat(w->group));
       return w != nullptr;
     }},
    {0x85DF36CC23E9EDD3ull,  // GET_MAX_AMMO(ped, int* out, hash)
     [](const Call& k) {
       const Kind* w = kindOf((uint32_t)k.w(3));
       MEMORY_BASIC_INFORMATION mi{};
       void* out = k.ptr(2);
       // Writes only to a committed page whose protection is plain read-write, so a null or stale
       // pointer is skipped instead of faulting. An unknown weapon stores 0 and answers false.
       if (out && VirtualQuery(out, &mi, sizeof mi) && mi.State == MEM_COMMIT && (mi.Protect & PAGE_READWRITE))
         *(int32_t*)out = w ? w->maxAmmo : 0;
       k.putBool(w != nullptr);
       return true;
     }},
};

bool native(uint64_t id, NativeContext* c) {
  for (const auto& n : kNatives)
    if (n.id == id) return n.run(Call{c});
  return false;
}

// 0 until place() has filled the pools, then 10: seven of the player's pool and three of the
// other.
int weaponCount() { return (int)g.weapons.size(); }

// i must be below weaponCount(). Object, hash and mine come from the list made by fillPools(); the
// numbers are read fresh.
Weapon weapon(int i) {
  Weapon w = g.weapons[(size_t)i];
  const uint8_t* o = (const uint8_t*)(uintptr_t)w.object;
  uint64_t data;
  // Follows the pointer the object holds now, not the address fillPools() gave it, so a swapped
  // ammo record is the one reported.
  memcpy(&data, o + 0x11A8, 8);
  memcpy(&w.mirror, o + 0x1198, 4);
  memcpy(&w.size, (const uint8_t*)(uintptr_t)data + 4, 4);
  memcpy(&w.magazine, (const uint8_t*)(uintptr_t)data + 0xC, 4);
  memcpy(&w.total, (const uint8_t*)(uintptr_t)data + 0x10, 4);
  return w;
}

// Works before place() too: the pool part is then empty and the recoil lines have no bytes.
void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (int i = 0; i < weaponCount(); ++i) {
    const Weapon w = weapon(i);
    fprintf(f, "weapon-pool object %llX hash %08X magazine %u total %u mine %d\n", (unsigned long long)w.object,
            (unsigned)w.hash, w.magazine, w.total, w.mine ? 1 : 0);
  }
  for (const Kind& k : kKinds) {
    const uint32_t h = joaat(k.name);
    fprintf(f, "gunplay-spread %08X %g %g %g %g\n", (unsigned)h, spreadValue(h, 0), spreadValue(h, 1),
            spreadValue(h, 2), spreadValue(h, 3));
  }
  for (int i = 0; i < kRecordCount; ++i) fprintf(f, "gunplay-recoil %d %s\n", i, recoilBytes(i).c_str());
}
}  // namespace tgweapons
