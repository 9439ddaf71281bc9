// Remove All Ammo: the weapon pool found by its vtables in private memory,
// the player's weapons emptied through compare-and-swap writes, and their
// ammo given back on refill.
#include <windows.h>

#include <algorithm>
#include <set>
#include <vector>

#include "builds/gamecode.h"
#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"

namespace ammo {
namespace {
namespace b = builds;
constexpr uint64_t kIsWeaponValid = 0xA30CCB4C6C838EE9ull;
constexpr uint64_t kWeaponGroup = 0xAE6600DA1235EB35ull;
constexpr uint64_t kMaxAmmo = 0x85DF36CC23E9EDD3ull;
constexpr uint64_t kScanEnd = 0x10000000000ull;  // 1 TiB
constexpr size_t kChunk = 0x10000, kMostObjects = 4096;
// How many empty strides in a row end the walk in one direction; shorter gaps, such as freed
// slots, are stepped over.
constexpr int kMostMisses = 64;

// A snapshot of one weapon's ammo. setAmmo uses the values read here as the expected ones in its
// compare-and-swap writes.
struct AmmoRecord {
  uint64_t total = 0;  // address of the total word; the magazine word 4 bytes before
  uint32_t hash = 0, size = 0, magazine = 0, totalValue = 0;
};
// The hash is kept beside the address because a pool slot can be reused: restoreEmptied skips an
// object that now holds another weapon.
struct Emptied {
  uint64_t object;
  uint32_t hash;
};
// Kept between calls so the slow search is seldom repeated. A base or pool of 0 means not known
// yet, and objects holds the whole pool, not just the player's weapons.
struct State {
  uintptr_t base = 0;
  uint64_t pool = 0;
  bool searched = false;
  // Far enough in the past that the 60-second wait in findPool can't apply before a first search.
  double lastSearch = -1e9;
  std::vector<uint64_t> objects;
  std::vector<Emptied> emptied;
  std::set<uint64_t> implausible;
  bool busy = false;
};
State g;

// Refuses the lowest 64 KiB, so null and small offsets from null fail without being touched.
bool read(uint64_t address, void* out, size_t n) {
  return address >= 0x10000 && guardedCopy((const void*)(uintptr_t)address, out, n);
}
// A failed read and a stored zero both give 0, so callers treat 0 as no pointer.
uint64_t word(uint64_t address) {
  uint64_t v = 0;
  return read(address, &v, 8) ? v : 0;
}
bool inImage(uint64_t v) { return g.base && v >= g.base && v < g.base + b::kImageSize1021; }
uint64_t playerInfo() { return word(g.base + b::kPlayerInfo); }
bool isPoolVtable(uint64_t v) { return v && (v == g.base + b::kWeaponVtableA || v == g.base + b::kWeaponVtableB); }

bool canRun(bool notices) {
  if (gameimage::check(nullptr) != gameimage::kKnown) {
    if (notices) util::notify("Remove All Ammo: needs game build 1.0.2.1");
    return false;
  }
  if (!g.base) g.base = gameimage::base();
  // The vtable's first entry must point back into the game's image, which shows that the offsets
  // fit what is loaded. On failure base is cleared so the next call fetches it again.
  if (!inImage(word(g.base + b::kWeaponVtableA))) {
    if (notices) util::notify("Remove All Ammo: the game's weapon data can't be read");
    g.base = 0;
    return false;
  }
  return true;
}

// Follows object to owner to player info, and object to ammo data, and accepts only weapons whose
// owner carries the given info. It is run again before each write, since an object may have
// changed hands since the pool was listed.
bool readRecord(uint64_t object, uint64_t info, AmmoRecord* out) {
  uint64_t owner = 0, data = 0;
  uint32_t hash = 0, f[4];
  // The order matters: each pointer is tested before the next read uses it. info must be nonzero
  // too, because word() gives 0 on failure and would otherwise match a missing player.
  if (!inImage(word(object)) || !read(object + b::kWeaponOwner, &owner, 8) || !owner ||
      word(owner - b::kOwnerPlayerInfo) != info || !info || !read(object + b::kAmmoData, &data, 8) || !data ||
      !read(object + b::kWeaponHash, &hash, 4) || !hash || !read(data + b::kAmmoSize, f, 16))
    return false;
  const uint32_t size = f[0], magazine = f[2], total = f[3];
  // The total includes the magazine, so it can't be smaller. Size 10, magazine 6, total 40 passes;
  // magazine 12 or total 4 with the same size is refused.
  if (size > 10000 || magazine > size || total > 1000000 || total < magazine) {
    // insert reports whether the object is new, so each odd one is logged once and not on every
    // pass.
    if (g.implausible.insert(object).second)
      util::log("ammo: object %p (weapon %08X): record %p doesn't look like ammo (size %u, magazine %u, total %u): "
                "left alone",
                (void*)(uintptr_t)object, (unsigned)hash, (void*)(uintptr_t)data, size, magazine, total);
    return false;
  }
  *out = AmmoRecord{data + b::kAmmoTotal, hash, size, magazine, total};
  return true;
}

// The pool's objects around a, sorted; how many are the player's weapons.
int collectPool(uint64_t a) {
  std::vector<uint64_t> found;
  for (int dir = -1; dir <= 1; dir += 2) {
    // The downward walk starts one stride below the given object and the upward walk at it, so it
    // is listed once.
    uint64_t at = dir < 0 ? a - b::kWeaponStride : a;
    for (int misses = 0; at > 0x10000 && misses < kMostMisses && found.size() < kMostObjects;
         at += dir * (int64_t)b::kWeaponStride) {
      if (inImage(word(at))) {
        found.push_back(at);
        misses = 0;
      } else {
        ++misses;
      }
      // Stops before another step down would wrap the unsigned address around.
      if (dir < 0 && at < b::kWeaponStride) break;
    }
  }
  std::sort(found.begin(), found.end());
  // All the pool's objects are stored, other owners' included; whoever uses the list filters it
  // with readRecord.
  g.objects = found;
  const uint64_t info = playerInfo();
  if (!info) return 0;
  int mine = 0;
  AmmoRecord r;
  for (uint64_t o : g.objects) mine += readRecord(o, info, &r) ? 1 : 0;
  return mine;
}

struct Scan {
  uint64_t from, to, a, b, hit;
};
void scanChunk(void* p) {
  auto* s = static_cast<Scan*>(p);
  for (uint64_t at = s->from; at + 8 <= s->to; at += 16) {
    // This region may have been released since it was queried, so the function must run through
    // guard::callGuarded, as fullSearch does.
    const uint64_t v = *(const volatile uint64_t*)(uintptr_t)at;
    if (v == s->a || v == s->b) {
      s->hit = at;
      return;
    }
  }
}

// Private or mapped memory that is committed and writable. Guard pages are excluded because
// touching one raises an exception and clears its guard.
bool scannable(const MEMORY_BASIC_INFORMATION& mi) {
  return mi.State == MEM_COMMIT && mi.Type != MEM_IMAGE && (mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) &&
         !(mi.Protect & (PAGE_NOACCESS | PAGE_GUARD));
}

// Walks the address space region by region until it meets a pool holding at least one of the
// player's weapons. It gives up control through scriptWait on the way, so it may span many frames
// and its caller must be able to wait.
bool fullSearch(double started) {
  if (!g.searched) {
    g.searched = true;
    util::notify("Remove All Ammo: looking for your weapons (a few seconds, the first time only)");
  }
  g.pool = 0;
  g.objects.clear();
  g.emptied.clear();
  size_t searched = 0;
  int empties = 0;
  uint64_t spanFrom = 0, spanTo = 0;
  double lastYield = util::now();
  uint64_t at = 0x10000;
  MEMORY_BASIC_INFORMATION mi{};
  while (VirtualQuery((const void*)(uintptr_t)at, &mi, sizeof mi)) {
    const uint64_t start = (uint64_t)(uintptr_t)mi.BaseAddress, end = start + mi.RegionSize;
    // Ends at the limit, or when a region wouldn't move the search forward, which would loop
    // forever.
    if (end >= kScanEnd || end <= at) break;
    if (scannable(mi)) {
      for (uint64_t chunk = start; chunk < end;) {
        const uint64_t stop = std::min<uint64_t>(chunk + kChunk, end);
        Scan s{chunk, stop, g.base + b::kWeaponVtableA, g.base + b::kWeaponVtableB, 0};
        // A fault skips the rest of its chunk, so one bad page costs at most 64 KiB of the search.
        if (guard::callGuarded(scanChunk, &s) != 0 || !s.hit) {
          searched += stop - chunk;
          chunk = stop;
        } else {
          searched += s.hit + 16 - chunk;
          chunk = s.hit + 16;
          // Each object of a rejected pool holds the same vtable and would hit again. Skipping its
          // span avoids collecting that pool once per object.
          if (s.hit >= spanFrom && s.hit < spanTo) continue;
          g.pool = s.hit;
          const int mine = collectPool(s.hit);
          if (mine > 0) {
            g.lastSearch = util::now();
            util::log("ammo: weapon pool at %p: %zu object(s), %d of them yours; searched %zu MB in %.1f s",
                      (void*)(uintptr_t)g.pool, g.objects.size(), mine, searched >> 20, g.lastSearch - started);
            return true;
          }
          spanFrom = g.objects.empty() ? s.hit : g.objects.front();
          spanTo = g.objects.empty() ? s.hit + 16 : g.objects.back() + b::kWeaponStride;
          g.pool = 0;
          g.objects.clear();
          ++empties;
        }
        // Hands control back after about 4 ms of work so the game can go on drawing.
        if (util::now() - lastYield >= 0.004) {
          hookapi::scriptWait(0);
          lastYield = util::now();
        }
      }
    }
    at = end;
  }
  g.lastSearch = util::now();
  util::log("ammo: none of your weapons found (%d pool(s) without them; searched %zu MB in %.1f s)", empties,
            searched >> 20, g.lastSearch - started);
  return false;
}

// Reuses the known pool while its vtable is still in place. If none of the player's weapons are in
// it, a new scan waits until 60 seconds after the last one ended: ended at 100, a call at 130
// returns false and one at 165 scans.
bool findPool() {
  const double started = util::now();
  if (g.pool && isPoolVtable(word(g.pool))) {
    if (collectPool(g.pool) > 0) return true;
    if (started - g.lastSearch < 60) return false;
  }
  return fullSearch(started);
}

bool swap(uint64_t address, uint32_t from, uint32_t to) {
  return guardedCompareExchange((volatile uint32_t*)(uintptr_t)address, from, to);
}

bool setAmmo(uint64_t object, const AmmoRecord& r, uint32_t magazine, uint32_t total) {
  if (r.magazine == magazine && r.totalValue == total) return false;
  const uint64_t magAt = r.total - 4;
  // The two words are swapped separately, so either can fail if the game changed it meanwhile. One
  // success is enough to return true; the log tells whether both went through.
  bool magDone, totalDone;
  if (total < r.totalValue) {
    totalDone = swap(r.total, r.totalValue, total);
    magDone = swap(magAt, r.magazine, magazine);
  } else {
    magDone = swap(magAt, r.magazine, magazine);
    totalDone = swap(r.total, r.totalValue, total);
  }
  uint32_t mirror = 0;
  // The mirror's upper half holds the low 16 bits of the total and its lower half is kept:
  // 0x00280006 with a new total of 100 becomes 0x00640006.
  if (totalDone && read(object + b::kAmmoMirror, &mirror, 4) && (mirror >> 16) != (total & 0xFFFF))
    swap(object + b::kAmmoMirror, mirror, (total << 16) | (mirror & 0xFFFF));
  util::log("ammo: weapon %08X: %u / %u -> %u / %u %s", (unsigned)r.hash, r.magazine, r.totalValue, magazine, total,
            magDone && totalDone ? "ok" : "(changed meanwhile)");
  return magDone || totalDone;
}

// A hash of 0 restores every emptied weapon, any other just that kind. Returns how many were
// written. Entries stay in the list, so a later call can fill the same weapon again.
int restoreEmptied(uint32_t hash) {
  if (g.emptied.empty() || !g.base) return 0;
  const uint64_t info = playerInfo();
  const game::Entity ped = game::playerPed();
  if (!info || !game::entityExists(ped)) return 0;
  int written = 0;
  for (const Emptied& e : g.emptied) {
    if (hash && e.hash != hash) continue;
    AmmoRecord r;
    if (!readRecord(e.object, info, &r) || r.hash != e.hash) continue;
    int32_t most = 0;
    game::invokeNative(kMaxAmmo, ped, (const void*)&most, e.hash);
    // most stays 0 if the native writes nothing, and the weapon is then left as it is.
    if (most < 1 || most > 99999) continue;
    // Takes the larger value so a refill can't lower the ammo. With size 6, a maximum of 100 and
    // nothing left, this writes a total of 100 and a magazine of 6.
    const uint32_t total = std::max<uint32_t>((uint32_t)most, r.totalValue);
    const uint32_t magazine = std::min(r.size, total);
    if (total > r.totalValue && setAmmo(e.object, r, magazine, total)) ++written;
  }
  return written;
}
}  // namespace

bool removeAll() {
  if (!canRun(true)) return false;
  if (g.busy) {
    util::notify("Remove All Ammo: still looking for your weapons, a moment");
    return false;
  }
  // Set before queuing, so that even a job that finishes at once clears it afterwards and it can't
  // stay stuck. True from this function means queued, not done.
  g.busy = true;
  if (!jobs::enqueue("Removing all ammo", [] {
        removeAllNow();
        g.busy = false;
      })) {
    g.busy = false;
    return false;
  }
  return true;
}

// The work itself, run inside a job because findPool may wait. canRun must have succeeded first,
// since it sets the base address used here.
void removeAllNow() {
  int mine = 0, emptied = 0, left = 0;
  if (findPool()) {
    const uint64_t info = playerInfo();
    const uint32_t thrown = util::joaat("GROUP_THROWN");
    for (uint64_t o : g.objects) {
      AmmoRecord r;
      if (!readRecord(o, info, &r)) continue;
      ++mine;
      // Thrown weapons, and those the game doesn't call valid, are counted as the player's but not
      // emptied.
      if ((uint32_t)game::invokeNative(kIsWeaponValid, r.hash) == 0 ||
          (uint32_t)game::invokeNative(kWeaponGroup, r.hash) == thrown) {
        ++left;
        continue;
      }
      // Remembered once per object, before the write, so an already empty weapon can be refilled
      // later too.
      if (std::none_of(g.emptied.begin(), g.emptied.end(), [&](const Emptied& e) { return e.object == o; }))
        g.emptied.push_back({o, r.hash});
      if (setAmmo(o, r, 0, 0)) ++emptied;
    }
  }
  util::log("ammo: %d of your %d weapon(s) emptied, %d left alone (%zu pool object(s))", emptied, mine, left,
            g.objects.size());
  if (!mine)
    util::notify("Remove All Ammo: your weapons weren't found");
  else if (emptied == 1)
    util::notify("Ammo removed from 1 weapon");
  else if (emptied > 1)
    util::notify("Ammo removed from %d weapons", emptied);
  else
    util::notify("No ammo to remove");
}

int refillEmptied() {
  if (!canRun(false)) {
    // With no base, restoreEmptied returns at once, which also stops restoreFor until a later
    // canRun succeeds.
    g.base = 0;
    return 0;
  }
  return restoreEmptied(0);
}

void restoreFor(const game::Entity& ped, uint32_t weaponHash) {
  // Refuses 0 here because restoreEmptied would take it to mean every weapon.
  if (g.emptied.empty() || !weaponHash) return;
  const game::Entity player = game::playerPed();
  if (ped.a != player.a || ped.b != player.b) return;
  restoreEmptied(weaponHash);
}

void resetForTests() { g = State{}; }
}  // namespace ammo
