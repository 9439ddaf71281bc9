// Native calls of plugins: the gate, the guarded call, the bar on natives
// that fault three calls in a row, the ring of recent calls.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/guard/guard.h"
#include "core.h"
#include "image.h"
#include "natives.h"
#include "scripts.h"
#include "torvalen.h"

namespace natives {
namespace {
// One call being put together or made: its id, arguments and results. A
// handler may reach plugin code that calls natives itself; that nested call
// takes the next frame, so the outer one's arguments and results stay its own.
// The pushes count straight into the context handed to the handler.
struct Frame {
  NativeCallContext ctx;  // {args, results, count, 4}
  uint64_t id;
  uint64_t args[32];
  uint64_t results[16];
};
constexpr uint32_t kDepth = 8;
// The last one: calls nested too deep, refused. Each context points at its
// own frame's words from the start (constant initialisation).
#define FRAME(i) {{frames[i].args, frames[i].results, 0, 4}, 0, {}, {}}
Frame frames[kDepth + 1] = {FRAME(0), FRAME(1), FRAME(2), FRAME(3), FRAME(4),
                            FRAME(5), FRAME(6), FRAME(7), FRAME(8)};
#undef FRAME
static_assert(kDepth + 1 == 9, "one FRAME a frame");
Frame* cur = frames;
uint32_t lastFaultCode = 0;
bool lastBarredFlag = false;
// Per called id: its handler and its count of faults in a row. An open
// table of a power-of-two size, filled at a native's first call.
// 32 bytes: the table's size is then a shift, not a division, on every call.
struct alignas(32) Slot {
  uint64_t id;
  NativeHandler fn;
  uint32_t faults;
  uint32_t used;
};
std::vector<Slot> slots(256);
size_t slotsUsed = 0;

size_t slotOf(uint64_t id, size_t mask) { return (size_t)((id * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

void grow() {
  std::vector<Slot> old(slots.size() * 2);
  old.swap(slots);
  const size_t mask = slots.size() - 1;
  for (const Slot& s : old) {
    if (!s.used) continue;
    size_t i = slotOf(s.id, mask);
    while (slots[i].used) i = (i + 1) & mask;
    slots[i] = s;
  }
}

// The id's slot, made at its first call; null when the id has no handler.
__attribute__((noinline)) Slot* slotFor(uint64_t id) {
  size_t mask = slots.size() - 1;
  size_t i = slotOf(id, mask);
  while (slots[i].used) {
    if (slots[i].id == id) return &slots[i];
    i = (i + 1) & mask;
  }
  NativeHandler fn = (NativeHandler)handler(id);
  if (!fn) return nullptr;
  if ((slotsUsed + 1) * 2 > slots.size()) {
    grow();
    return slotFor(id);
  }
  slots[i] = {id, fn, 0, 1};
  ++slotsUsed;
  return &slots[i];
}
// The slot of an id called before, found at its first probe; else slotFor.
inline Slot* findSlot(uint64_t id) {
  Slot* s = &slots[slotOf(id, slots.size() - 1)];
  return s->id == id && s->used ? s : slotFor(id);
}
// Plain stores: as a memset, GCC makes it rep stosq, which costs more than
// the rest of a call.
inline void clearResults(uint64_t* r) {
  r[0] = r[1] = r[2] = r[3] = r[4] = r[5] = r[6] = r[7] = 0;
  r[8] = r[9] = r[10] = r[11] = r[12] = r[13] = r[14] = r[15] = 0;
}

thread_local uint64_t offThread[16];
std::atomic<bool> offThreadLogged{false};
RecentCall ring[16];
std::atomic<uint32_t> ringCounter{0};

// The rare ways out, kept out of the call path.
__attribute__((noinline, cold)) uint64_t* refuseOffThread() {
  memset(offThread, 0, sizeof offThread);
  if (!offThreadLogged.exchange(true))
    core::log("a native was called off the script thread (a nativeWatch watcher?): refused");
  return offThread;
}

__attribute__((noinline, cold)) uint64_t* refuse(Frame* f, const char* why) {
  core::logNativeOnce(f->id, why);
  return f->results;
}

__attribute__((noinline, cold)) void faulted(Frame* f, uint32_t code, bool counted) {
  const uint64_t id = f->id;
  char what[64];
  snprintf(what, sizeof what, "faulted (0x%08X)", code);
  core::logNativeOnce(id, what);
  memset(f->results, 0, sizeof f->results);
  // Looked up again: a nested call may have grown the table.
  Slot* slot = findSlot(id);
  if (counted && ++slot->faults == 3)
    core::log("native 0x%016llX: faulted %d calls in a row: not called again this session", (unsigned long long)id, 3);
}
}  // namespace

size_t bindAll() { return bindImage(image::guardedRead, nullptr, (uint64_t)(uintptr_t)image::base()); }

uint64_t* invoke(bool counted) {
  if (!core::onGameThread()) return refuseOffThread();
  Frame* const f = cur;
  lastFaultCode = 0;
  lastBarredFlag = false;
  clearResults(f->results);
  scripts::Context* const ctx = scripts::current();
  if (!ctx) return refuse(f, "called outside a script fiber: refused");
  if (f == frames + kDepth) return refuse(f, "called from inside too many nested native calls: refused");
  Slot* const slot = findSlot(f->id);
  if (!slot) return refuse(f, "not in this game build");
  if (ctx->module != core::self()) {
    // Only the game thread writes: a plain increment, published for readers
    // on a crashing thread.
    uint32_t n = ringCounter.load(std::memory_order_relaxed);
    ring[n % 16] = {f->id, (void*)ctx->module};
    ringCounter.store(n + 1, std::memory_order_release);
  }
  if (counted && slot->faults >= 3) {
    lastBarredFlag = true;
    return f->results;
  }
  cur = f + 1;
  // The guard's thunk calls the handler itself, with the frame's context as
  // its argument: no wrapper in between.
  const uint32_t argCount = f->ctx.argCount;
  const uint32_t code = guard::callGuarded((guard::Fn)(void*)slot->fn, &f->ctx);
  cur = f;  // also when a nested call was cut short by a fault
  // What a handler wrote into its context is not kept for the next call.
  f->ctx = {f->args, f->results, argCount, 4};
  lastFaultCode = code;  // this call's, whatever a nested one left there
  lastBarredFlag = false;
  if (code)
    faulted(f, code, counted);
  else if (counted)
    findSlot(f->id)->faults = 0;  // again: a nested call may have grown the table
  return f->results;
}

uint64_t* callUnbarred() { return invoke(false); }
uint32_t lastFault() { return lastFaultCode; }
bool lastBarred() { return lastBarredFlag; }

const RecentCall* recentCalls(uint32_t* counter) {
  if (counter) *counter = ringCounter.load();
  return ring;
}
}  // namespace natives

TORVALEN_API int nativeExists(uint64_t id) { return natives::published() && natives::handler(id) ? 1 : 0; }
TORVALEN_API uint32_t getNativeCount(void) { return natives::published() ? (uint32_t)natives::boundCount() : 0; }

TORVALEN_API void nativeInit(uint64_t id) {
  if (!core::onGameThread()) return;
  natives::Frame* f = natives::cur;
  f->id = id;
  f->ctx.argCount = 0;
}

TORVALEN_API void nativePush64(uint64_t value) {
  if (!core::onGameThread()) return;
  natives::Frame* f = natives::cur;
  const uint32_t n = f->ctx.argCount;
  if (n < 32) {
    f->args[n] = value;
    f->ctx.argCount = n + 1;
  }
}

TORVALEN_API uint64_t* nativeCall(void) { return natives::invoke(true); }
