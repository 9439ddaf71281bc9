// The stand-in's vehicle parts: the catalogue, two vehicles with part
// components, the lock and the add and remove work behind vparts_code.S.
#include "testgame/vparts.h"

#include <windows.h>

#include <cstring>

extern "C" {
// These two point at the catalogue header and at records[0]. An entry of the offset table is a
// byte distance from the second, so both must change together when the records move.
void* tgVpCatalogueHolder = nullptr;
void* tgVpBaseHolder = nullptr;
alignas(16) uint8_t tgVpLockObject[64];
}

namespace tgvparts {
namespace {
constexpr int kParts = sizeof(kPartIds) / sizeof(kPartIds[0]);
// Seven parts give 15 offset entries. Part i sits at entry 1 + 2 * i, so entries 1, 3 ... 13 are
// filled, and entry 0 and the even ones stay 0, which reads as an empty slot.
constexpr int kSlots = kParts * 2 + 1;

struct Catalogue {
  uint8_t pad[0x14];
  uint32_t count;    // +0x14
  uint32_t* offsets; // +0x18
};

struct Vehicle {
  uint64_t b;
  alignas(16) uint8_t object[0x200];
  alignas(16) uint8_t component[0x260];
  Record* installed[kCapacity];
  PartList additions;
  PartList removals;
};

// On the heap, as the game's are; records[0] unused: an offset of 0 is an empty slot.
Record* records = nullptr;
int capacity = 0, used = 0;  // records beyond [0]
uint32_t* offsets = nullptr;
uint32_t offsetCount = 0;
Catalogue catalogue;
Vehicle vehicles[2];
Stats counters;
Extension more{};

// Drops the old arrays with their contents, so record pointers taken earlier go stale and reset()
// must follow to refill them. The one extra record is the unused records[0].
void allocate(int extra) {
  if (records) VirtualFree(records, 0, MEM_RELEASE);
  if (offsets) VirtualFree(offsets, 0, MEM_RELEASE);
  capacity = kParts + extra;
  records = (Record*)VirtualAlloc(nullptr, sizeof(Record) * (capacity + 1), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  offsets = (uint32_t*)VirtualAlloc(nullptr, sizeof(uint32_t) * (kSlots + extra), MEM_COMMIT | MEM_RESERVE,
                                    PAGE_READWRITE);
}

Vehicle* vehicle(uint64_t b) {
  for (Vehicle& v : vehicles)
    if (v.b == b) return &v;
  return nullptr;
}

uint32_t& count(uint8_t* c) { return *reinterpret_cast<uint32_t*>(c + kCount); }
Record** list(uint8_t* c) {
  Record** p;
  memcpy(&p, c + kList, sizeof p);
  return p;
}

// Closes the gap by shifting the later pointers down, which keeps the install order. The index
// must be below the count.
void drop(uint8_t* c, int at) {
  Record** l = list(c);
  uint32_t& n = count(c);
  for (uint32_t i = at; i + 1 < n; ++i) l[i] = l[i + 1];
  --n;
}

int indexOf(uint8_t* c, uint32_t id) {
  Record** l = list(c);
  for (uint32_t i = 0; i < count(c); ++i)
    if (l[i] && l[i]->id == id) return (int)i;
  return -1;
}
}  // namespace

void reset() {
  // The first call makes room for 256 records beyond the seven. Later calls reuse the memory and
  // clear it, so records added by addRecord are gone after a reset.
  if (!records) allocate(256);
  memset(records, 0, sizeof(Record) * (capacity + 1));
  memset(offsets, 0, sizeof(uint32_t) * (kSlots + capacity - kParts));
  used = kParts;
  offsetCount = kSlots;
  for (int i = 0; i < kParts; ++i) {
    Record& r = records[i + 1];
    r.id = kPartIds[i];
    // The cast keeps the second byte: 0x1301 to 0x1303 all get 0x13, so fitting one of them
    // displaces another in addTo.
    r.slot = (uint8_t)(kPartIds[i] >> 8);
    r.required = kPartIds[i] == 0x1201 ? 1 : 0;
    // Records are 0x80 bytes, so the first part gets offset 0x80 and never the 0 that means empty.
    offsets[1 + i * 2] = (uint32_t)((uint8_t*)&r - (uint8_t*)records);
  }
  memset(&catalogue, 0, sizeof catalogue);
  catalogue.count = kSlots;
  catalogue.offsets = offsets;
  tgVpCatalogueHolder = &catalogue;
  tgVpBaseHolder = records;
  memset(vehicles, 0, sizeof vehicles);
  for (int i = 0; i < 2; ++i) {
    Vehicle& v = vehicles[i];
    v.b = kVehicleB[i];
    *reinterpret_cast<uint32_t*>(v.object + kComponentIndex) = (uint32_t)(i + 1);
    // The component holds a pointer to the array, not the array itself. kList is 0x234, which is
    // not a multiple of 8, hence memcpy here and in list().
    Record** l = v.installed;
    memcpy(v.component + kList, &l, sizeof l);
    PartList* a = &v.additions;
    PartList* r = &v.removals;
    memcpy(v.component + kAddition, &a, sizeof a);
    memcpy(v.component + kRemoval, &r, sizeof r);
  }
  install(kVehicleB[0], 0x1101);
  install(kVehicleB[0], 0x1301);
  memset(&counters, 0, sizeof counters);
  // Runs last, when the seven records and both vehicles are in place, so that the extension can
  // append its own records behind them.
  if (more.reset) more.reset();
}

void extend(const Extension& e) { more = e; }

void reserve(int n) {
  // With the first capacity of 263, n = 256 still fits and 257 allocates anew. The reset below is
  // needed either way, since it drops the records added before.
  if (n + kParts > capacity) allocate(n);
  reset();
}

Record* addRecord(uint32_t id, uint8_t slot, uint8_t required) {
  if (used >= capacity) return nullptr;
  // used counts from records[1], so it is raised before indexing. Offsets of added records follow
  // each other from entry 15 on, without the empty entries between the first seven.
  Record& r = records[++used];
  memset(&r, 0, sizeof r);
  r.id = id;
  r.slot = slot;
  r.required = required;
  offsets[offsetCount++] = (uint32_t)((uint8_t*)&r - (uint8_t*)records);
  catalogue.count = offsetCount;
  tgVpBaseHolder = records;
  return &r;
}

void* catalogueHeader() { return &catalogue; }
void* entriesBase() { return records; }

// In place before anything can look.
const bool initialised = (reset(), true);

const Stats& stats() { return counters; }

Record* record(uint32_t id) {
  for (int i = 1; i <= used; ++i)
    if (records[i].id == id) return &records[i];
  return nullptr;
}

uint8_t* component(uint64_t b) {
  Vehicle* v = vehicle(b);
  return v ? v->component : nullptr;
}
// b must be one of kVehicleB; unlike component(), this has no null answer for other vehicles.
PartList& additions(uint64_t b) { return vehicle(b)->additions; }
PartList& removals(uint64_t b) { return vehicle(b)->removals; }

// Appends directly: parts of the same slot stay, a duplicate is not looked for and the extension's
// changed callback is not told.
void install(uint64_t b, uint32_t id) {
  uint8_t* c = component(b);
  Record* r = record(id);
  if (!c || !r || count(c) >= (uint32_t)kCapacity) return;
  list(c)[count(c)++] = r;
}

void addTo(uint8_t* c, Record* r) {
  if (indexOf(c, r->id) >= 0) return;
  // Walks from the end because drop() shifts later entries down; going forward would skip the one
  // after a dropped part. With 0x1301 installed, adding 0x1302 drops 0x1301, while a required part
  // of the same slot would stay.
  for (int i = (int)count(c) - 1; i >= 0; --i) {
    Record* old = list(c)[i];
    if (old && old->slot == r->slot && old->required != 1) drop(c, i);
  }
  if (count(c) < (uint32_t)kCapacity) list(c)[count(c)++] = r;
  if (more.changed) more.changed(c);
}

int installed(uint64_t b, uint32_t* out, int max) {
  uint8_t* c = component(b);
  if (!c) return 0;
  int n = 0;
  for (uint32_t i = 0; i < count(c) && n < max; ++i) out[n++] = list(c)[i]->id;
  return n;
}
}  // namespace tgvparts

using namespace tgvparts;

extern "C" {
void tgVpLock(void*) {
  // The lock is only a depth count; the add and remove routines read it to count calls made
  // outside it.
  ++counters.lockDepth;
  ++counters.lockCalls;
}
void tgVpUnlock(void*) { --counters.lockDepth; }

// (const Entity*) -> the vehicle object, or null; the fault entity faults.
void* tgVpEntityLookup(const uint64_t* e) {
  if (e[0] == kVehicleA && e[1] == kFaultB) {
    // Reads address 8 to raise the access violation. The volatile type keeps the compiler from
    // dropping the read.
    void* volatile* bad = nullptr;
    return bad[1];
  }
  if (e[0] == kVehicleA)
    for (Vehicle& v : vehicles)
      if (v.b == e[1]) return v.object;
  return more.object ? more.object(e) : nullptr;
}

void* tgVpComponentLookup(uint32_t index) {
  // Indexes start at 1, matching the i + 1 that reset() writes into each vehicle object.
  if (index < 1 || index > 2) return more.component ? more.component(index) : nullptr;
  return vehicles[index - 1].component;
}

// Adds the part; installed parts of its slot that are not required make way.
void tgVpAddImpl(uint8_t* c, Record* r, uint32_t required) {
  ++counters.addCalls;
  if (counters.lockDepth <= 0) ++counters.unlockedCalls;
  counters.lastAddRequired = required;
  // A false answer ends the call here, though it is already counted. Whoever holds the part back
  // can fit it later through addTo.
  if (more.fitting && !more.fitting(c, r)) return;
  addTo(c, r);
}

// Removes the part; the game takes off only parts marked required.
void tgVpRemoveImpl(uint8_t* c, uint32_t id) {
  ++counters.removeCalls;
  if (counters.lockDepth <= 0) ++counters.unlockedCalls;
  int at = indexOf(c, id);
  // Of the seven own parts only 0x1201 passes this test; removing 0x1101 counts as a call but
  // leaves the list as it was.
  if (at < 0 || list(c)[at]->required != 1) return;
  drop(c, at);
  if (more.changed) more.changed(c);
}
}
