/*
 * Answers weapon calls about the player from one simulated arsenal, whose list of held weapons,
 * hand and test switches sit in a single state behind one mutex. native() finds a handler by id; a
 * handler returns false to leave the call unanswered, so the hand or a shot is answered here only
 * once it has been set. give() adds weapons within the places of each carry class, and carrying or
 * losing one also updates tginventory. A removal by class is only queued, and takes effect when a
 * later entry point calls settle() after its frame has come. configure() scripts refusals and
 * starting weapons, while the counters and dump() show what happened.
 */
#include "testgame/arsenal.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/inventory.h"
#include "testgame/joaat.h"
#include "testgame/weapontable.h"

namespace tgarsenal {
namespace {
using callargs::Call;
using tgweapontable::GameWeapon;

constexpr uint32_t kUnarmed = 0x5595784F;
// give() compares these words whole, so a difference in either half counts as a bad word.
constexpr uint64_t kCountWord = 0xFFFFFFFF00000001ull, kKindWord = 0xE4DF46D500000000ull;
constexpr uint64_t kPlainGive = 0, kReplacingGive = 0x0000000200000001ull;

struct Held {
  uint32_t hash;
  int cls;
  // Starts at 0 and changes only through SET_PED_AMMO_BY_TYPE.
  int32_t ammo;
};
struct State {
  std::vector<Held> held;  // in the order they came
  // Losing the held weapon sets this to kUnarmed rather than 0, so the hand is still answered from
  // here afterwards.
  uint32_t hand = 0;       // 0: the world's answer stands
  bool infiniteClip = false;
  std::vector<uint32_t> refused;
  uint32_t holdRefused = 0;
  bool guidRefused = false;
  bool shooting = false;
  bool shotScripted = false;
  float shotAt[3] = {};
  // Counts from 1 into entities::all(); 0 means the shot hit no entity.
  int shotEntity = 0;
  Counts counts;
  // noRoom counts plain gives to a full class and gives listed in giveRefused; removed counts what
  // settle() took, ground what the player dropped.
  int badWords = 0, noRoom = 0, swapped = 0, ground = 0, removed = 0;
  // The removal of a carry class, done a few frames after the call.
  struct Removal {
    uint32_t cls;
    int64_t due;
  };
  std::vector<Removal> removals;
  uint32_t removalAlsoTakes = 0;  // a weapon of another kind the removal takes too
  bool removalTakesNothing = false;
  std::vector<uint32_t> giveRefused;  // gives that find no room
};
// Recursive, so a thread already inside one of the public functions can enter another without
// deadlocking.
std::recursive_mutex mutex;
State s;

const GameWeapon* weaponOf(uint32_t hash) {
  for (const GameWeapon& w : tgweapontable::kGameWeapons)
    if (w.hash == hash) return &w;
  return nullptr;
}
bool isPlayer(const world::Entity& e) { return entities::isPlayer(e); }
Held* heldOf(uint32_t hash) {
  for (Held& h : s.held)
    if (h.hash == hash) return &h;
  return nullptr;
}
uint32_t groupOf(const GameWeapon& w) {
  // Indexed directly by category, so the order is fixed and a category must lie in 0 to 16.
  static const char* const kByCategory[17] = {
      "GROUP_PISTOL", "GROUP_PISTOL", "GROUP_SMG",    "GROUP_RIFLE",  "GROUP_RIFLE",  "GROUP_SHOTGUN",
      "GROUP_SNIPER", "GROUP_MG",     "GROUP_HEAVY",  "GROUP_STUNGUN", "GROUP_THROWN", "GROUP_MELEE",
      "GROUP_MELEE",  "GROUP_MELEE",  "GROUP_MELEE",  "GROUP_RIFLE",  "GROUP_UNARMED"};
  return tghash::joaat(kByCategory[w.category]);
}
// 0 for melee, tools, toys and gadgets.
uint32_t ammoTypeOf(const GameWeapon& w) {
  // Categories 11 to 14 and 16 have no ammo. Category 10 gives 0xA000000B and category 15 gives
  // 0xA0000010, so weapons of one category share one type.
  if (w.category >= 11 && w.category != 15) return 0;
  return 0xA0000000u | (w.category + 1);
}
int32_t maxAmmoOf(const GameWeapon& w) {
  switch (w.carryClass) {
    case tgweapontable::kHandgun: return 250;
    case tgweapontable::kThrowable: return 25;
    default: return 600;
  }
}
int inClass(int cls) {
  int n = 0;
  for (const Held& h : s.held) n += h.cls == cls;
  return n;
}
// The whole range must lie in one committed region with one of the two accepted protections. Four
// bytes that start two bytes before the region's end are refused.
bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// Checks neither duplicates nor places; callers test heldOf() first, which keeps each hash in the
// list at most once.
void carry(const GameWeapon& w) {
  s.held.push_back({w.hash, w.carryClass, 0});
  tginventory::addPlayerItem(w.hash, kWeaponSlot);
}
// The game's carry class of a place's class (the definitions' value).
uint32_t gameClassOf(int cls) {
  switch (cls) {
    case tgweapontable::kLongGun: return 3;
    case tgweapontable::kHandgun: return 2;
    case tgweapontable::kMelee: return 1;
    default: return 0;
  }
}
// The index must be valid, and the hash is read for the inventory and the hand before the erase
// makes it stale.
void takeAway(size_t i) {
  tginventory::removePlayerItem(s.held[i].hash, kWeaponSlot);
  if (s.hand == s.held[i].hash) s.hand = kUnarmed;
  s.held.erase(s.held.begin() + (long)i);
  ++s.removed;
}
// A removal asked for at frame 100 is due from frame 103 on.
constexpr int64_t kRemovalFrames = 3;
// Removals whose frame has come.
void settle() {
  for (size_t r = 0; r < s.removals.size();) {
    if (world::frame() < s.removals[r].due) {
      ++r;
      continue;
    }
    // Copied out first because the erase destroys the entry. The next removal then slides into r,
    // so r is not advanced.
    const uint32_t cls = s.removals[r].cls;
    s.removals.erase(s.removals.begin() + (long)r);
    // The removal is already off the queue here, so it is used up without taking a weapon.
    if (s.removalTakesNothing) continue;
    // Runs backwards so that an erase shifts only entries already visited.
    for (size_t i = s.held.size(); i-- > 0;)
      if (gameClassOf(s.held[i].cls) == cls || (s.removalAlsoTakes && s.held[i].hash == s.removalAlsoTakes)) takeAway(i);
  }
}
void drop(size_t i) {
  tginventory::removePlayerItem(s.held[i].hash, kWeaponSlot);
  if (s.hand == s.held[i].hash) s.hand = kUnarmed;
  s.held.erase(s.held.begin() + (long)i);
}

// The player's from the places, another ped's from the weapons it was given.
bool carriesAnswer(const Call& k) {
  // The ped fills argument words 0 and 1, so the argument after it is word 2.
  const uint32_t hash = (uint32_t)k.w(2);
  if (isPlayer(k.e(0))) {
    k.putBool(heldOf(hash) != nullptr);
    return true;
  }
  bool has = false;
  if (!entities::with(k.e(0), [&](entities::State& st) {
        for (uint32_t w : st.weapons) has = has || w == hash;
      }))
    return false;
  k.putBool(has);
  return true;
}

// Each answers whether it took the call.
const struct {
  uint64_t id;
  // False means no answer was given, and native() passes that on to its caller.
  bool (*run)(const Call&);
} kNatives[] = {
    {0xA30CCB4C6C838EE9ull,  // IS_WEAPON_VALID
     [](const Call& k) {
       const uint32_t hash = (uint32_t)k.w(0);
       // An unknown hash is left unanswered; a known but refused one is answered with false.
       if (!weaponOf(hash)) return false;
       bool refused = false;
       for (uint32_t r : s.refused) refused = refused || r == hash;
       k.putBool(!refused);
       return true;
     }},
    {0xAE6600DA1235EB35ull,  // GET_WEAPONTYPE_GROUP
     [](const Call& k) {
       const GameWeapon* w = weaponOf((uint32_t)k.w(0));
       if (w) k.put(0, groupOf(*w));
       return w != nullptr;
     }},
    {0x2BD74AAD0D65E791ull,  // IS_PED_CARRYING_WEAPON
     [](const Call& k) { return carriesAnswer(k); }},
    {0x770BD74372134FD0ull,  // HAS_PED_GOT_WEAPON
     [](const Call& k) { return carriesAnswer(k); }},
    {0x0368842118780FA2ull,  // _INVENTORY_GET_INVENTORY_ITEM_COUNT_WITH_ITEMID
     [](const Call& k) {
       const uint32_t hash = (uint32_t)k.w(1);
       if ((uint32_t)k.i(0) != tginventory::kPlayerInventory || !weaponOf(hash)) return false;
       k.putInt(heldOf(hash) ? 1 : 0);
       return true;
     }},
    {0x465FE2ABC5781BB4ull,  // GET_CURRENT_PED_WEAPON(ped, hash*, 0, 0)
     [](const Call& k) {
       if (!isPlayer(k.e(0)) || !s.hand) return false;
       // An unwritable pointer only skips the store; the call is still answered.
       if (writable(k.ptr(2), 4)) memcpy(k.ptr(2), &s.hand, 4);
       k.putBool(s.hand != kUnarmed);
       return true;
     }},
    {0xAB6883F352096D4Dull,  // SET_CURRENT_PED_WEAPON(ped, hash, ...)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       const uint32_t hash = (uint32_t)k.w(2);
       ++s.counts.holdCalls;
       // A hash that is not held, or that is refused, leaves the hand as it was, yet the call is
       // taken and counted.
       if (hash == kUnarmed) s.hand = kUnarmed;
       else if (heldOf(hash) && hash != s.holdRefused) s.hand = hash;
       return true;
     }},
    {0xC2A86DC7ED046A01ull,  // SET_CURRENT_PED_WEAPON_BY_GUID(ped, block*, ...)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       ++s.counts.guidHolds;
       uint32_t hash = 0;
       if (!s.guidRefused && k.ptr(2) && tginventory::hashOfGuid(tginventory::kPlayerInventory, k.ptr(2), &hash) && heldOf(hash))
         s.hand = hash;
       return true;
     }},
    {0xCD94608B80152C74ull,  // GET_PED_AMMO_TYPE_FROM_WEAPON(ped, hash)
     [](const Call& k) {
       const GameWeapon* w = weaponOf((uint32_t)k.w(2));
       if (!w) return false;
       k.put(0, ammoTypeOf(*w));
       return true;
     }},
    {0x85DF36CC23E9EDD3ull,  // GET_MAX_AMMO(ped, int*, hash)
     [](const Call& k) {
       const GameWeapon* w = weaponOf((uint32_t)k.w(3));
       if (!w) return false;
       const bool has = ammoTypeOf(*w) != 0;
       if (writable(k.ptr(2), 4)) *(int32_t*)k.ptr(2) = has ? maxAmmoOf(*w) : 0;
       k.putBool(has);
       return true;
     }},
    {0xEE189281A02E1E0Full,  // SET_PED_AMMO_BY_TYPE(ped, type, amount, 0)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       ++s.counts.ammoSets;
       // Ammo goes by type, so two held weapons of the same category both get the amount.
       for (Held& h : s.held) {
         const GameWeapon* w = weaponOf(h.hash);
         if (w && ammoTypeOf(*w) == (uint32_t)k.w(2)) h.ammo = k.i(3);
       }
       return true;
     }},
    {0x494358BE0455E1F9ull,  // SET_PED_INFINITE_AMMO_CLIP(ped, on)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       s.infiniteClip = k.b(2);
       // Counts calls, not changes: switching it on twice adds two to clipSets.
       ++(s.infiniteClip ? s.counts.clipSets : s.counts.clipClears);
       return true;
     }},
    {0x543FAA0BF5D54848ull,  // _REFILL_AMMO_IN_CURRENT_PED_WEAPON(ped)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       ++s.counts.refills;
       return true;
     }},
    {0x1AFD2C98310B39A2ull,  // MAKE_PED_DROP_WEAPON(ped, ...)
     [](const Call& k) {
       if (!isPlayer(k.e(0))) return false;
       ++s.counts.drops;
       // A hand that matches no held weapon drops nothing, though the call still counts in drops.
       for (size_t i = 0; i < s.held.size(); ++i)
         if (s.held[i].hash == s.hand) {
           drop(i);
           ++s.ground;
           break;
         }
       return true;
     }},
    {0x32F80E5ECB9E97D7ull,  // IS_PED_SHOOTING: the scripted player
     [](const Call& k) {
       // While no shooting is scripted the call is left unanswered instead of being answered with
       // false.
       if (!isPlayer(k.e(0)) || !s.shooting) return false;
       k.putBool(true);
       return true;
     }},
    {0xAEF704E212175383ull,  // GET_SHAPE_TEST_RESULT(handle, hit*, pos*, normal*, entity*): the scripted hit
     [](const Call& k) {
       if (!s.shotScripted) return false;
       world::Entity e{0, 0};
       if (s.shotEntity > 0) {
         const std::vector<world::Entity> all = entities::all();
         // With shotEntity 3 the hit is all[2]; a number past the end leaves the entity at {0, 0}.
         if ((size_t)s.shotEntity <= all.size()) e = all[(size_t)s.shotEntity - 1];
       }
       // Each output is checked on its own, so one bad pointer does not stop the others. The
       // normal is not written.
       if (writable(k.ptr(1), 1)) *(uint8_t*)k.ptr(1) = 1;
       if (writable(k.ptr(2), 12)) memcpy(k.ptr(2), s.shotAt, 12);
       if (writable(k.ptr(4), 16)) memcpy(k.ptr(4), &e, 16);
       k.putInt(2);
       return true;
     }},
};
}  // namespace

bool native(uint64_t id, NativeContext* c) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Runs before any handler, so a call sees the arsenal with due removals already done.
  settle();
  if (id == 0xEA2BB98924C11E6Cull) {  // _REMOVE_PED_WEAPONS_OF_TYPE(ped, carry class)
    const Call k{c};
    if (!isPlayer(k.e(0))) return false;
    s.removals.push_back({(uint32_t)k.i(2), world::frame() + kRemovalFrames});
    return true;
  }
  for (const auto& n : kNatives)
    if (n.id == id) return n.run(Call{c});
  return false;
}

// True means the give was dealt with here, even if no weapon was added; false is kept for unknown
// hashes and other peds. words must hold at least three entries.
bool give(const world::Entity& ped, uint32_t hash, const uint64_t* words) {
  const GameWeapon* w = weaponOf(hash);
  if (!w || !isPlayer(ped)) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (words[0] != kCountWord || words[1] != kKindWord || (words[2] != kPlainGive && words[2] != kReplacingGive)) {
    ++s.badWords;
    return true;
  }
  // Comes before the refusal and place checks, so giving a held weapon again moves no counter.
  if (heldOf(hash)) return true;
  for (uint32_t r : s.giveRefused)
    if (r == hash) {
      ++s.noRoom;
      return true;
    }
  // A negative class has no limit on places, and testing it first keeps it from being used as an
  // index.
  if (w->carryClass < 0 || inClass(w->carryClass) < tgweapontable::kPlaces[w->carryClass]) {
    carry(*w);
    return true;
  }
  if (words[2] == kPlainGive) {
    ++s.noRoom;
    return true;
  }
  // The replacing give: the first of its class not in the hands makes room.
  for (size_t i = 0; i < s.held.size(); ++i)
    if (s.held[i].cls == w->carryClass && s.held[i].hash != s.hand) {
      // The hand needs no update, since the weapon in it was passed over. With A in hand and B in
      // a full class of two, giving C removes B and leaves A, C.
      tginventory::removePlayerItem(s.held[i].hash, kWeaponSlot);
      s.held.erase(s.held.begin() + (long)i);
      ++s.swapped;
      carry(*w);
      return true;
    }
  // Reached when the class has no weapon outside the hands to give way; nothing changes.
  return true;
}

// Returns 0 for a key that belongs elsewhere, 1 when applied and -1 for a bad value.
int configure(const std::string& key, const std::string& value) {
  if (key != "weapon-refuse" && key != "weapon-hold-refuse" && key != "weapon-guid-refuse" && key != "player-weapon" &&
      key != "player-shooting" && key != "shot-at" && key != "shot-entity" && key != "removal-also-takes" &&
      key != "removal-takes-nothing" && key != "give-refuse" && key != "player-hand")
    return 0;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (key == "removal-takes-nothing") {
    if (value != "0" && value != "1") return -1;
    s.removalTakesNothing = value == "1";
    return 1;
  }
  char* end = nullptr;
  if (key == "shot-at") {
    if (value == "none") return s.shotScripted = false, 1;
    // Parsed into a temporary so that a malformed value leaves the earlier shot position intact.
    float p[3];
    if (sscanf(value.c_str(), "%f %f %f", &p[0], &p[1], &p[2]) != 3) return -1;
    memcpy(s.shotAt, p, sizeof p);
    s.shotScripted = true;
    return 1;
  }
  // Must come before the number parsing, which would reject the word.
  if (key == "weapon-refuse" && value == "none") return s.refused.clear(), 1;
  // The same text differs by key: "10" is entity 10 for shot-entity but hash 0x10 for
  // weapon-refuse.
  const bool decimal = key == "player-shooting" || key == "shot-entity" || key == "weapon-guid-refuse";
  const unsigned long long n = strtoull(value.c_str(), &end, decimal ? 10 : 16);
  // An empty value needs its own test because *end is then the terminator, just as after a
  // complete number.
  if (value.empty() || *end) return -1;
  if (key == "weapon-refuse") {
    s.refused.push_back((uint32_t)n);
  } else if (key == "weapon-hold-refuse") {
    s.holdRefused = (uint32_t)n;
  } else if (key == "player-shooting" || key == "weapon-guid-refuse") {
    if (n > 1) return -1;
    (key == "player-shooting" ? s.shooting : s.guidRefused) = n != 0;
  } else if (key == "shot-entity") {
    s.shotEntity = (int)n;
  } else if (key == "removal-also-takes") {
    s.removalAlsoTakes = (uint32_t)n;
  } else if (key == "give-refuse") {
    s.giveRefused.push_back((uint32_t)n);
  } else if (key == "player-hand") {
    // The weapon must already be held, so player-weapon has to come before player-hand.
    if (!heldOf((uint32_t)n)) return -1;
    s.hand = (uint32_t)n;
  } else {
    const GameWeapon* w = weaponOf((uint32_t)n);
    if (!w) return -1;
    // Ignores the limit on places, so a setup can hold more of a class than give() would allow.
    if (!heldOf(w->hash)) carry(*w);
  }
  return 1;
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Pending removals go too, so none falls due after a reset. Items already added to tginventory
  // are not touched here.
  s = State{};
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Held& h : s.held)
    fprintf(f, "player-weapon %08X class %d ammo %d in-hand %d\n", (unsigned)h.hash, h.cls, (int)h.ammo,
            h.hash == s.hand ? 1 : 0);
  fprintf(f, "player-weapons carried %zu swapped %d no-room %d bad-words %d on-ground %d infinite-clip %d removed %d\n",
          s.held.size(), s.swapped, s.noRoom, s.badWords, s.ground, s.infiniteClip ? 1 : 0, s.removed);
}

Counts counts() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Returns a copy made under the lock, so later calls do not change what the caller holds.
  return s.counts;
}
int carried() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settle();
  return (int)s.held.size();
}
uint32_t inHand() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settle();
  return s.hand;
}
bool carries(uint32_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settle();
  return heldOf(hash) != nullptr;
}
int32_t ammoOf(uint32_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const Held* h = heldOf(hash);
  // -1 tells a weapon that is not held from a held one with 0 ammo.
  return h ? h->ammo : -1;
}
bool infiniteClip() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return s.infiniteClip;
}
}  // namespace tgarsenal
