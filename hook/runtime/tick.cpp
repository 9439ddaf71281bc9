// The per-frame tick: the PLAYER_PED_ID detour, once a frame, on the one
// elected game script thread.
#include <intrin.h>

#include <atomic>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "crash.h"
#include "election.h"
#include "events.h"
#include "flow.h"
#include "input.h"
#include "keys.h"
#include "nativehooks.h"
#include "overlay.h"
#include "pipe.h"
#include "plugins.h"
#include "scripts.h"
#include "spawn.h"

namespace core {
thread_local uint8_t ownCall = 0;

std::atomic<DWORD> gameTid{0};

namespace {
// 0 free; 1 a thread checks whether it is its turn; 2 a thread ticks.
constexpr uint8_t kFree = 0, kChecking = 1, kTicking = 2;
std::atomic<uint8_t> tickBusy{kFree};
std::atomic<DWORD> electedTid{0};  // the OS thread the last tick ran on
NativeHandler trampoline = nullptr;
void* frameHandler = nullptr;
void* threadHandler = nullptr;
int64_t lastTickFrame = -1;
uint64_t lastCheck = 0;
bool filterNoted = false;
uint64_t rateWindowStart = 0;
int rateTicks = 0;
int rateWindows = 0;

void tick() {
  if (standingDown()) return;
  const uint64_t now = GetTickCount64();
  if (now - lastCheck > 5000) {
    lastCheck = now;
    if (const wchar_t* ac = antiCheatModule()) {
      standDownHooks(ac);
      return;
    }
    checkOtherCopies();
    if (crash::reinstall() && !filterNoted) {
      filterNoted = true;
      log("crash report: another exception filter (the game's) took its place; back in front, that one runs after it");
    }
  }
  const int64_t frame = directCall(frameHandler);
  if (frame == lastTickFrame) return;
  const int64_t thread = directCall(threadHandler);
  if (thread <= 0 || !electThread(frame, thread)) return;
  tickBusy.store(kTicking);
  lastTickFrame = frame;
  gameTid = GetCurrentThreadId();
  electedTid.store(gameTid, std::memory_order_relaxed);

  if (rateWindows < 6) {
    if (rateWindowStart == 0) rateWindowStart = now;
    ++rateTicks;
    if (now - rateWindowStart >= 10000) {
      log("script ticks: %.1f per second over 10 s, in game script thread %lld", rateTicks / 10.0,
          (long long)electedThread());
      rateTicks = 0;
      rateWindowStart = now;
      ++rateWindows;
    }
  }
  const bool perf = perfOn();
  double t0 = 0, t1 = 0, t2 = 0;
  if (perf) t0 = nowMs();
  overlay::beginFrame();
  // Nothing reaches plugins while the init thread's first pass loads them.
  const bool deliver = plugins::beginDelivery();
  if (deliver) keys::poll();
  pipe::runRequests();
  plugins::drainWatcherFaults();
  if (deliver) events::dispatch();
  if (perf) t1 = nowMs();
  if (deliver) {
    scripts::runPass();
    if (plugins::takeReload()) plugins::reload();
    plugins::endDelivery();
  }
  if (perf) t2 = nowMs();
  nativehooks::tick();
  flow::tick();
  scripts::setCurrent(scripts::hookContext());
  spawn::tickMarkers();
  scripts::setCurrent(nullptr);
  spawn::tickPins();
  overlay::drawNotifications();
  input::update();
  overlay::submitFrame();
  plugins::updateTimes();
  if (perf)
    perfAccount(t0, t1, t2, nowMs());
  else
    perfIdle();
  gameTid = 0;
  natives::closeFrames();
}

void tickThunk(void*) { tick(); }

// Other game threads take the flag only to find that it is not their turn.
// The elected thread waits such a check out: it is short, but the OS may
// take the checking thread off its core for a while on a loaded machine, so
// the wait is long (1 s) and ends at once when the holder ticks this frame.
bool takeTick() {
  uint8_t idle = kFree;
  if (tickBusy.compare_exchange_strong(idle, kChecking)) return true;
  if (electedTid.load(std::memory_order_relaxed) != GetCurrentThreadId()) return false;
  const uint64_t until = GetTickCount64() + 1000;
  do {
    SwitchToThread();
    idle = kFree;
    if (tickBusy.compare_exchange_strong(idle, kChecking)) return true;
  } while (idle == kChecking && GetTickCount64() < until);
  return false;
}

void tickGuarded() {
  const uint32_t code = callGuarded(tickThunk, nullptr);
  if (code) {
    log("tick faulted (0x%08X)", code);
    plugins::endDelivery();
    scripts::setCurrent(nullptr);
    gameTid = 0;
    natives::closeFrames();
  }
}
}  // namespace

void standDownHooks(const wchar_t* module) {
  codewrite::Pass pass("the stand-down");
  standDown();
  // A hold refused (a thread did not stop in time) is tried again, within a
  // bound: the game thread waits meanwhile.
  const MH_STATUS st = codewrite::retried(codewrite::disable, MH_ALL_HOOKS, codewrite::kRetryMs);
  if (st == MH_OK)
    log("anti-cheat %ls loaded: Torvalen stands down (offline story mode only)", module);
  else if (st == MH_ERROR_MEMORY_ALLOC)
    log("anti-cheat %ls loaded: Torvalen stands down (offline story mode only), but its hooks stay on: a thread "
        "could not be held to take them off",
        module);
  else
    log("anti-cheat %ls loaded: Torvalen stands down (offline story mode only), but its hooks stay on (%s)", module,
        MH_StatusToString(st));
}

void setTickHandlers(void* frameCount, void* threadId, void* tramp) {
  frameHandler = frameCount;
  threadHandler = threadId;
  trampoline = (NativeHandler)tramp;
}

void tickDetour(NativeCallContext* ctx) {
  if ((int32_t)ctx->argCount >= 0 && !ownCall && takeTick()) {
    ownCall = 1;
    tickGuarded();
    ownCall = 0;
    tickBusy.store(kFree);
  }
  trampoline(ctx);
}

int32_t directCall(void* handler) {
  uint64_t result[4] = {};
  NativeCallContext ctx{nullptr, result, 0, 1};
  ((NativeHandler)handler)(&ctx);
  return (int32_t)result[0];
}

DWORD gameThreadId() { return gameTid.load(std::memory_order_relaxed); }
}  // namespace core
