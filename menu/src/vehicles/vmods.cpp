// The vehicle parts reader over build 1.0.2.1's memory and code.
#include "vehicles/vmods.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "builds/vparts_1021.h"
#include "common/guard/guard.h"
#include "core/log.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"

namespace vmods {
namespace {
constexpr uint64_t kPaintColourNative = 0xCC9674C536710C5Cull;
constexpr uint64_t kSlotNative = 0xAC7E989CA0303B7Aull;
// A count above this is taken as a misread and ends the walk before the offsets are allocated.
constexpr uint32_t kMaxEntries = 0x40000;
// The catalogue readers reserve these sizes before a walk and stop adding when they are reached,
// so the lists don't grow inside the guarded call.
constexpr size_t kItemBuffer = 0x20000, kPaintBuffer = 65536;
constexpr size_t kMaxFitted = 1024, kMaxList = 512;
// imageKnown wants executable memory at each of these before anything is called.
const uint32_t kCheckedRoutines[] = {builds::kVehicleObject, builds::kModComponent, builds::kKitRecordA,
                                     builds::kKitRecordB, builds::kPartInSlot};

// 0 not tried yet, 1 usable, -1 not; g_lists and g_add work the same way, and a fault can turn
// those two to -1 later.
int g_image = 0;
uint64_t g_base = 0;
int g_lists = 0;
int g_add = 0;
std::vector<PaintItem> g_paints;
bool g_paintsDone = false;
int g_paintTries = 0;

// One unsigned comparison for both ends: an address below 0x10000, null included, wraps to a huge
// number and fails. It tests the range only, not whether memory is mapped there.
bool usable(uint64_t p) { return p - 0x10000 <= 0x7FFFFFFEFFFFull; }

template <typename T>
bool read(uint64_t address, T* out) {
  return readGame(address, out, sizeof(T));
}
// A failed read gives 0, which usable rejects, so callers need just that one test.
uint64_t readPointer(uint64_t address) {
  uint64_t p = 0;
  return read(address, &p) ? p : 0;
}

struct Call {
  uint64_t fn, a, b, c, d, result;
};
// The guard runs a function of one pointer, hence the Call bundle. Four arguments are passed each
// time; on Windows x64 they go in registers, so a routine that takes fewer ignores the rest.
void callFour(void* p) {
  auto* k = static_cast<Call*>(p);
  k->result = ((uint64_t(*)(uint64_t, uint64_t, uint64_t, uint64_t))(uintptr_t)k->fn)(k->a, k->b, k->c, k->d);
}
// fn(a, b, c, d) at an RVA behind the fault guard; false when it faulted.
bool callGame(uint32_t rva, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t* result) {
  // Adds to g_base, so imageKnown must have succeeded before.
  Call k{g_base + rva, a, b, c, d, 0};
  if (guard::callGuarded(callFour, &k) != 0) return false;
  if (result) *result = k.result;
  return true;
}
void* entityCall(uint32_t rva, const game::Entity& e) {
  // The routine gets the address of the two words, which live on this frame during the call. A
  // fault and a result of 0 both come out as null.
  uint64_t words[2] = {e.a, e.b}, r = 0;
  return callGame(rva, (uint64_t)(uintptr_t)words, 0, 0, 0, &r) ? (void*)(uintptr_t)r : nullptr;
}
bool committedCode(uint64_t address) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!VirtualQuery((const void*)(uintptr_t)address, &mi, sizeof mi)) return false;
  // 0xF0 holds the four PAGE_EXECUTE protections.
  return mi.State == MEM_COMMIT && (mi.Protect & 0xF0) && !(mi.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

// Reads inside one walk: the last readable region found is kept, so the
// definitions and tags of many entries cost one VirtualQuery.
uint64_t g_regionLo = 0, g_regionHi = 0;
bool walkRead(uint64_t address, void* out, size_t n) {
  // The last comparison catches an address + n that wraps past the top and would look like it
  // fits.
  if (address >= g_regionLo && address + n <= g_regionHi && address + n >= address) {
    memcpy(out, (const void*)(uintptr_t)address, n);
    return true;
  }
  MEMORY_BASIC_INFORMATION mi{};
  // 0xEE holds the protections that allow reading: all but PAGE_NOACCESS and plain PAGE_EXECUTE.
  // The region is kept for the next reads; this one still goes through readGame, which also copes
  // with a range that crosses into another region.
  if (address >= 0x10000 && VirtualQuery((const void*)(uintptr_t)address, &mi, sizeof mi) &&
      mi.State == MEM_COMMIT && !(mi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) && (mi.Protect & 0xEE)) {
    g_regionLo = (uint64_t)(uintptr_t)mi.BaseAddress;
    g_regionHi = g_regionLo + mi.RegionSize;
  }
  return readGame(address, out, n);
}

// The catalogue walk: visit(entry) for each kind-1 entry in index order;
// false when the catalogue is unusable or the walk faulted.
// The guard does not unwind the walk's frames: what the walk allocates is held
// here, by the caller's frame, and freed on every way out.
struct Walk {
  // Set before the count is judged, so the callers' log lines can show a bad one.
  uint32_t count = 0;
  void (*visit)(void* ctx, uint64_t entry) = nullptr;
  void* ctx = nullptr;
  bool ok = false;
  std::vector<uint32_t> offsets;
};
void walkBody(void* p) {
  auto* w = static_cast<Walk*>(p);
  // Memory may have changed since the last walk, so a region kept from then must not be used.
  g_regionLo = g_regionHi = 0;
  const uint64_t header = readPointer(g_base + builds::kCatalogueHeader);
  const uint64_t entries = readPointer(g_base + builds::kCatalogueEntries);
  if (!usable(header) || !usable(entries)) return;
  uint32_t count = 0;
  if (!read(header + builds::kHeaderCount, &count)) return;
  w->count = count;
  if (count < 1 || count > kMaxEntries) return;
  const uint64_t offsets = readPointer(header + builds::kHeaderOffsets);
  if (!usable(offsets)) return;
  // Allocated in the caller's Walk, so a fault later in this function leaks nothing.
  w->offsets.assign(count, 0);
  const uint32_t* all = w->offsets.data();
  if (!readGame(offsets, w->offsets.data(), count * 4ull)) return;
  for (uint32_t i = 0; i < count; ++i) {
    // An offset of 0 stands for an index without an entry.
    if (!all[i]) continue;
    const uint64_t entry = entries + all[i];
    // Read directly, without a query for each entry; a bad address faults and the guard ends the
    // walk. itemOf, slotOf and tagged3 rely on this too, so they belong inside a walk.
    if (*(const uint8_t*)(uintptr_t)(entry + builds::kEntryKind) != 1) continue;
    w->visit(w->ctx, entry);
  }
  w->ok = true;
}
// False for a fault and also for an early return of walkBody, since ok is set on its last line.
bool walk(Walk& w) {
  if (guard::callGuarded(walkBody, &w) != 0) return false;
  return w.ok;
}
uint32_t itemOf(uint64_t entry) { return *(const uint32_t*)(uintptr_t)(entry + builds::kEntryItem); }
// 0 when the definition can't be read; the entry is then still listed, without a slot.
uint32_t slotOf(uint64_t entry) {
  const uint64_t def = *(const uint64_t*)(uintptr_t)(entry + builds::kEntryDefinition);
  uint32_t slot = 0;
  if (usable(def)) walkRead(def + builds::kDefinitionSlot, &slot, 4);
  return slot;
}
bool isPaintSlot(uint32_t slot) {
  for (uint32_t s : builds::kPaintSlots)
    if (s == slot) return true;
  return false;
}
// True when one of the entry's tags is 3. With base 10, start 2 and end 5 it reads three tags, 12
// bytes from tags + 40. An empty range or more than 64 tags gives false, which also keeps the read
// inside t.
bool tagged3(uint64_t entry) {
  const uint64_t tags = *(const uint64_t*)(uintptr_t)(entry + builds::kEntryTags);
  const uint32_t end = *(const uint32_t*)(uintptr_t)(entry + builds::kEntryTagEnd);
  const uint8_t start = *(const uint8_t*)(uintptr_t)(entry + builds::kEntryTagStart);
  const uint8_t base = *(const uint8_t*)(uintptr_t)(entry + builds::kEntryTagBase);
  if (!usable(tags) || start >= end || end - start > 64) return false;
  const uint32_t n = end - start;
  uint32_t t[64];  // on the stack: nothing to free when a read faults
  if (!walkRead(tags + base * 4ull, t, n * 4ull)) return false;
  return std::find(t, t + n, 3u) != t + n;
}
template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
unsigned char clamp255(int32_t v) { return (unsigned char)std::max(0, std::min(255, (int)v)); }
}  // namespace

bool imageKnown() {
  if (g_image) return g_image == 1;
  // Set to no first, so each early return below leaves a lasting answer and the checks run once.
  g_image = -1;
  g_base = gameimage::base();
  if (!g_base || gameimage::check(nullptr) != gameimage::kKnown) return false;
  for (uint32_t rva : kCheckedRoutines)
    if (!committedCode(g_base + rva)) return false;
  g_image = 1;
  return true;
}

// Checks the whole range before it copies. Each query covers a run of pages with the same state,
// and the loop goes on from that run's end, so a long range inside one region costs a single
// query.
bool readGame(uint64_t address, void* destination, size_t length) {
  if (address < 0x10000 || address + length < address) return false;
  const uint64_t end = address + length;
  uint64_t page = address & ~0xFFFull;
  do {
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery((const void*)(uintptr_t)page, &mi, sizeof mi) || mi.State != MEM_COMMIT ||
        (mi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(mi.Protect & 0xEE))
      return false;
    page = (uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize;
  } while (page < end);
  // The game may free it between the query and the copy.
  return ammo::guardedCopy((const void*)(uintptr_t)address, destination, length);
}

bool isCode(uint64_t rva) { return committedCode(g_base + rva); }

// True means the build is known, not that something was found: object, component, kit and records
// can each still be null or 0, and callers test the ones they need.
bool readVehicle(const game::Entity& vehicle, VehicleMods& out) {
  out = VehicleMods{};
  if (!imageKnown()) return false;
  out.object = entityCall(builds::kVehicleObject, vehicle);
  out.component = entityCall(builds::kModComponent, vehicle);
  // The kit number is read from the mod component when there is one, else from the vehicle object
  // at the same offset.
  const void* holder = out.component ? out.component : out.object;
  if (holder && !read((uint64_t)(uintptr_t)holder + builds::kKitIdField, &out.kit)) out.kit = 0;
  if (out.kit) {
    // Each record is asked for on its own, so one faulting leaves the other usable.
    uint64_t a = 0, b = 0;
    if (callGame(builds::kKitRecordA, out.kit, 0, 0, 0, &a)) out.recordA = (void*)(uintptr_t)a;
    if (callGame(builds::kKitRecordB, out.kit, 0, 0, 0, &b)) out.recordB = (void*)(uintptr_t)b;
  }
  return true;
}

// 0 stands for no record or a failed read; record B goes before A when both are there.
uint32_t kitHash(const VehicleMods& record) {
  const void* r = record.recordB ? record.recordB : record.recordA;
  uint32_t hash = 0;
  if (!imageKnown() || !r || !read((uint64_t)(uintptr_t)r + builds::kKitHashField, &hash)) return 0;
  return hash;
}

// All or nothing: one unreadable entry gives false and an empty out. A vehicle with no parts is a
// success with an empty list.
bool fittedItems(const VehicleMods& record, std::vector<FittedItem>& out) {
  out.clear();
  if (!imageKnown() || !record.recordB) return false;
  const uint64_t b = (uint64_t)(uintptr_t)record.recordB;
  uint32_t count = 0;
  if (!read(b + builds::kFittedCount, &count) || count > kMaxFitted) return false;
  if (!count) return true;
  const uint64_t array = readPointer(b + builds::kFittedArray);
  if (!usable(array)) return false;
  std::vector<uint64_t> entries(count);
  if (!readGame(array, entries.data(), count * 8ull)) return false;
  std::vector<FittedItem> got;
  got.reserve(count);
  for (uint64_t e : entries) {
    uint32_t item = 0;
    if (!usable(e) || !read(e + builds::kEntryItem, &item)) return false;
    got.push_back({(void*)(uintptr_t)e, item});
  }
  out = std::move(got);
  return true;
}

namespace {
struct ListCall {
  uint32_t kit, slot;
  bool all;
  std::vector<uint32_t>* out;
};
void listBody(void* p) {
  auto* k = static_cast<ListCall*>(p);
  // The routine writes a count and a pointer to its array into this block; it is zeroed so that a
  // routine that writes nothing reads as an empty list.
  alignas(16) uint8_t result[32] = {};
  const uint64_t r = (uint64_t)(uintptr_t)result;
  if (k->all)
    ((void (*)(uint64_t, uint64_t))(uintptr_t)(g_base + builds::kKitSlots))(k->kit, r);
  else
    ((void (*)(uint64_t, uint64_t, uint64_t))(uintptr_t)(g_base + builds::kSlotParts))(k->kit, k->slot, r);
  uint32_t count = 0;
  uint64_t array = 0;
  memcpy(&count, result + builds::kListCount, 4);
  memcpy(&array, result + builds::kListArray, 8);
  if (count && usable(array)) {
    // Longer lists are cut to kMaxList.
    const size_t n = std::min<size_t>(count, kMaxList);
    k->out->resize(n);
    if (!readGame(array, k->out->data(), n * 4)) k->out->clear();
  }
  // The array is the game's, so the game's own routine frees it, after the copy and also when the
  // copy failed or the count was 0.
  if (array) ((void (*)(uint64_t))(uintptr_t)(g_base + builds::kFreeArray))(array);
}
}  // namespace

// Backs both slots and partsOfSlot. True with an empty out means that the game listed nothing;
// false that it couldn't be asked.
bool partList(const VehicleMods& record, uint32_t slot, bool allSlots, std::vector<uint32_t>& out) {
  out.clear();
  if (!record.kit) return false;
  if (!g_lists) {
    g_lists = -1;
    // The three routines are checked together, since a list can't be fetched without also being
    // freed.
    if (imageKnown() && isCode(builds::kKitSlots) && isCode(builds::kSlotParts) && isCode(builds::kFreeArray))
      g_lists = 1;
  }
  if (g_lists != 1) return false;
  std::vector<uint32_t> got;
  ListCall k{record.kit, slot, allSlots, &got};
  if (guard::callGuarded(listBody, &k) != 0) {
    // After a fault the routines aren't called again until a reset.
    g_lists = -1;
    util::log("vmods: the game's part list faulted: switched off for this session");
    return false;
  }
  out = std::move(got);
  return true;
}

bool slots(const VehicleMods& record, std::vector<uint32_t>& out) { return partList(record, 0, true, out); }
bool partsOfSlot(const VehicleMods& record, uint32_t slot, std::vector<uint32_t>& out) {
  return partList(record, slot, false, out);
}

// True with 0 in *out is an empty slot, which itemInSlot passes on; false means that the game
// couldn't be asked. The routine writes the item through the address of got.
bool partInSlot(const VehicleMods& record, uint32_t slot, uint32_t* out) {
  *out = 0;
  if (!imageKnown() || !record.kit || !record.recordA) return false;
  uint32_t got = 0;
  if (!callGame(builds::kPartInSlot, (uint64_t)(uintptr_t)&got, record.kit, slot, 0, nullptr)) return false;
  *out = got;
  return true;
}

// entry is a catalogue entry's address, as findItems and modItems give it, not an item hash.
bool addPart(const VehicleMods& record, void* entry) {
  if (!imageKnown() || !record.recordB || !entry) return false;
  if (!g_add) {
    uint8_t got[sizeof builds::kAddModItemBytes];
    // Compares the routine's first bytes with the expected ones before the first call, since this
    // call changes the game's data. The answer is kept, so the log line below comes once.
    g_add = readGame(g_base + builds::kAddModItem, got, sizeof got) &&
                    memcmp(got, builds::kAddModItemBytes, sizeof got) == 0
                ? 1
                : -1;
    if (g_add < 0)
      util::log("vmods: the game's add-part routine isn't where 1.0.2.1 has it: parts can't be put back");
  }
  if (g_add != 1) return false;
  if (!callGame(builds::kAddModItem, (uint64_t)(uintptr_t)record.recordB, (uint64_t)(uintptr_t)entry, 0, 1,
                nullptr)) {
    g_add = -1;
    util::log("vmods: the game's add-part routine faulted: switched off for this session");
    return false;
  }
  return true;
}

bool modItems(std::vector<ModItem>& out) {
  out.clear();
  if (!imageKnown()) return false;
  struct Ctx {
    std::vector<ModItem> items;
  } ctx;
  ctx.items.reserve(kItemBuffer);
  Walk w;
  w.ctx = &ctx;
  // Captures nothing, because visit is a plain function pointer; the list comes in through ctx.
  w.visit = [](void* c, uint64_t entry) {
    auto* x = static_cast<Ctx*>(c);
    const uint32_t item = itemOf(entry);
    if (!item || x->items.size() >= kItemBuffer) return;
    x->items.push_back({item, slotOf(entry), (void*)(uintptr_t)entry});
  };
  if (!walk(w)) {
    util::log("vmods: the mod item catalog couldn't be read (%u entries)", w.count);
    return false;
  }
  util::log("vmods: mod item catalog: %u entries, %d mod items%s", w.count, (int)ctx.items.size(),
            ctx.items.size() >= kItemBuffer ? " (the list was full: some are missing)" : "");
  out = std::move(ctx.items);
  return true;
}

// entries[j] answers hashes[j]. True means the walk finished: a hash that wasn't found still has
// null there, so each entry needs its own test. The first match in index order is kept.
bool findItems(const uint32_t* hashes, int count, void** entries) {
  for (int j = 0; j < count; ++j) entries[j] = nullptr;
  if (!imageKnown()) return false;
  struct Ctx {
    const uint32_t* hashes;
    int count;
    void** entries;
  } ctx{hashes, count, entries};
  Walk w;
  w.ctx = &ctx;
  w.visit = [](void* c, uint64_t entry) {
    auto* x = static_cast<Ctx*>(c);
    const uint32_t item = itemOf(entry);
    for (int j = 0; j < x->count; ++j)
      if (x->hashes[j] == item && !x->entries[j]) x->entries[j] = (void*)(uintptr_t)entry;
  };
  return walk(w);
}

// Works in two steps: the walk gathers candidate items under the guard, then the natives give each
// one's colour and slot. An unknown build doesn't use up a try; three failed walks do, and the
// list then stays empty.
const std::vector<PaintItem>& paintCatalog() {
  if (g_paintsDone || g_paintTries >= 3 || !imageKnown()) return g_paints;
  ++g_paintTries;
  struct Ctx {
    std::vector<uint32_t> candidates;
  } ctx;
  ctx.candidates.reserve(kPaintBuffer);
  Walk w;
  w.ctx = &ctx;
  w.visit = [](void* c, uint64_t entry) {
    auto* x = static_cast<Ctx*>(c);
    const uint32_t item = itemOf(entry);
    if (!item || x->candidates.size() >= kPaintBuffer) return;
    // Either sign is enough to be a candidate. The slot stored later comes from the native, so a
    // wrong candidate drops out there.
    if (isPaintSlot(slotOf(entry)) || tagged3(entry)) x->candidates.push_back(item);
  };
  if (!walk(w) || !w.count) {
    util::log("vmods: the paint catalog couldn't be read (try %d of 3: %u entries, %zu paints)", g_paintTries,
              w.count, ctx.candidates.size());
    return g_paints;
  }
  // Set before the natives are checked: if they are missing, another walk wouldn't help, so the
  // empty list is final.
  g_paintsDone = true;
  if (!game::hasNative(kPaintColourNative) || !game::hasNative(kSlotNative)) {
    util::log("vmods: the paint natives aren't in this game: no paint catalog");
    return g_paints;
  }
  size_t perSlot[4] = {};
  for (uint32_t item : ctx.candidates) {
    unsigned char r, g, b;
    if (!paintColour(item, &r, &g, &b)) continue;
    const uint32_t slot = (uint32_t)game::readInt(run(kSlotNative, item));
    for (int s = 0; s < 4; ++s)
      if (builds::kPaintSlots[s] == slot) {
        g_paints.push_back({item, slot, r, g, b});
        ++perSlot[s];
      }
  }
  util::log("vmods: paint catalog: %u mod catalog entries, %zu paint items, %zu with a colour (primary %zu, "
            "secondary %zu, third %zu, 0x32A87BF6 %zu)%s",
            w.count, ctx.candidates.size(), g_paints.size(), perSlot[0], perSlot[1], perSlot[2], perSlot[3],
            ctx.candidates.size() >= kPaintBuffer ? " (the candidate list was full: some may be missing)" : "");
  return g_paints;
}

// Compares by squared distance: 200,20,20 against 190,30,20 is 100 + 100 + 0 = 200. An exact match
// ends the search and a tie keeps the earlier paint. Null when the slot has no paints. The pointer
// leads into g_paints and is good until resetForTests.
const PaintItem* nearestPaint(uint32_t slot, int red, int green, int blue) {
  const PaintItem* best = nullptr;
  long bestDistance = 0;
  for (const PaintItem& p : paintCatalog()) {
    if (p.slot != slot) continue;
    const long dr = p.red - red, dg = p.green - green, db = p.blue - blue;
    const long d = dr * dr + dg * dg + db * db;
    if (!d) return &p;
    if (!best || d < bestDistance) best = &p, bestDistance = d;
  }
  return best;
}

// The three outputs are written only on success, each clamped to 0..255.
bool paintColour(uint32_t item, unsigned char* red, unsigned char* green, unsigned char* blue) {
  if (!item || !game::hasNative(kPaintColourNative)) return false;
  int32_t rgb[3][2] = {};  // each out value in its own 8-byte slot
  const uint64_t* r = run(kPaintColourNative, item, (const void*)rgb[0], (const void*)rgb[1], (const void*)rgb[2]);
  if (!game::readBool(r)) return false;
  *red = clamp255(rgb[0][0]);
  *green = clamp255(rgb[1][0]);
  *blue = clamp255(rgb[2][0]);
  return true;
}

// The kept region needs no reset, because each walk starts by clearing it.
void resetForTests() {
  g_image = 0;
  g_base = 0;
  g_lists = 0;
  g_add = 0;
  g_paints.clear();
  g_paintsDone = false;
  g_paintTries = 0;
}

}  // namespace vmods
