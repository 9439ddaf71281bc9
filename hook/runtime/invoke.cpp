// Native calls of plugins: the gate, the guarded call, the bar on natives
// that fault three calls in a row, the ring of recent calls.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core.h"
#include "image.h"
#include "natives.h"
#include "scripts.h"
#include "torvalen.h"

namespace natives {
namespace {
uint64_t currentId = 0;
uint64_t argStack[32];
uint32_t argCount = 0;
uint64_t results[16];
uint32_t lastFaultCode = 0;
bool lastBarredFlag = false;
// Per called id: its handler and its count of faults in a row. An open
// table of a power-of-two size, filled at a native's first call.
struct Slot {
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
Slot* slotFor(uint64_t id) {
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
// A loop of plain stores: as a memset, GCC makes it rep stosq, which costs
// more than the rest of a call.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void clearResults() {
  for (uint64_t& r : results) r = 0;
}

thread_local uint64_t offThread[16];
std::atomic<bool> offThreadLogged{false};
RecentCall ring[16];
std::atomic<uint32_t> ringCounter{0};

struct Call {
  NativeHandler fn;
  NativeCallContext* ctx;
};
void callHandler(void* p) {
  Call* c = (Call*)p;
  c->fn(c->ctx);
}
}  // namespace

size_t bindAll() { return bindImage(image::guardedRead, nullptr, (uint64_t)(uintptr_t)image::base()); }

uint64_t* invoke(bool counted) {
  if (!core::onGameThread()) {
    memset(offThread, 0, sizeof offThread);
    if (!offThreadLogged.exchange(true))
      core::log("a native was called off the script thread (a nativeWatch watcher?): refused");
    return offThread;
  }
  lastFaultCode = 0;
  lastBarredFlag = false;
  clearResults();
  const uint64_t id = currentId;
  scripts::Context* ctx = scripts::current();
  if (!ctx) {
    core::logNativeOnce(id, "called outside a script fiber: refused");
    return results;
  }
  Slot* slot = slotFor(id);
  if (!slot) {
    core::logNativeOnce(id, "not in this game build");
    return results;
  }
  if (ctx->module != core::self()) {
    // Only the game thread writes: a plain increment, published for readers
    // on a crashing thread.
    uint32_t n = ringCounter.load(std::memory_order_relaxed);
    ring[n % 16] = {id, (void*)ctx->module};
    ringCounter.store(n + 1, std::memory_order_release);
  }
  uint32_t& count = slot->faults;
  if (counted && count >= 3) {
    lastBarredFlag = true;
    return results;
  }
  NativeCallContext call{argStack, results, argCount, 4};
  Call c{slot->fn, &call};
  const uint32_t code = core::callGuarded(callHandler, &c);
  if (code) {
    char what[64];
    snprintf(what, sizeof what, "faulted (0x%08X)", code);
    core::logNativeOnce(id, what);
    lastFaultCode = code;
    memset(results, 0, sizeof results);
    if (counted && ++count == 3)
      core::log("native 0x%016llX: faulted %d calls in a row: not called again this session", (unsigned long long)id, 3);
  } else if (counted) {
    count = 0;
  }
  return results;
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
  natives::currentId = id;
  natives::argCount = 0;
}

TORVALEN_API void nativePush64(uint64_t value) {
  if (!core::onGameThread()) return;
  if (natives::argCount < 32) natives::argStack[natives::argCount++] = value;
}

TORVALEN_API uint64_t* nativeCall(void) { return natives::invoke(true); }
