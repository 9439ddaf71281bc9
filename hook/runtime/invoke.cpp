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
// The calling thread's id, from the TEB (ClientId.UniqueThread).
inline DWORD ownThreadId() {
  DWORD own;
  asm("movl %%gs:0x48, %0" : "=r"(own));
  return own;
}

// One call being put together or made: its id, arguments and results. A
// handler may reach plugin code that calls natives itself; that nested call
// takes the next frame, so the outer one's arguments and results stay its own.
struct alignas(16) Frame {
  // High half: the thread that nativeInit found running the tick, so that
  // pushes and the call need not ask again (0 once the tick is over). Low
  // half: the argument count. One word, so a push tests the thread and the
  // count with one compare.
  uint64_t state;
  uint64_t id;
  uint64_t args[32];
  uint64_t results[16];
  // Result words the last handler may have left non-zero.
  uint32_t written;
};
inline uint32_t argCountOf(const Frame* f) { return (uint32_t)f->state; }
inline uint64_t ownerWord(DWORD tid) { return (uint64_t)tid << 32; }
constexpr uint32_t kDepth = 8;
// The last one: calls nested too deep, refused.
Frame frames[kDepth + 1];
Frame* cur = frames;
uint32_t lastFaultCode = 0;
bool lastBarredFlag = false;
// Per called id: its handler and its count of faults in a row. An open
// table of a power-of-two size, filled at a native's first call. Empty slots
// have no handler, so a call finds its slot with one compare of the id and
// one test of the handler.
// 32 bytes: the table's size is then a shift, not a division, on every call.
struct alignas(32) Slot {
  uint64_t id;
  NativeHandler fn;
  uint32_t faults;
  uint8_t used;
  // Result words its handler may write: those of its table row, at least the
  // 4 of the smallest result area handlers are given; all 16 without a row.
  uint8_t words;
};
std::vector<Slot> slots(256);
// The table as the call path reads it: no vector arithmetic on every call.
Slot* table = slots.data();
size_t tableMask = 255;
// Counts the table's moves: a slot found before a handler ran is still the
// id's slot after it when this has not changed.
uint32_t tableMoves = 0;
size_t slotsUsed = 0;

inline size_t slotOf(uint64_t id, size_t mask) { return (size_t)((id * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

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
  table = slots.data();
  tableMask = mask;
  ++tableMoves;
}

// The id's slot, made at its first call; null when the id has no handler.
__attribute__((noinline)) Slot* slotFor(uint64_t id) {
  size_t i = slotOf(id, tableMask);
  while (table[i].used) {
    if (table[i].id == id) return &table[i];
    i = (i + 1) & tableMask;
  }
  NativeHandler fn = (NativeHandler)handler(id);
  if (!fn) return nullptr;
  if ((slotsUsed + 1) * 2 > slots.size()) {
    grow();
    return slotFor(id);
  }
  const NativeInfo* row = info(id);
  const int words = row ? resultWords(row->returns) : 16;
  table[i] = {id, fn, 0, 1, (uint8_t)(words < 4 ? 4 : words > 16 ? 16 : words)};
  ++slotsUsed;
  return &table[i];
}
// The slot of an id called before, found at its first probe; else slotFor.
inline Slot* findSlot(uint64_t id) {
  Slot* s = &table[slotOf(id, tableMask)];
  return s->id == id && s->fn ? s : slotFor(id);
}
// Zeroes what the last handler may have written, so the whole buffer is zero
// again: words beyond those were cleared before and no handler wrote there.
// Plain stores: as a memset, GCC makes it rep stosq, which costs more than
// the rest of a call.
inline void clearResults(Frame* f) {
  uint64_t* r = f->results;
  r[0] = r[1] = r[2] = r[3] = 0;
  if (__builtin_expect(f->written > 4, 0)) {
    r[4] = r[5] = r[6] = r[7] = 0;
    r[8] = r[9] = r[10] = r[11] = r[12] = r[13] = r[14] = r[15] = 0;
  }
  f->written = 0;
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
  lastFaultCode = 0;
  lastBarredFlag = false;
  core::logNativeOnce(f->id, why);
  return f->results;
}

__attribute__((noinline, cold)) uint64_t* faulted(Frame* f, guard::Landing& landing, bool counted) {
  const uint32_t code = guard::settle(landing);
  lastFaultCode = code;  // this call's, whatever a nested one left there
  lastBarredFlag = false;
  const uint64_t id = f->id;
  char what[64];
  snprintf(what, sizeof what, "faulted (0x%08X)", code);
  core::logNativeOnce(id, what);
  memset(f->results, 0, sizeof f->results);
  f->written = 0;
  // Looked up again: a nested call may have grown the table.
  Slot* slot = findSlot(id);
  if (counted && ++slot->faults == 3)
    core::log("native 0x%016llX: faulted %d calls in a row: not called again this session", (unsigned long long)id, 3);
  return f->results;
}

// The last module seen calling, and whether it is a plugin rather than the
// hook itself: asked of core::self() only when the caller changes (the hook's
// own module is fixed once it is adopted).
HMODULE lastCaller = nullptr;
bool lastCallerIsPlugin = false;
__attribute__((noinline)) bool callerChanged(HMODULE module) {
  lastCaller = module;
  lastCallerIsPlugin = module != core::self();
  return lastCallerIsPlugin;
}

// A plugin's call, kept in the ring of recent calls.
__attribute__((always_inline)) inline void note(const Frame* f, const scripts::Context* ctx) {
  if (ctx->module == lastCaller ? lastCallerIsPlugin : callerChanged(ctx->module)) {
    // Only the game thread writes: a plain increment, published for readers
    // on a crashing thread.
    uint32_t n = ringCounter.load(std::memory_order_relaxed);
    ring[n % 16] = {f->id, (void*)ctx->module};
    ringCounter.store(n + 1, std::memory_order_release);
  }
}

// The call itself, once the frame, the context and the slot are known good.
__attribute__((always_inline)) inline uint64_t* made(Frame* f, Slot* slot, scripts::Context* ctx, bool counted) {
  note(f, ctx);
  // The handler gets its own copy of the context: what it writes there is
  // not kept for the next call, and writes past it land on this stack, not
  // in the frame.
  NativeCallContext c = {f->args, f->results, argCountOf(f), 4};
  const uint32_t moves = tableMoves;
  const uint8_t words = slot->words;  // read now: a nested call may move the table
  cur = f + 1;
  // The guard's thunk calls the handler itself: no wrapper in between.
  guard::Landing landing;
  torvalen_guard_thunk((guard::Fn)(void*)slot->fn, &c, &landing);
  cur = f;  // also when a nested call was cut short by a fault
  if (__builtin_expect(landing.code != 0, 0)) return faulted(f, landing, counted);
  f->written = words;
  lastFaultCode = 0;  // this call's, whatever a nested one left there
  lastBarredFlag = false;
  if (counted) (moves == tableMoves ? slot : findSlot(f->id))->faults = 0;  // a nested call may have grown the table
  return f->results;
}

// A call that the first probe did not settle: refusals, an id not in the
// table yet or beyond its first slot, a barred native.
__attribute__((noinline)) uint64_t* slowCall(Frame* f, scripts::Context* ctx, bool counted) {
  if (!ctx) return refuse(f, "called outside a script fiber: refused");
  if (f == frames + kDepth) return refuse(f, "called from inside too many nested native calls: refused");
  Slot* const slot = findSlot(f->id);
  if (!slot) return refuse(f, "not in this game build");
  if (counted && slot->faults >= 3) {
    note(f, ctx);
    lastFaultCode = 0;
    lastBarredFlag = true;
    return f->results;
  }
  return made(f, slot, ctx, counted);
}

// A frame whose thread was not taken by nativeInit in this tick: the game
// thread repeating a call of an earlier tick or calling without nativeInit,
// or another thread. Asks the tick; true when the caller runs it.
__attribute__((noinline)) bool adopt(Frame* f) {
  if (!core::onGameThread()) return false;
  f->state = ownerWord(ownThreadId()) | argCountOf(f);
  return true;
}

__attribute__((always_inline)) inline uint64_t* call(bool counted) {
  Frame* const f = cur;
  uint64_t state = f->state;
  // Read whole, as the push stored it: on some CPUs a load of its high half
  // alone cannot take the value from that store and waits for it to land.
  asm("" : "+r"(state));
  if (__builtin_expect((state >> 32) != ownThreadId(), 0) && !adopt(f)) return refuseOffThread();
  clearResults(f);
  scripts::Context* const ctx = scripts::current();
  Slot* const slot = &table[slotOf(f->id, tableMask)];
  if (__builtin_expect(!ctx || f == frames + kDepth || slot->id != f->id || !slot->fn || (counted && slot->faults >= 3), 0))
    return slowCall(f, ctx, counted);
  return made(f, slot, ctx, counted);
}
}  // namespace

size_t bindAll() { return bindImage(image::guardedRead, nullptr, (uint64_t)(uintptr_t)image::base()); }

void closeFrames() {
  for (Frame& f : frames) f.state = argCountOf(&f);
}

uint64_t* invoke(bool counted) { return counted ? call(true) : call(false); }
uint64_t* callUnbarred() { return call(false); }
uint32_t lastFault() { return lastFaultCode; }
bool lastBarred() { return lastBarredFlag; }

const RecentCall* recentCalls(uint32_t* counter) {
  if (counter) *counter = ringCounter.load();
  return ring;
}
}  // namespace natives

TORVALEN_API int nativeExists(uint64_t id) { return natives::published() && natives::handler(id) ? 1 : 0; }
TORVALEN_API uint32_t getNativeCount(void) { return natives::published() ? (uint32_t)natives::boundCount() : 0; }

// The one test of the thread in a call: the frame keeps the verdict for
// the pushes and the call.
TORVALEN_API void nativeInit(uint64_t id) {
  if (!core::onGameThread()) return;
  natives::Frame* f = natives::cur;
  f->id = id;
  f->state = natives::ownerWord(natives::ownThreadId());
}

namespace natives {
namespace {
// A push the frame's verdict does not cover, or a 33rd one.
__attribute__((noinline)) void pushSlow(uint64_t value) {
  Frame* f = cur;
  if (!adopt(f)) return;
  const uint32_t n = argCountOf(f);
  if (n < 32) {
    f->args[n] = value;
    f->state += 1;
  }
}
}  // namespace
}  // namespace natives

TORVALEN_API void nativePush64(uint64_t value) {
  natives::Frame* f = natives::cur;
  const uint64_t state = f->state;
  // The argument count when this thread owns the frame; 2^32 or more when not.
  const uint64_t n = state - natives::ownerWord(natives::ownThreadId());
  if (__builtin_expect(n < 32, 1)) {
    f->args[n] = value;
    f->state = state + 1;
  } else {
    natives::pushSlow(value);
  }
}

TORVALEN_API uint64_t* nativeCall(void) { return natives::call(true); }
