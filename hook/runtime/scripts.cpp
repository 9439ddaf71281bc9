// Plugin scripts as fibers on the game's script thread.
#include "scripts.h"

#include <intrin.h>

#include <mutex>
#include <vector>

#include "core.h"
#include "pluginlist.h"
#include "plugins.h"
#include "spawn.h"
#include "torvalen.h"

namespace scripts {
namespace {
struct Record {
  Context ctx;  // module, fiber (null until the first run)
  void (*fn)();
  uint64_t wake;
  std::atomic<uint8_t> done;
  double spent;  // ms run in this pass, not yet added to its plugin's time
  uint64_t spentTicks;  // the same in time-stamp counter ticks
};
constexpr SIZE_T kStack = 0x100000;

std::mutex scriptsMutex;
std::vector<Record*> pending;
std::vector<Record*> run;
void* mainFiber = nullptr;
Context hookCtx{nullptr, nullptr};

void callScript(void* p) { ((Record*)p)->fn(); }

void WINAPI fiberProc(void* p) {
  Record* r = (Record*)p;
  uint32_t code = core::callGuarded(callScript, r);
  if (code) {
    core::log("script of module %p faulted (0x%08X) and was stopped", (void*)r->ctx.module, code);
    plugins::fault(r->ctx.module, "its script");
  }
  r->done = 1;
  for (;;) SwitchToFiber(mainFiber);
}

void add(HMODULE module, void (*fn)()) {
  if (!fn) return;
  Record* r = new Record{{module, nullptr}, fn, 0, {0}, 0, 0};
  {
    std::lock_guard<std::mutex> lock(scriptsMutex);
    pending.push_back(r);
  }
  core::log("script registered by module %p", (void*)module);
}
}  // namespace

Context* currentCtx = nullptr;

Context* hookContext() {
  hookCtx.module = core::self();
  return &hookCtx;
}

bool inScriptContext() { return core::onGameThread() && currentCtx; }
bool inScriptFiber() { return inScriptContext() && currentCtx->fiber; }

void runPass() {
  std::vector<Record*> moved;
  {
    std::lock_guard<std::mutex> lock(scriptsMutex);
    moved.swap(pending);
    run.insert(run.end(), moved.begin(), moved.end());
  }
  // A plugin switched off after its faults starts no script again.
  for (Record* r : moved)
    if (plugins::isSwitchedOff(r->ctx.module)) r->done = 1;
  void* main = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
  if (!main) return;
  mainFiber = main;
  const uint64_t now = GetTickCount64();
  // Each script's run measured by two readings of the counter nowMs reads:
  // in ticks, summed as integers and turned into milliseconds once a pass.
  double msPerTsc = 0;
  const bool ticks = core::tscRate(&msPerTsc);
  bool ran = false;
  for (size_t i = 0; i < run.size(); ++i) {
    Record* r = run[i];
    if (r->done || now < r->wake) continue;
    if (!r->ctx.fiber) {
      r->ctx.fiber = CreateFiber(kStack, fiberProc, r);
      if (!r->ctx.fiber) {
        r->done = 1;
        continue;
      }
    }
    currentCtx = &r->ctx;
    if (ticks) {
      const uint64_t t = __rdtsc();
      SwitchToFiber(r->ctx.fiber);
      r->spentTicks += __rdtsc() - t;
    } else {
      const double t = core::nowMs();
      SwitchToFiber(r->ctx.fiber);
      r->spent += core::nowMs() - t;
    }
    ran = true;
    currentCtx = nullptr;
  }
  // The pass's times go to the plugins under one taking of the plugin lock,
  // not one a script; nothing reads them before the tick's end of frame.
  if (ran) {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    for (Record* r : run) {
      const double spent = r->spent + (double)r->spentTicks * msPerTsc;
      if (spent == 0) continue;
      plugins::addTimeLocked(r->ctx.module, spent);
      r->spent = 0;
      r->spentTicks = 0;
    }
  }
  removeDone();
}

void removeDone() {
  std::vector<Record*> gone;
  {
    std::lock_guard<std::mutex> lock(scriptsMutex);
    size_t keep = 0;
    for (Record* r : run) {
      if (r->done)
        gone.push_back(r);
      else
        run[keep++] = r;
    }
    run.resize(keep);
  }
  for (Record* r : gone) {
    // A spawn or give may still wait in it: the game must let go of its pin first.
    spawn::releaseScriptPins(r->ctx.fiber);
    if (r->ctx.fiber) DeleteFiber(r->ctx.fiber);
    delete r;
  }
}

void stopModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(scriptsMutex);
  for (Record* r : run)
    if (r->ctx.module == module) r->done = 1;
  for (auto it = pending.begin(); it != pending.end();) {
    if ((*it)->ctx.module == module) {
      delete *it;
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
}

void holdLockForTests() { scriptsMutex.lock(); }

int unregisterFunction(void (*fn)()) {
  int found = 0;
  std::lock_guard<std::mutex> lock(scriptsMutex);
  for (Record* r : run)
    if (r->fn == fn) r->done = 1, found = 1;
  for (auto it = pending.begin(); it != pending.end();) {
    if ((*it)->fn == fn) {
      delete *it;
      it = pending.erase(it);
      found = 1;
    } else {
      ++it;
    }
  }
  return found;
}
}  // namespace scripts

TORVALEN_API void scriptRegister(HMODULE module, void (*fn)(void)) { scripts::add(module, fn); }
TORVALEN_API void scriptRegisterAdditionalThread(HMODULE module, void (*fn)(void)) { scripts::add(module, fn); }
TORVALEN_API void scriptUnregister(HMODULE module) { scripts::stopModule(module); }

TORVALEN_API void scriptWait(unsigned int ms) {
  scripts::Context* c = scripts::currentCtx;
  if (!core::onGameThread() || !c || !c->fiber || c->fiber != GetCurrentFiber()) return;
  // Due at the next pass whatever its clock reads: no clock read for a wait of 0.
  ((scripts::Record*)c)->wake = ms ? GetTickCount64() + ms : 0;
  SwitchToFiber(scripts::mainFiber);
}
