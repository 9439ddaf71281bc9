// Native handler stubs and plugin watchers: each hooked native's handler is
// redirected to a 32-byte stub that jumps to onCall with its record.
#include "nativehooks.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "plugins.h"

namespace nativehooks {
namespace {
// Game thread during the tick only.
std::unordered_map<uint64_t, NativeHook*> hookMap;
std::vector<NativeHook*> made;
// Allocated once and kept, since hooked handlers jump into it. Stubs are handed out in order, and
// fill is the offset of the next one.
uint8_t* block = nullptr;
size_t fill = 0;

// Counts the threads inside onCall's watcher loop. dropWatchers waits for it to reach 0.
std::atomic<int32_t> inFlight{0};

// Decrements a watcher count without going below 0 (a fault and a reload
// may both empty the same record).
void decrement(std::atomic<int32_t>& n) {
  int32_t v = n.load();
  // A failed exchange loads the current count into v, so the test for 0 is made again on each try.
  while (v > 0 && !n.compare_exchange_weak(v, v - 1)) {
  }
}

bool hasWatcher(const NativeHook* rec) {
  for (const auto& w : rec->watchers)
    if (w.load()) return true;
  return false;
}

// Whether the hook may be disabled once its watchers are gone.
bool idle(const NativeHook* rec) { return !rec->traced.load() && !saves::isSaveRecord(rec) && !hasWatcher(rec); }

// The context is already in rcx, the first argument register on 64-bit Windows, so only rdx, the
// second, is filled. Jumping instead of calling leaves the game's return address in place, so
// onCall returns straight to the game.
void writeStub(uint8_t* at, NativeHook* rec) {
  const uint64_t recAddr = (uint64_t)(uintptr_t)rec;
  const uint64_t fnAddr = (uint64_t)(uintptr_t)&onCall;
  at[0] = 0x48, at[1] = 0xBA;  // mov rdx, imm64
  memcpy(at + 2, &recAddr, 8);
  at[10] = 0x48, at[11] = 0xB8;  // mov rax, imm64
  memcpy(at + 12, &fnAddr, 8);
  at[20] = 0xFF, at[21] = 0xE0;  // jmp rax
  FlushInstructionCache(GetCurrentProcess(), at, kStubSize);
}

struct WatcherCall {
  NativeWatcher fn;
  uint64_t id;
  const uint64_t* args;
  int32_t count;
  uint64_t* results;
};
void watcherThunk(void* p) {
  auto* c = (WatcherCall*)p;
  c->fn(c->id, c->args, c->count, c->results);
}

int32_t copyArgs(const NativeCallContext* ctx, uint64_t* out) {
  // At most kMaxArgs arguments are copied: a call with 40 gives watchers the first 32.
  const int32_t n = ctx->args ? std::min((int32_t)ctx->argCount, kMaxArgs) : 0;
  if (n > 0) memcpy(out, ctx->args, (size_t)n * sizeof(uint64_t));
  return n;
}

void watcherFaulted(NativeHook* rec, int slot, NativeWatcher fn) {
  NativeWatcher expected = fn;
  // Two threads may see the same watcher fault. Only the one that empties the slot lowers the
  // count and reports it, and a slot that has changed meanwhile is left alone.
  if (!rec->watchers[slot].compare_exchange_strong(expected, nullptr)) return;
  decrement(rec->watcherCount);
  core::log("nativeWatch: the watcher at %p of %016llX faulted: dropped", (void*)fn, (unsigned long long)rec->id);
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)(void*)fn, &module);
  plugins::noteWatcherFault(module);
}
}  // namespace

NativeHook* hookFor(uint64_t id) {
  if (auto it = hookMap.find(id); it != hookMap.end()) return it->second;
  void* target = natives::handler(id);
  if (!target || natives::isTickNative(id)) return nullptr;
  if (!block) {
    block = (uint8_t*)VirtualAlloc(nullptr, kBlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    if (!block) return nullptr;
  }
  if (fill + kStubSize > kBlockSize) return nullptr;
  auto* rec = new NativeHook;
  rec->id = id;
  rec->info = natives::info(id);
  rec->target = target;
  uint8_t* stub = block + fill;
  // The stub must be complete before MinHook is given its address as the detour.
  writeStub(stub, rec);
  void* trampoline = nullptr;
  if (MH_CreateHook(target, stub, &trampoline) != MH_OK) {
    // Nothing points at the stub: the next native takes its place.
    memset(stub, 0, kStubSize);
    delete rec;
    return nullptr;
  }
  // The space is claimed only once the hook exists, so a failed attempt uses up no stub.
  fill += kStubSize;
  rec->trampoline = (NativeHandler)trampoline;
  hookMap.emplace(id, rec);
  made.push_back(rec);
  return rec;
}

uint64_t onCall(NativeCallContext* ctx, NativeHook* rec) {
  // Calls made by the hook itself, and those with a negative count, go straight to the game's
  // handler without watchers, held saves or tracing.
  if ((int32_t)ctx->argCount < 0 || core::ownCall) {
    rec->trampoline(ctx);
    return 0;
  }
  if (rec->watcherCount.load() == 0) {
    dispatch(ctx, rec);
    return 0;
  }
  uint64_t args[kMaxArgs];
  // Copied before the handler runs, so watchers see the arguments as passed even if the handler
  // changes them.
  const int32_t n = copyArgs(ctx, args);
  dispatch(ctx, rec);
  // This must come before the slots are read. dropWatchers empties the slots and then waits for 0,
  // so a thread that entered earlier is waited for and a later one finds empty slots.
  inFlight.fetch_add(1);
  for (int i = 0; i < kSlots; ++i) {
    NativeWatcher fn = rec->watchers[i].load();
    if (fn && !callWatcher(fn, rec->id, args, n, ctx->results)) watcherFaulted(rec, i, fn);
  }
  inFlight.fetch_sub(1);
  return 0;
}

void dispatch(NativeCallContext* ctx, NativeHook* rec) {
  // A held call has already been answered, so the game's handler is not run for it.
  if (saves::holds(ctx, rec)) return;
  if (!rec->traced.load(std::memory_order_relaxed)) {
    rec->trampoline(ctx);
    return;
  }
  uint64_t args[kMaxArgs];
  // A running search comes before a count, and its calls are not added to calls.
  if (findRunning()) {
    const int32_t n = copyArgs(ctx, args);
    rec->trampoline(ctx);
    findCheck(rec, args, n, ctx->results);
    return;
  }
  if (countRunning()) {
    rec->trampoline(ctx);
    rec->calls.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const int32_t n = copyArgs(ctx, args);
  rec->trampoline(ctx);
  rec->calls.fetch_add(1, std::memory_order_relaxed);
  // After 40 logged lines the native's calls are still counted but no longer passed on for
  // logging.
  if (rec->logged.load(std::memory_order_relaxed) < 40) logDistinctCall(rec, args, n, ctx->results);
}

bool callWatcher(NativeWatcher fn, uint64_t id, const uint64_t* args, int32_t count, uint64_t* results) {
  WatcherCall c{fn, id, args, count, results};
  return core::callGuarded(watcherThunk, &c) == 0;
}

void applyOff(int queued) {
  // With nothing newly queued a refusal goes unlogged, so disables left from earlier are not
  // reported again.
  if (codewrite::retried(codewrite::applyQueuedArg, nullptr, codewrite::kRetryMs) == MH_OK || queued <= 0) return;
  core::log("nativehooks: %d stubs left with nothing to do stay on (a thread could not be held to switch them off): "
            "they pass the game's calls on until a later change of stubs takes them off",
            queued);
}

void dropWatchers() {
  int queued = 0;
  for (NativeHook* rec : made) {
    bool had = rec->watcherCount.exchange(0) != 0;
    // had stands last on purpose: if it came first, a true value would short-circuit the exchange
    // and leave the slot filled.
    for (auto& w : rec->watchers) had = w.exchange(nullptr) != nullptr || had;
    if (had && idle(rec)) queued += MH_QueueDisableHook(rec->target) == MH_OK;
  }
  // Applied even with nothing queued here: disables left queued by an earlier
  // refusal go too.
  applyOff(queued);
  // No watcher code of a module about to be freed may still run.
  while (inFlight.load() != 0) Sleep(0);
}

void removeWatchersIn(uintptr_t start, uintptr_t end) {
  int queued = 0;
  for (NativeHook* rec : made) {
    bool removed = false;
    for (auto& w : rec->watchers) {
      NativeWatcher fn = w.load();
      const uintptr_t at = (uintptr_t)(void*)fn;
      if (!fn || at < start || at >= end) continue;
      // onCall may drop a faulted watcher at the same moment. Whichever empties the slot lowers
      // the count, so it falls once.
      if (w.compare_exchange_strong(fn, nullptr)) {
        decrement(rec->watcherCount);
        removed = true;
      }
    }
    if (removed && idle(rec)) queued += MH_QueueDisableHook(rec->target) == MH_OK;
  }
  if (queued) applyOff(queued);
}

const std::vector<NativeHook*>& records() { return made; }
size_t stubsMade() { return fill / kStubSize; }
int32_t watchersInFlight() { return inFlight.load(); }

void tick() {
  saves::tick();
  traceTick();
}
}  // namespace nativehooks

TORVALEN_API int nativeWatch(uint64_t nativeId, NativeWatcher fn) {
  if (!core::onGameThread() || !fn) return 0;
  NativeHook* rec = nativehooks::hookFor(nativeId);
  if (!rec) return 0;
  int free = -1;
  // The scan goes on past a free slot because the same watcher may sit in a later one. Adding it
  // again returns 1 and takes no second slot.
  for (int i = 0; i < nativehooks::kSlots; ++i) {
    NativeWatcher w = rec->watchers[i].load();
    if (w == fn) return 1;
    if (!w && free < 0) free = i;
  }
  if (free < 0) return 0;
  // The hook goes on before the watcher is stored, so a failure leaves no watcher behind. A hook
  // that is already on is fine.
  const MH_STATUS st = codewrite::switchOn(rec->target, codewrite::kRetryMs);
  if (st != MH_OK && st != MH_ERROR_ENABLED) return 0;
  // The slot is filled before the count rises, as onCall skips the slots while the count is 0.
  rec->watchers[free].exchange(fn);
  rec->watcherCount.fetch_add(1);
  return 1;
}
