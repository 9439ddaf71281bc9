// Held game saves: the game's save and autosave requests wait while a plugin
// holds them, and are handed to the game when the hold ends.
#include <windows.h>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "mem.h"
#include "nativehooks.h"
#include "patterns.h"

namespace saves {
namespace {
std::atomic<NativeHook*> saveRec{nullptr};
std::atomic<NativeHook*> autoRec{nullptr};
std::atomic<bool> setUpDone{false};
// Clock time in ms at which the hold ends; 0 means no hold, as now() is then at or past it.
std::atomic<uint64_t> holdEnd{0};
// One bit per kind of request: 1 for save op 0, 2 for save op 1, 4 for the autosave. Repeated
// requests of a kind merge into one.
std::atomic<uint32_t> held{0};
std::atomic<uint64_t> refusedSince{0};
std::atomic<uint64_t (*)()> clockFn{nullptr};

uint64_t now() {
  uint64_t (*fn)() = clockFn.load(std::memory_order_relaxed);
  return fn ? fn() : GetTickCount64();
}

// A native whose hook the thread hold refused all through its bound: tried
// again (one try) at each later hold until it is on.
std::atomic<bool> saveRefused{false};
std::atomic<bool> autoRefused{false};

NativeHook* hookSaveNative(uint64_t id, const char* what, unsigned ms, bool tell, std::atomic<bool>& refused) {
  refused = false;
  NativeHook* rec = nativehooks::hookFor(id);
  if (!rec) {
    if (tell) core::log("saves: %s could not be hooked (%d): those saves can't be held", what, -1);
    return nullptr;
  }
  const MH_STATUS st = codewrite::switchOn(rec->target, ms);
  if (st != MH_OK && st != MH_ERROR_ENABLED) {
    // Only this status marks the native for another try in hookRefusedAgain; after a different
    // error it is left unhooked.
    refused = st == MH_ERROR_MEMORY_ALLOC;
    if (tell) core::log("saves: %s could not be hooked (%d): those saves can't be held", what, (int)st);
    return nullptr;
  }
  return rec;
}

const char* const kSaveWhat = "_QUEUE_SAVEGAME_OPERATION";
const char* const kAutoWhat = "the free-roam autosave _0xC558FB942845F764";

// The set-up again for the natives a refused hold left off.
void hookRefusedAgain() {
  const bool before = saveRec.load() || autoRec.load();
  if (saveRefused.load() && !saveRec.load()) saveRec = hookSaveNative(kSaveNative, kSaveWhat, 0, false, saveRefused);
  if (autoRefused.load() && !autoRec.load())
    autoRec = hookSaveNative(kAutosaveNative, kAutoWhat, 0, false, autoRefused);
  if (!before && (saveRec.load() || autoRec.load())) core::log("saves: the game's save requests can be held now");
}

struct Handing {
  NativeHandler fn;
  NativeCallContext* ctx;
};
void handThunk(void* p) {
  auto* h = (Handing*)p;
  h->fn(h->ctx);
}

// Calls the game's own handler of the kind's native; true when the game
// queued the request.
bool handToGame(uint32_t kind, NativeHook* rec) {
  // Rebuilds the call the game made: kind 2 passes op 1, kind 1 passes op 0, and kind 4 has an
  // argument count of 0.
  uint64_t args[1] = {kind == 0x2 ? 1ull : 0ull};
  uint64_t results[4] = {};
  NativeCallContext ctx{args, results, kind == 0x4 ? 0u : 1u, 1};
  // Calling through the trampoline passes by the hook, so the request is not held a second time.
  Handing h{rec->trampoline, &ctx};
  if (core::callGuarded(handThunk, &h) != 0) return false;
  // Only the low byte is the answer; the array starts at zero, so a handler that writes nothing
  // counts as a refusal.
  return (uint8_t)results[0] != 0;
}

bool readGuarded(uintptr_t at, void* out, size_t n) {
  return mem::rangeOk((const void*)at, n, mem::kReadable) && mem::copyGuarded(out, (const void*)at, n);
}
}  // namespace

bool holds(NativeCallContext* ctx, NativeHook* rec) {
  if (!setUpDone.load(std::memory_order_relaxed)) return false;
  uint32_t kind = 0;
  if (rec == autoRec.load()) {
    kind = 0x4;
  } else if (rec == saveRec.load()) {
    if ((int32_t)ctx->argCount < 1 || !ctx->args) return false;
    const uint64_t op = ctx->args[0];
    if (op > 1) return false;
    kind = 1u << op;
  } else {
    return false;
  }
  if (now() >= holdEnd.load()) return false;
  held.fetch_or(kind);
  // The game is told its request was queued, the same answer handToGame looks for, while in fact
  // only the bit is set until tick() replays it.
  if (ctx->results) ctx->results[0] = 1;
  return true;
}

bool isSaveRecord(const NativeHook* rec) { return rec && (rec == saveRec.load() || rec == autoRec.load()); }

uint32_t heldBits() { return held.load(); }

void setClock(uint64_t (*fn)()) { clockFn = fn; }

void resetSetUpForTests() {
  saveRec = nullptr;
  autoRec = nullptr;
  saveRefused = autoRefused = false;
  setUpDone = false;
  holdEnd = 0;
  held = 0;
  refusedSince = 0;
}

void tick() {
  if (held.load() == 0) {
    refusedSince = 0;
    return;
  }
  const uint64_t t = now();
  // While the hold lasts the requests wait; refusal is counted only after.
  if (t < holdEnd.load()) return;
  // Kinds are tried one by one, and a bit is cleared only after the game accepted it, so a refused
  // one is tried again at the next tick.
  for (uint32_t kind : {0x1u, 0x2u, 0x4u}) {
    if (!(held.load() & kind)) continue;
    NativeHook* rec = kind == 0x4 ? autoRec.load() : saveRec.load();
    if (!rec || !handToGame(kind, rec)) continue;
    held.fetch_and(~kind);
    if (kind == 0x4)
      core::log("saves: the autosave the game asked for is queued");
    else
      core::log("saves: the save the game asked for (op %u) is queued", kind == 0x2 ? 1u : 0u);
  }
  const uint32_t left = held.load();
  if (!left) {
    refusedSince = 0;
  } else if (refusedSince.load() == 0) {
    // The first refused tick only starts the timer: if that is at 5000 and nothing resets it, the
    // rest is dropped once the clock reads 5000 + kRefusalLimitMs.
    refusedSince = t;
  } else if (t - refusedSince.load() >= kRefusalLimitMs) {
    held.fetch_and(~left);
    refusedSince = 0;
    core::log("saves: the game refused the held saves (bits %u) for %lu s: dropped", left,
              (unsigned long)(kRefusalLimitMs / 1000));
  }
}
}  // namespace saves

TORVALEN_API int32_t holdGameSaves(uint32_t ms) {
  using namespace saves;
  if (!core::onGameThread()) return -1;
  if (!setUpDone.load()) {
    if (ms == 0) return 0;
    // In force before setUpDone lets holds() act. It is set again below, so that time spent
    // hooking does not shorten the hold.
    holdEnd = now() + ms;
    saveRec = hookSaveNative(kSaveNative, kSaveWhat, codewrite::kRetryMs, true, saveRefused);
    autoRec = hookSaveNative(kAutosaveNative, kAutoWhat, codewrite::kRetryMs, true, autoRefused);
    setUpDone = true;
    if (saveRec.load() || autoRec.load()) core::log("saves: the game's save requests can be held now");
  } else if (ms > 0) {
    hookRefusedAgain();
  }
  if (!saveRec.load() && !autoRec.load()) return -1;
  if (ms > 0) {
    refusedSince = 0;
    holdEnd = now() + ms;
  } else {
    // Held requests are not handed over here; the next tick() sees the hold as ended and does it.
    holdEnd = 0;
  }
  return (int32_t)held.load();
}

TORVALEN_API void dropHeldSaves(uint32_t bits) {
  uint32_t was = saves::held.load();
  // A failed exchange reloads was, so the loop ends with the bits that were really there and the
  // log names just those this call cleared.
  while (!saves::held.compare_exchange_weak(was, was & ~bits)) {
  }
  if (was & bits) core::log("saves: held saves dropped (bits %u)", was & bits);
}

TORVALEN_API int32_t autosaveRunning(void) {
  void* at = patterns::entry(patterns::kAutosaveJob).address;
  if (!at) return -1;
  uint64_t job = 0;
  // No job or an unreadable address counts as not running; -1 is kept for a pattern that has no
  // address.
  if (!saves::readGuarded((uintptr_t)at, &job, sizeof job) || !job) return 0;
  uint32_t state = 0;
  if (!saves::readGuarded((uintptr_t)job + 8, &state, sizeof state)) return 0;
  return state == 1 ? 1 : 0;
}
