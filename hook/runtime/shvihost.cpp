// ScriptHook VI plugin host: per-module ticks, script threads, key handlers,
// code hooks and guarded function calls, on the hook's own machinery.
#include <mutex>
#include <vector>

#include "core.h"
#include "hooks.h"
#include "plugins.h"
#include "scripts.h"
#include "shvi.h"
#include "thunks.h"
#include "torvalen.h"

namespace shvi {
namespace {
using Callback = void (*)(void*);
using KeyFn = void (*)(uint32_t, uint32_t, void*);

struct Tick {
  HMODULE module;
  Callback fn;
  void* user;
};
struct Thread {
  HMODULE module;
  Callback fn;
  void* user;
  // Differs at each filling of a slot, so a finished script can tell its own entry from a later
  // one of the same module.
  uint64_t serial;
};
struct KeyHandler {
  HMODULE module;
  KeyFn fn;
  void* user;
};
struct CodeHook {
  void* target;
  HMODULE module;
  int id;
};

// Guards the tables below. It is not recursive and callbacks may call back into addTick and the
// like, so it is released before plugin code runs.
std::mutex lock;  // the ScriptHook VI lock
// A module with ticks owns one slot, and the script tickThunk<I> serves slot I; null marks a free
// slot.
HMODULE tickModules[kTickSlots];
std::vector<Tick> ticks;
Thread threads[kThreads];
uint64_t threadSerial = 0;
std::vector<KeyHandler> keyHandlers;
bool keyboardRegistered = false;
std::vector<CodeHook> codeHooks;

struct Guarded {
  Callback fn;
  void* user;
};
void callOne(void* p) {
  Guarded* g = (Guarded*)p;
  g->fn(g->user);
}
struct KeyCall {
  KeyFn fn;
  uint32_t vk, down;
  void* user;
};
void callKey(void* p) {
  KeyCall* k = (KeyCall*)p;
  k->fn(k->vk, k->down, k->user);
}

HMODULE runningModule() {
  scripts::Context* c = scripts::current();
  return c ? c->module : nullptr;
}

// One looping script per slot. Script functions take no argument, so the slot number is built into
// the function as I.
template <int I>
void tickThunk() {
  for (;;) {
    // Works on a copy, so a tick that adds or drops ticks does not disturb the loop; the change
    // shows in the next pass.
    std::vector<Tick> mine;
    {
      std::lock_guard<std::mutex> g(lock);
      // The slot went to another module: this script is over.
      if (!tickModules[I] || tickModules[I] != runningModule()) return;
      for (const Tick& t : ticks)
        if (t.module == tickModules[I]) mine.push_back(t);
    }
    for (const Tick& t : mine) {
      Guarded call{t.fn, t.user};
      if (!core::callGuarded(callOne, &call)) continue;
      core::log("ScriptHook VI tick of module %p faulted: it is dropped", (void*)t.module);
      {
        std::lock_guard<std::mutex> g(lock);
        std::erase_if(ticks, [&](const Tick& x) { return x.fn == t.fn && x.user == t.user; });
      }
      plugins::fault(t.module, "a ScriptHook VI tick");
    }
    // Gives the frame back to the game; the wait of 0 makes the script due again at the next pass.
    scriptWait(0);
  }
}

template <int I>
void threadThunk() {
  Thread mine;
  {
    std::lock_guard<std::mutex> g(lock);
    mine = threads[I];
  }
  // A thunk left over from another module leaves that module's entry alone.
  if (!mine.fn || mine.module != runningModule()) return;
  // Not guarded here: a fault goes up to the guard in fiberProc, which stops the script and
  // charges the module.
  mine.fn(mine.user);
  std::lock_guard<std::mutex> g(lock);
  // fn may have run for a long time and the slot may have been emptied and filled again: if this
  // script had serial 5 and the entry now has 9, it is left alone.
  if (threads[I].serial == mine.serial && threads[I].module == mine.module) threads[I] = Thread{};
}

constexpr auto tickThunks = thunks::table<kTickSlots>([](auto i) { return &tickThunk<decltype(i)::value>; });
constexpr auto threadThunks = thunks::table<kThreads>([](auto i) { return &threadThunk<decltype(i)::value>; });

void keyboardThunk(uint32_t vk, uint16_t repeats, uint8_t scan, int32_t extended, int32_t alt, int32_t wasDown,
                   int32_t isUp) {
  onKey(vk, repeats, scan, extended, alt, wasDown, isUp);
}
}  // namespace

HMODULE moduleOf(const void* address) {
  HMODULE m = nullptr;
  if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      (LPCWSTR)address, &m))
    return nullptr;
  return m;
}

void stopScripts(HMODULE module) {
  // The thunks are gathered under this lock and unregistered after it, so it is not held while the
  // scripts lock is taken.
  std::vector<void (*)()> thunks;
  {
    std::lock_guard<std::mutex> g(lock);
    for (int i = 0; i < kTickSlots; ++i)
      if (tickModules[i] == module) thunks.push_back(tickThunks[i]);
    for (int i = 0; i < kThreads; ++i)
      if (threads[i].fn && threads[i].module == module) thunks.push_back(threadThunks[i]);
  }
  // The entries are the module's, so every script of these thunks is either
  // its own or a leftover that would end by itself.
  for (auto fn : thunks) scripts::unregisterFunction(fn);
}

// Only the records go: scripts are not stopped here, but a tick script ends by itself at its next
// pass when it finds its slot empty.
void dropModule(HMODULE module) {
  std::lock_guard<std::mutex> g(lock);
  std::erase_if(ticks, [&](const Tick& t) { return t.module == module; });
  std::erase_if(keyHandlers, [&](const KeyHandler& k) { return k.module == module; });
  for (HMODULE& m : tickModules)
    if (m == module) m = nullptr;
  for (Thread& t : threads)
    if (t.module == module) t = Thread{};
  std::erase_if(codeHooks, [&](const CodeHook& h) { return h.module == module; });
}

int startScript(const void* address, Callback fn, void* user) {
  HMODULE module = moduleOf(address);
  if (!module || !fn) return kBadArgument;
  int slot = -1;
  {
    std::lock_guard<std::mutex> g(lock);
    for (int i = 0; i < kThreads && slot < 0; ++i)
      if (!threads[i].fn) slot = i;
    if (slot < 0) return kFailed;
    threads[slot] = {module, fn, user, ++threadSerial};
  }
  // The slot is filled before the script is registered, as threadThunk ends at once when it finds
  // no function there.
  scriptRegisterAdditionalThread(module, threadThunks[slot]);
  return kDone;
}

void unregisterModule(const void* address) {
  HMODULE module = moduleOf(address);
  if (!module) return;
  // Ends the module's scripts of whatever origin, not just those made here as stopScripts does.
  scriptUnregister(module);
  dropModule(module);
}

int addTick(const void* address, Callback fn, void* user) {
  HMODULE module = moduleOf(address);
  if (!module || !fn) return kBadArgument;
  int fresh = -1;
  {
    std::lock_guard<std::mutex> g(lock);
    bool held = false;
    // Slots go by module, not by tick: a module that has one can add more ticks, while a new
    // module fails once all 16 are taken.
    for (HMODULE m : tickModules) held = held || m == module;
    if (!held) {
      for (int i = 0; i < kTickSlots && fresh < 0; ++i)
        if (!tickModules[i]) fresh = i;
      if (fresh < 0) return kFailed;
      tickModules[fresh] = module;
    }
    ticks.push_back({module, fn, user});
  }
  if (fresh >= 0) scriptRegisterAdditionalThread(module, tickThunks[fresh]);
  return kDone;
}

int addKeyHandler(KeyFn fn, void* user) {
  if (!fn) return kBadArgument;
  bool first = false;
  {
    std::lock_guard<std::mutex> g(lock);
    first = !keyboardRegistered;
    keyboardRegistered = true;
    keyHandlers.push_back({moduleOf((const void*)fn), fn, user});
  }
  if (first) keyboardHandlerRegister(keyboardThunk);
  return kDone;
}

void onKey(uint32_t vk, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t isUp) {
  std::vector<KeyHandler> copy;
  {
    std::lock_guard<std::mutex> g(lock);
    copy = keyHandlers;
  }
  for (const KeyHandler& k : copy) {
    // A plugin switched off after its faults gets no keys (its handlers go).
    if (plugins::isSwitchedOff(k.module)) {
      std::lock_guard<std::mutex> g(lock);
      std::erase_if(keyHandlers, [&](const KeyHandler& x) { return x.module == k.module; });
      continue;
    }
    // The second argument is 1 for a press and 0 for a release. wasDown is not passed on, so a
    // handler can't tell a repeat from a first press.
    KeyCall call{k.fn, vk, isUp ? 0u : 1u, k.user};
    if (!core::callGuarded(callKey, &call)) continue;
    core::log("ScriptHook VI key handler of module %p faulted: it is dropped", (void*)k.module);
    {
      std::lock_guard<std::mutex> g(lock);
      // Matches by function alone, unlike ticks, which compare the user pointer too: each
      // registration of the faulting handler goes.
      std::erase_if(keyHandlers, [&](const KeyHandler& x) { return x.fn == k.fn; });
    }
    plugins::fault(k.module, "a ScriptHook VI key handler");
  }
}

namespace {
struct FunctionCall {
  const void* fn;
  uint64_t a[12];
  uint64_t result;
};
void callTwelve(void* p) {
  FunctionCall* c = (FunctionCall*)p;
  using Fn = uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                          uint64_t, uint64_t, uint64_t);
  const uint64_t* a = c->a;
  // Passes twelve values whatever the count. In the Windows x64 convention the caller cleans the
  // stack, so a function with fewer parameters ignores the rest.
  c->result = ((Fn)c->fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
}
}  // namespace

int callFunction(const void* fn, uint32_t flags, const uint64_t* args, uint32_t count, uint64_t* result) {
  if (!fn || count > 12 || (count > 0 && !args)) return kBadArgument;
  if (flags & 1) return kNotSupported;
  // Values past count stay 0: with count 2, a[2] to a[11] are passed as zeros.
  FunctionCall c{fn, {}, 0};
  for (uint32_t i = 0; i < count; ++i) c.a[i] = args[i];
  if (core::callGuarded(callTwelve, &c)) return kFailed;
  if (result) *result = c.result;
  return kDone;
}

int installHook(const void* address, void* target, void* detour, void** trampoline) {
  HMODULE module = moduleOf(address);
  if (!module || !target || !detour) return kBadArgument;
  const int id = hookInstall(module, target, detour, trampoline, nullptr, 0);
  if (!id) return kFailed;
  std::lock_guard<std::mutex> g(lock);
  // A record left by a refused removal on this target: the new hook took it over.
  std::erase_if(codeHooks, [&](const CodeHook& h) { return h.target == target && h.module == module; });
  codeHooks.push_back({target, module, id});
  return kDone;
}

int removeHook(void* target, const void* caller) {
  HMODULE module = moduleOf(caller);
  int id = 0;
  {
    std::lock_guard<std::mutex> g(lock);
    // Only a hook of the caller's own module matches, so a plugin can't remove another's hook on
    // the same target.
    for (const CodeHook& h : codeHooks)
      if (!id && h.target == target && h.module == module) id = h.id;
  }
  if (!id) return kBadArgument;
  // Gone since an earlier refusal (a later try held): removed. A removal the
  // hold refuses leaves the hook on: the record stays, to be asked again.
  int status = kDone;
  // If hookRemove fails and the hook is still there, the record is kept; if it fails but the hook
  // is gone, the record is erased below and kFailed is still returned.
  if (hooks::has(id) && !hookRemove(id)) {
    if (hooks::has(id)) return kFailed;
    status = kFailed;
  }
  std::lock_guard<std::mutex> g(lock);
  // Matches by id and not by target, so another module's record for the same target stays.
  std::erase_if(codeHooks, [&](const CodeHook& h) { return h.id == id; });
  return status;
}

size_t tickCount() {
  std::lock_guard<std::mutex> g(lock);
  return ticks.size();
}

size_t keyHandlerCount() {
  std::lock_guard<std::mutex> g(lock);
  return keyHandlers.size();
}
}  // namespace shvi
