// Vehicle parts: follows the add and remove natives' handlers to the game's
// part catalogue, part component and add/remove functions, and calls those.
#include "vparts.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "core.h"
#include "log.h"
#include "natives.h"
#include "plugmem.h"

namespace vparts {
namespace {
// 0 not resolved, 1 on, -1 off. Resolved once under the lock: the exports on
// the game thread, getHookFeature on any.
std::atomic<int32_t> state{0};
// Held by ready while it resolves and by forget. state is set only after resolved is filled, so a
// reader that sees 1 finds complete addresses.
std::mutex resolving;
VehiclePartGame resolved;

struct SavedFlag {
  uint8_t* at;
  uint8_t value;
};
// Original flag bytes of the parts that mark has changed. There is one array for all calls, so
// only one add or remove may be under way; the exports keep to the game thread and underLock holds
// the game's part lock.
SavedFlag saved[kMaxParts];
int savedCount = 0;

using LockFn = void (*)(void*);
using EntityLookupFn = void* (*)(const Entity*);
using ComponentLookupFn = void* (*)(uint32_t);
using AddFn = void (*)(void*, void*, uint64_t, uint8_t);
using RemoveFn = void (*)(void*, uint32_t, uint64_t);

// These readers dereference without any check. resolve and underLock run them inside
// core::callGuarded, which turns a bad address into a fault code.
uint8_t byteAt(uint64_t a) { return *reinterpret_cast<const uint8_t*>(a); }
uint32_t u32At(uint64_t a) {
  // memcpy, because displacements inside machine code are seldom aligned.
  uint32_t v;
  memcpy(&v, reinterpret_cast<const void*>(a), 4);
  return v;
}
uint64_t u64At(uint64_t a) {
  uint64_t v;
  memcpy(&v, reinterpret_cast<const void*>(a), 8);
  return v;
}
// Target of a rel32 whose displacement sits at disp and whose instruction ends at end.
uint64_t rel(uint64_t disp, uint64_t end) { return end + (uint64_t)(int64_t)(int32_t)u32At(disp); }

// N comes from the array itself, so a pattern's length can't drift from its bytes.
template <size_t N>
uint64_t findIn(uint64_t start, uint32_t window, const uint8_t (&p)[N]) {
  return find(start, window, p, N);
}

// Filled step by step and copied out by resolve only when reason ends up empty, so a half-followed
// chain is never used.
struct Resolution {
  uint64_t add, remove;
  VehiclePartGame g;
  const char* reason;
};

// Each step sets the reason it would fail with; returning early keeps it.
void resolveSteps(Resolution& r) {
  VehiclePartGame& g = r.g;
  r.reason = "the add-a-part native is not there";
  const uint64_t h = r.add;
  if (!h) return;
  r.reason = "the add-a-part native is hooked (a trace on it?)";
  // 0xE9 is a direct jump and 0xFF can begin an indirect one; with either at the entry, the
  // patterns below would be searched in the wrong code.
  if (byteAt(h) == 0xE9 || byteAt(h) == 0xFF) return;

  r.reason = "the add-a-part native's handler has changed";
  static const uint8_t leaRdi[] = {0x48, 0x8D, 0x3D};
  static const uint8_t storeCall[] = {0xC5, 0xF8, 0x29, 0x01, 0xE8};
  static const uint8_t popJmp[] = {0x5F, 0x5E, 0xE9};
  // The lea is 7 bytes with its displacement at +3, relative to its end: at 0x1000 with 0x20 it
  // gives 0x1027. A 3-byte instruction follows, then the call at +10, whose displacement is at
  // +11.
  uint64_t m = findIn(h, 48, leaRdi);
  if (!m || byteAt(m + 7) != 0x48 || byteAt(m + 10) != 0xE8) return;
  g.lockObject = rel(m + 3, m + 7);
  g.lockFn = rel(m + 11, m + 15);
  // A 4-byte store and the call opcode, so the displacement starts at +5. This call leads to the
  // function that does the work.
  const uint64_t c = findIn(h, 80, storeCall);
  // Two pops and a tail jump: the handler leaves through the unlock function.
  const uint64_t u = findIn(h, 96, popJmp);
  if (!c || !u) return;
  const uint64_t wrapper = rel(c + 5, c + 9);
  g.unlockFn = rel(u + 3, u + 7);

  r.reason = "the add-a-part function has changed";
  static const uint8_t movEsiCall[] = {0x89, 0xD6, 0xE8};
  static const uint8_t movEcx[] = {0x8B, 0x88};
  static const uint8_t tailAdd[] = {0x89, 0xF2, 0x48, 0x83, 0xC4};
  // The first call after the part id is kept in esi is the entity lookup.
  const uint64_t a = findIn(wrapper, 48, movEsiCall);
  if (!a) return;
  g.entityLookup = rel(a + 3, a + 7);
  const uint64_t b = findIn(wrapper, 64, movEcx);
  if (!b || byteAt(b + 6) != 0xE8) return;
  // Unlike the call targets, this displacement is taken as it is: it is the field's offset in the
  // entity object, so rel is not applied.
  g.componentIndexOffset = u32At(b + 2);
  g.componentLookup = rel(b + 7, b + 11);
  const uint64_t d = findIn(wrapper, 80, tailAdd);
  // The pattern stops before the stack adjustment's one-byte amount, which may vary; the pop at +6
  // and the jump at +7 are checked instead.
  if (!d || byteAt(d + 6) != 0x5E || byteAt(d + 7) != 0xE9) return;
  const uint64_t worker = rel(d + 8, d + 12);

  r.reason = "the catalogue lookup has changed";
  static const uint8_t movR10[] = {0x4C, 0x8B, 0x15};
  static const uint8_t count14[] = {0x44, 0x8B, 0x40, 0x14};
  static const uint8_t array18[] = {0x4C, 0x8B, 0x48, 0x18};
  static const uint8_t cmpId[] = {0x39, 0x56, 0x20};
  static const uint8_t cmpFlag[] = {0x80, 0x78, 0x19, 0x01};
  static const uint8_t tailFn[] = {0x41, 0xB1, 0x01, 0x5F, 0x5E, 0xE9};
  // The first two bytes are not compared; the load of the catalogue pointer must follow them
  // directly.
  if (byteAt(worker + 2) != 0x48 || byteAt(worker + 3) != 0x8B || byteAt(worker + 4) != 0x05) return;
  // The address of the global, not its value: recordOf reads the pointer through it on each call.
  g.catalogueHolder = rel(worker + 5, worker + 9);
  const uint64_t e = findIn(worker, 80, movR10);
  if (!e) return;
  g.catalogueBaseHolder = rel(e + 3, e + 7);
  // Where these match is not used. They confirm that the fixed offsets used elsewhere still hold:
  // count at 0x14, array at 0x18, id at 0x20 and flag at 0x19.
  if (!findIn(worker, 64, count14) || !findIn(worker, 64, array18) || !findIn(worker, 96, cmpId) ||
      !findIn(worker, 208, cmpFlag))
    return;
  const uint64_t f = findIn(worker, 208, tailFn);
  if (!f) return;
  g.addFn = rel(f + 6, f + 10);

  r.reason = "the part component's layout has changed";
  static const uint8_t movCount[] = {0x8B, 0x89};
  static const uint8_t movList[] = {0x48, 0x8B, 0x96};
  static const uint8_t movLists[] = {0x48, 0x8B, 0x86};
  const uint64_t p = findIn(g.addFn, 64, movCount);
  const uint64_t q = findIn(g.addFn, 64, movList);
  const uint64_t s1 = findIn(g.addFn, 80, movLists);
  if (!p || !q || !s1) return;
  // Starts after the first 7-byte load, so it can't match that one again. The first load gives the
  // removal list, the second the addition list.
  const uint64_t s2 = findIn(s1 + 7, 80, movLists);
  if (!s2) return;
  g.countOffset = u32At(p + 2);
  g.listOffset = u32At(q + 3);
  g.removalOffset = u32At(s1 + 3);
  g.additionOffset = u32At(s2 + 3);
  // Cross-checks four offsets read separately: the list pointer must directly follow the 4-byte
  // count (0x14 and 0x18, say), and the removal list must lie 8 bytes after the addition list.
  if (g.listOffset != g.countOffset + 4 || g.removalOffset != g.additionOffset + 8) return;

  r.reason = "the remove-a-part native has changed";
  static const uint8_t tailRemove[] = {0x89, 0xF2, 0x45, 0x31, 0xC0, 0x48, 0x83, 0xC4};
  const uint64_t rh = r.remove;
  if (!rh || byteAt(rh) == 0xE9 || byteAt(rh) == 0xFF) return;
  const uint64_t rc = findIn(rh, 80, storeCall);
  if (!rc) return;
  const uint64_t rw = rel(rc + 5, rc + 9);
  const uint64_t x = findIn(rw, 80, tailRemove);
  // As with the add, the stack amount at +8 is left open, and the pop and the jump after it are
  // checked.
  if (!x || byteAt(x + 9) != 0x5E || byteAt(x + 10) != 0xE9) return;
  g.removeFn = rel(x + 11, x + 15);
  // The target must open with push r15, push r14, a last test that the jump led to a function's
  // start.
  if (byteAt(g.removeFn) != 0x41 || byteAt(g.removeFn + 1) != 0x57 || byteAt(g.removeFn + 2) != 0x41 ||
      byteAt(g.removeFn + 3) != 0x56)
    return;
  // Reached only when every step matched; the empty string is how success is told.
  r.reason = "";
}

// Masking with 0xFF drops modifier bits such as PAGE_NOCACHE, so only the base protection is
// compared.
bool writable(const void* p) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  const DWORD prot = mi.Protect & 0xFF;
  return prot == PAGE_READWRITE || prot == PAGE_EXECUTE_READWRITE;
}

// Leaves the array empty, so a further call does nothing. underLock can therefore call it after a
// fault, whether or not the flags had already been put back.
void restoreFlags() {
  while (savedCount > 0) {
    --savedCount;
    *saved[savedCount].at = saved[savedCount].value;
  }
}

void mark(uint8_t* flag) {
  // A flag already at 1 is not saved. A part listed twice is thus saved once: the first pass
  // stores its 0 and sets 1, the second returns here and can't store that 1 as the original.
  if (*flag == 1 || savedCount >= kMaxParts || !writable(flag)) return;
  // Saved before the byte changes, so a fault on the write still leaves an entry to restore from.
  saved[savedCount++] = {flag, *flag};
  *flag = 1;
}

// The vehicle's part component, or 0.
uint64_t componentOf(const VehiclePartGame& g, const Entity* vehicle) {
  // The entity only leads to an object holding a component index; the component itself comes from
  // a second lookup by that index.
  void* object = reinterpret_cast<EntityLookupFn>(g.entityLookup)(vehicle);
  if (!object) return 0;
  const uint32_t index = u32At((uint64_t)(uintptr_t)object + g.componentIndexOffset);
  return (uint64_t)(uintptr_t)reinterpret_cast<ComponentLookupFn>(g.componentLookup)(index);
}

// The catalogue's record of the id, or 0.
uint64_t recordOf(const VehiclePartGame& g, uint32_t partId) {
  const uint64_t catalogue = u64At(g.catalogueHolder);
  const uint64_t base = u64At(g.catalogueBaseHolder);
  // A part id of 0 never matches, even if some record held 0.
  if (!catalogue || !base || !partId) return 0;
  const uint32_t count = u32At(catalogue + 0x14);
  const uint64_t offsets = u64At(catalogue + 0x18);
  for (uint32_t i = 0; i < count; ++i) {
    // Slots hold 32-bit offsets from base, not pointers, and 0 marks an empty slot.
    const uint32_t off = u32At(offsets + 4ull * i);
    if (off && u32At(base + off + 0x20) == partId) return base + off;
  }
  return 0;
}

// A pending list's count and first record slot, or 0 entries.
uint32_t pending(uint64_t component, uint32_t offset, uint64_t* first) {
  const uint64_t header = u64At(component + offset);
  if (!header) return 0;
  // The header has its count at +12 and its 8-byte record slots from +16.
  const uint32_t n = u32At(header + 12);
  *first = header + 16;
  // A count above kMaxParts is taken as unreadable and treated as no entries, so callers never
  // walk past that many.
  return n > (uint32_t)kMaxParts ? 0 : n;
}

struct Work {
  const VehiclePartGame* g;
  const Entity* vehicle;
  uint32_t partId;
  uint32_t* out;
  int max;
  int kind;  // 0 add, 1 remove, 2 list
  int result;
};

void workThunk(void* p) {
  Work* w = static_cast<Work*>(p);
  if (w->kind == 0) w->result = addPart(*w->g, w->vehicle, w->partId) ? 1 : 0;
  else if (w->kind == 1) w->result = removePart(*w->g, w->vehicle, w->partId) ? 1 : 0;
  else w->result = listParts(*w->g, w->vehicle, w->out, w->max);
}

// Runs the work between the game's own lock and unlock. failed is what the caller gets after a
// fault.
int underLock(Work& w, int failed) {
  void* lock = (void*)(uintptr_t)w.g->lockObject;
  reinterpret_cast<LockFn>(w.g->lockFn)(lock);
  w.result = failed;
  // The guard sits inside the lock, so a fault comes back here and the unlock below still runs;
  // otherwise the game would stay locked out of its parts.
  const uint32_t code = core::callGuarded(workThunk, &w);
  // The flag bytes go back before the lock is released, also after a fault.
  if (code) restoreFlags();
  reinterpret_cast<LockFn>(w.g->unlockFn)(lock);
  if (code) {
    core::log("vehicle parts: faulted (0x%08X)", code);
    return failed;
  }
  return w.result;
}

void resolveThunk(void* p) { resolveSteps(*static_cast<Resolution*>(p)); }

}  // namespace

uint64_t find(uint64_t start, uint32_t window, const uint8_t* pattern, size_t length) {
  if (length == 0 || length > window) return 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(start);
  // The whole match must lie inside the window: with a window of 48 and 3 bytes, the last start
  // tried is 45.
  for (size_t i = 0; i + length <= window; ++i)
    if (memcmp(s + i, pattern, length) == 0) return start + i;
  return 0;
}

std::string resolve(uint64_t addHandler, uint64_t removeHandler, VehiclePartGame& out) {
  Resolution r{addHandler, removeHandler, {}, "the add-a-part native is not there"};
  if (core::callGuarded(resolveThunk, &r)) return "reading the add-a-part native faulted";
  // out is left as it was unless all steps succeeded.
  if (!*r.reason) out = r.g;
  return r.reason;
}

bool ready() {
  // The common case takes no lock. The second test, under the lock, stops a thread that waited
  // there from resolving again.
  if (const int32_t s = state.load()) return s > 0;
  std::lock_guard<std::mutex> lock(resolving);
  if (const int32_t s = state.load()) return s > 0;
  const std::string reason = resolve((uint64_t)(uintptr_t)natives::handler(kAddNative),
                                     (uint64_t)(uintptr_t)natives::handler(kRemoveNative), resolved);
  if (reason.empty()) {
    state = 1;
    core::log("vehicle parts: list at +0x%X of the part component", resolved.listOffset);
  } else {
    // A failure is kept too, so later calls return false without searching again until forget
    // resets it.
    state = -1;
    core::log("vehicle parts: off: %s", reason.c_str());
  }
  return state > 0;
}

bool usable() {
  // Before the natives are bound there is nothing to follow yet: no answer is kept.
  if (state.load() == 0 && !natives::published()) return false;
  return ready();
}

// Meaningful only after ready has returned true; before that the addresses are zero.
const VehiclePartGame& game() { return resolved; }

void forget() {
  std::lock_guard<std::mutex> lock(resolving);
  // Back to 0, so the next ready call resolves from the handlers then in place.
  state = 0;
  resolved = {};
}

bool addPart(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId) {
  const uint64_t component = componentOf(g, vehicle);
  if (!component) return false;
  const uint64_t record = recordOf(g, partId);
  if (!record) return false;
  // Read before the loop marks anything: if the list points at this same record, its flag would
  // already be 1 by then.
  const uint8_t required = byteAt(record + 0x19) == 1 ? 1 : 0;
  // The installed parts are marked required so that the add keeps them.
  const uint32_t count = u32At(component + g.countOffset);
  const uint64_t list = u64At(component + g.listOffset);
  // With an implausible count or no list, nothing is marked and the add still goes ahead.
  if (count <= (uint32_t)kMaxParts && list) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t part = u64At(list + 8ull * i);
      if (part) mark(reinterpret_cast<uint8_t*>(part + 0x19));
    }
  }
  reinterpret_cast<AddFn>(g.addFn)((void*)(uintptr_t)component, (void*)(uintptr_t)record, 0, required);
  // The flags were raised for this one call only. True means that the add function was called, not
  // that the game's result was checked.
  restoreFlags();
  return true;
}

bool removePart(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId) {
  const uint64_t component = componentOf(g, vehicle);
  if (!component) return false;
  const uint64_t record = recordOf(g, partId);
  if (!record) return false;
  // Raises the flag of the wanted record alone, where addPart raises those of the installed parts.
  mark(reinterpret_cast<uint8_t*>(record + 0x19));
  reinterpret_cast<RemoveFn>(g.removeFn)((void*)(uintptr_t)component, partId, 0);
  restoreFlags();
  return true;
}

// Lists the parts as they will stand once pending changes are applied, and returns how many
// distinct ids there are, even beyond max. With A, B, C installed, B pending removal, D pending
// addition and max 2, it writes A and C and returns 3.
int listParts(const VehiclePartGame& g, const Entity* vehicle, uint32_t* out, int max) {
  const uint64_t component = componentOf(g, vehicle);
  if (!component) return -1;
  const uint32_t count = u32At(component + g.countOffset);
  if (count > (uint32_t)kMaxParts) return -1;
  const uint64_t list = count ? u64At(component + g.listOffset) : 0;
  uint64_t removal = 0, addition = 0;
  const uint32_t removals = pending(component, g.removalOffset, &removal);
  const uint32_t additions = pending(component, g.additionOffset, &addition);
  int written = 0, counted = 0;
  std::vector<uint32_t> seen;  // sorted: every id counted once, also past max
  auto take = [&](uint32_t id) {
    const auto at = std::lower_bound(seen.begin(), seen.end(), id);
    if (at != seen.end() && *at == id) return;
    seen.insert(at, id);
    if (written < max) out[written++] = id;
    ++counted;
  };
  auto idOf = [](uint64_t part) { return u32At(part + 0x20); };
  for (uint32_t i = 0; list && i < count; ++i) {
    const uint64_t part = u64At(list + 8ull * i);
    if (!part) continue;
    const uint32_t id = idOf(part);
    bool removed = false;
    // Compared by id, not by pointer, so a removal entry matches through any record with the same
    // id.
    for (uint32_t k = 0; k < removals && !removed; ++k) {
      const uint64_t r = u64At(removal + 8ull * k);
      removed = r && idOf(r) == id;
    }
    if (!removed) take(id);
  }
  // Taken after the removals were applied, so an id pending in both lists is still reported.
  for (uint32_t k = 0; k < additions; ++k) {
    const uint64_t part = u64At(addition + 8ull * k);
    if (part) take(idOf(part));
  }
  return counted;
}

int guardedAdd(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId) {
  Work w{&g, vehicle, partId, nullptr, 0, 0, 0};
  return underLock(w, 0);
}

int guardedRemove(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId) {
  Work w{&g, vehicle, partId, nullptr, 0, 1, 0};
  return underLock(w, 0);
}

int guardedList(const VehiclePartGame& g, const Entity* vehicle, uint32_t* out, int max) {
  // Fails with -1, since 0 is a valid answer for a vehicle without parts.
  Work w{&g, vehicle, 0, out, max, 2, -1};
  return underLock(w, -1);
}
}  // namespace vparts

static bool empty(const Entity* e) { return e->a == 0 && e->b == 0; }

// The plugin's entity is copied, and the ids written back, outside the game's
// part lock.
TORVALEN_API int addVehiclePart(const Entity* vehicle, uint32_t partId) {
  // Other threads are refused, as the saved flags are shared and the game's part functions are
  // called directly.
  if (!core::onGameThread() || !vehicle) return 0;
  Entity v;
  plugmem::in(&v, vehicle, sizeof v);
  // Tested on the copy, so the plugin can't change the entity between this test and its use.
  if (empty(&v) || !vparts::ready()) return 0;
  return vparts::guardedAdd(vparts::game(), &v, partId);
}

TORVALEN_API int removeVehiclePart(const Entity* vehicle, uint32_t partId) {
  if (!core::onGameThread() || !vehicle) return 0;
  Entity v;
  plugmem::in(&v, vehicle, sizeof v);
  if (empty(&v) || !vparts::ready()) return 0;
  return vparts::guardedRemove(vparts::game(), &v, partId);
}

TORVALEN_API int getVehicleParts(const Entity* vehicle, uint32_t* out, int max) {
  if (!core::onGameThread() || !vehicle) return -1;
  Entity v;
  plugmem::in(&v, vehicle, sizeof v);
  if (empty(&v)) return -1;
  // A max of 0 with a null out is allowed and asks for the count alone.
  if (max < 0 || (max > 0 && !out)) return -1;
  if (!vparts::ready()) return -1;
  // No more ids than the installed and the pending parts can be written.
  std::vector<uint32_t> ids((size_t)(max < 2 * vparts::kMaxParts ? max : 2 * vparts::kMaxParts));
  const int n = vparts::guardedList(vparts::game(), &v, ids.data(), (int)ids.size());
  // n counts every id and may exceed the buffer: with 40 parts and max 10, ten ids are copied and
  // 40 is returned.
  const size_t written = n > 0 ? ((size_t)n < ids.size() ? (size_t)n : ids.size()) : 0;
  if (written && !plugmem::copy(out, ids.data(), written * sizeof(uint32_t))) {
    // Frees the buffer by hand first, so nothing is left behind should raise leave without running
    // destructors.
    std::vector<uint32_t>().swap(ids);
    plugmem::raise();
  }
  return n;
}
