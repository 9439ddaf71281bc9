// VISE plugin host: slots, the host table, load and unload, tick and thread
// thunks, and the host functions.
#include "vise.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core.h"
#include "events.h"
#include "hooks.h"
#include "input.h"
#include "natives.h"
#include "overlay.h"
#include "plugins.h"
#include "plugmem.h"
#include "scripts.h"
#include "thunks.h"
#include "torvalen.h"

namespace vise {
namespace {
// Hosts plugins that talk to it through a table of function pointers. load claims a slot, fills
// its table and calls the plugin's init; the slot's address is the context that host functions
// look up again. A script per slot runs its ticks and then its HUDs on each pass, while threads,
// key handlers, events and code hooks sit in shared lists tagged with their module. One lock
// guards this state, and plugin callbacks run after it is released, mostly on copies. A tick, HUD,
// key or event callback that faults is dropped and reported. unload runs the shutdown first, then
// clears the records, then unregisters elsewhere.
struct Entry {
  uint32_t id;
  void* fn;
  void* user;
};
// A null module marks a free slot. The plugin holds the address of host, and host.context points
// back at the slot, so slots live in a fixed array and must not move.
struct Slot {
  HMODULE module = nullptr;
  std::string name;
  Host host{};
  std::vector<Entry> ticks, huds;
  uint64_t last = 0;
};
// A null fn marks a free place. The id tells a thunk whether the place still holds the record it
// started with.
struct Thread {
  HMODULE module;
  ThreadFn fn;
  void* user;
  uint32_t id;
};
struct KeyEntry {
  uint32_t id;
  HMODULE module;
  KeyFn fn;
  void* user;
};
// Heap allocated because its address is the user pointer of the subscription. A null fn means
// unsubscribe has already claimed it.
struct EventRecord {
  uint32_t id;
  HMODULE module;
  EventFn fn;
  void* user;
  int subscription;
};
// id is what the plugin holds; hook is the number hookInstall gave.
struct CodeHook {
  uint32_t id;
  HMODULE module;
  int hook;
};

// Guards the slots, threads, lists, id counter and build name; recursive, so a thread that holds
// it may take it again.
std::recursive_mutex lock;  // the VISE lock
using Guard = std::lock_guard<std::recursive_mutex>;
Slot slots[kSlots];
Thread threads[kThreads];
std::vector<KeyEntry> keyHandlers;
// Set by the first key handler and never cleared: keyboardThunk stays registered even when no
// handlers are left.
bool keyboardRegistered = false;
std::vector<EventRecord*> eventRecords;
std::vector<CodeHook> codeHooks;
// One counter, advanced under the lock, serves ticks, HUDs, events, threads, keys and hooks. It
// starts at 1 because an empty Thread has id 0.
uint32_t nextIdValue = 1;
char buildName[64];

uint32_t nextId() { return nextIdValue++; }
// The high half is 1 and the low half is the id: id 5 gives 0x100000005. The removal functions
// take just the 32-bit id.
uint64_t handleOf(uint32_t id) { return (1ull << 32) | id; }
// A plugin's text, copied behind a guard (a fault is raised again for the
// plugin's own guard). Host functions copy texts and write handles outside
// the host lock.
std::string textOf(StrView v) {
  std::string s;
  if (!v.data || !v.length) return s;
  s.resize((size_t)v.length);
  if (!plugmem::copy(s.data(), v.data, s.size())) {
    // Emptied first, so the buffer is already released if raise leaves this frame without running
    // destructors.
    std::string().swap(s);
    plugmem::raise();
  }
  return s;
}
void putHandle(uint64_t* handle, uint64_t value) { plugmem::out(handle, &value, sizeof value); }

// The slot behind a context pointer, or null when it is none of ours.
Slot* slotOf(void* ctx) {
  // Compares addresses only, so an unknown context is never dereferenced.
  for (Slot& s : slots)
    if (&s == ctx) return &s;
  return nullptr;
}
HMODULE moduleOf(void* ctx) {
  Slot* s = slotOf(ctx);
  return s ? s->module : nullptr;
}

HMODULE runningModule() {
  scripts::Context* c = scripts::current();
  return c ? c->module : nullptr;
}

// ---- guarded calls into plugin code ----
struct TickCall {
  TickFn fn;
  void* user;
  double dt;
};
// core::callGuarded takes one function and one pointer, so the arguments travel in a struct. It
// returns 0 when the call went through and a fault code otherwise.
void callTick(void* p) {
  auto* c = (TickCall*)p;
  c->fn(c->user, c->dt);
}
struct HudCall {
  HudFn fn;
  void* user;
  const DrawContext* draw;
};
void callHud(void* p) {
  auto* c = (HudCall*)p;
  c->fn(c->user, c->draw);
}
struct KeyCall {
  KeyFn fn;
  void* user;
  uint32_t vk, down, mods;
  HMODULE module;
};
void callKeyInside(void* p) {
  auto* c = (KeyCall*)p;
  c->fn(c->user, c->vk, c->down, c->mods);
}
// plugins::runAs sits inside the guarded call, so a fault in the handler still comes back to onKey
// as a code.
void callKey(void* p) { plugins::runAs(((KeyCall*)p)->module, callKeyInside, p); }
struct EventCall {
  EventFn fn;
  void* user;
  StrView name, payload;
};
void callEvent(void* p) {
  auto* c = (EventCall*)p;
  c->fn(c->user, c->name, c->payload);
}

// An id that is no longer listed is no error: the callback may have removed itself before it
// faulted.
void removeEntry(std::vector<Entry>& list, uint32_t id) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->id == id) {
      list.erase(it);
      return;
    }
}

// The registered script function takes no arguments, so the slot index is baked in as a template
// parameter, one function per slot.
template <int I>
void tickThunk() {
  for (;;) {
    std::vector<Entry> ticks, huds;
    std::string name;
    uint64_t last;
    HMODULE module;
    {
      // Copies both lists so that callbacks run without the lock and may add or remove entries.
      // Such a change shows on the next pass: a HUD added by a tick is not painted in this one.
      Guard g(lock);
      Slot& s = slots[I];
      // The slot went to another plugin: this script is over.
      if (!s.module || s.module != runningModule()) return;
      ticks = s.ticks;
      huds = s.huds;
      name = s.name;
      module = s.module;
      last = s.last;
    }
    const uint64_t now = GetTickCount64();
    // The first pass gets 0, as there is no earlier time. Later, last 1000 and now 1016 give 0.016
    // seconds.
    const double dt = last ? (double)(now - last) / 1000.0 : 0.0;
    {
      Guard g(lock);
      // The lock was released in between, so the slot may have been reset or given to another
      // plugin, whose time must not be overwritten.
      if (slots[I].module == module) slots[I].last = now;
    }
    for (const Entry& e : ticks) {
      TickCall call{(TickFn)e.fn, e.user, dt};
      if (!core::callGuarded(callTick, &call)) continue;
      core::log("VISE plugin %s: a tick faulted: it is dropped", name.c_str());
      {
        Guard g(lock);
        if (slots[I].module == module) removeEntry(slots[I].ticks, e.id);
      }
      // Reported with the lock released, after the entry is gone from the slot.
      plugins::fault(module, "a VISE tick");
    }
    float w = 0, h = 0;
    // The view is measured only when there is something to paint; without a size the HUDs skip
    // this pass and stay listed.
    if (!huds.empty() && overlay::viewSize(w, h)) {
      DrawContext draw;
      makeDrawContext(draw, w, h);
      for (const Entry& e : huds) {
        HudCall call{(HudFn)e.fn, e.user, &draw};
        if (!core::callGuarded(callHud, &call)) continue;
        core::log("VISE plugin %s: a HUD faulted: it is dropped", name.c_str());
        {
          Guard g(lock);
          if (slots[I].module == module) removeEntry(slots[I].huds, e.id);
        }
        plugins::fault(module, "a VISE HUD");
      }
    }
    // Gives the other scripts their turn; without it this endless loop would never hand back
    // control.
    scriptWait(0);
  }
}

// Runs one thread function to its end and then frees its place. The record is copied first, so the
// function runs without the lock and may start or stop threads.
template <int I>
void threadThunk() {
  Thread mine;
  {
    Guard g(lock);
    mine = threads[I];
  }
  // Does nothing when the place was emptied, or given to another module, before this script first
  // ran.
  if (mine.fn && mine.module == runningModule()) mine.fn(mine.user);
  Guard g(lock);
  // The place may have been stopped and refilled meanwhile: if id 7 ran here and the place now
  // holds id 9, it is left alone.
  if (threads[I].id == mine.id) threads[I] = Thread{};
}

// Entry i is the thunk for index i. The same pointer serves to register and later to unregister,
// so it identifies the place.
constexpr auto tickThunks = thunks::table<kSlots>([](auto i) { return &tickThunk<decltype(i)::value>; });
constexpr auto threadThunks = thunks::table<kThreads>([](auto i) { return &threadThunk<decltype(i)::value>; });

void keyboardThunk(uint32_t vk, uint16_t repeats, uint8_t scan, int32_t extended, int32_t alt, int32_t wasDown,
                   int32_t isUp) {
  onKey(vk, repeats, scan, extended, alt, wasDown, isUp);
}

// Frees an event record whose subscription is gone (when it is still ours).
void dropRecord(EventRecord* r) {
  {
    Guard g(lock);
    // Whoever takes the record off the list deletes it. That keeps unsubscribe, a faulting
    // dispatch and unload from freeing it twice.
    auto it = std::find(eventRecords.begin(), eventRecords.end(), r);
    if (it == eventRecords.end()) return;
    eventRecords.erase(it);
  }
  delete r;
}

void eventDispatcher(const char* name, const char* json, void* user) {
  EventCall call{};
  HMODULE module;
  int subscription;
  {
    Guard g(lock);
    auto* r = (EventRecord*)user;
    bool known = false;
    // The pointer is compared before it is read, because the record may have been deleted while
    // this event was on its way. A null fn means it is being unsubscribed.
    for (EventRecord* x : eventRecords) known = known || x == r;
    if (!known || !r->fn) return;
    call.fn = r->fn;
    call.user = r->user;
    module = r->module;
    subscription = r->subscription;
  }
  call.name = {name, strlen(name)};
  // A missing payload and the JSON text null both reach the handler as an empty view with a
  // non-null data pointer; "{}" arrives with length 2.
  const bool none = !json || strcmp(json, "null") == 0;
  call.payload = {none ? "" : json, none ? 0 : strlen(json)};
  if (!core::callGuarded(callEvent, &call)) return;
  core::log("VISE event handler of module %p faulted on \"%s\": unsubscribed", (void*)module, name);
  // Works from the copied number, since the handler may have unsubscribed itself before faulting
  // and its record may be gone.
  eventUnsubscribe(subscription);
  dropRecord((EventRecord*)user);
  plugins::fault(module, "a VISE event handler");
}

// ---- the table's constant entries ----
int32_t notSupported() { return kNotSupported; }
int32_t notFound() { return kNotFound; }

void fillHost(Slot& s) {
  s.host = Host{};
  s.host.size = sizeof(Host);
  s.host.abi = kAbi;
  s.host.context = &s;
  // The position is the binary interface: plugins reach addTick as entry 1. Entries must not be
  // moved, and one without a function of its own keeps its place through notSupported or notFound.
  void* e[28] = {
      (void*)&vise::log,   (void*)&vise::addTick,        (void*)&removeTick,  (void*)&hasFeature,
      (void*)&notSupported, (void*)&notFound,      (void*)&callNative,  (void*)&notSupported,
      (void*)&findNative,  (void*)&keyboardKept,   (void*)&gameInfo,    (void*)&subscribe,
      (void*)&unsubscribe, (void*)&emit,           (void*)&startThread, (void*)&stopThread,
      (void*)&vise::wait,        (void*)&addHud,         (void*)&removeHud,   (void*)&addKeyHandler,
      (void*)&removeKeyHandler, (void*)&notSupported, (void*)&notFound, (void*)&notFound,
      (void*)&notFound,    (void*)&installHook,    (void*)&removeHook,  (void*)&readLog,
  };
  memcpy(s.host.entries, e, sizeof e);
}

using InitFn = int32_t (*)(const Host*, PluginInfo*);
using ShutdownFn = void (*)(const Host*);
struct InitCall {
  InitFn fn;
  const Host* host;
  PluginInfo* info;
  int32_t status;
};
void callInit(void* p) {
  auto* c = (InitCall*)p;
  c->status = c->fn(c->host, c->info);
}
struct ShutdownCall {
  ShutdownFn fn;
  const Host* host;
};
void callShutdown(void* p) {
  auto* c = (ShutdownCall*)p;
  c->fn(c->host);
}

// Gives the int precision that %.*s needs, which also bounds the read, as views carry no
// terminator. A length of 5000 becomes 4096, and null data gives 0.
int viewLength(StrView v) { return v.data ? (int)(v.length > 4096 ? 4096 : v.length) : 0; }
const char* viewData(StrView v) { return v.data ? v.data : ""; }
}  // namespace

// The names follow the order of Status: 6 gives "not_found", while -1 or 9 gives "unknown".
const char* statusName(int32_t status) {
  static const char* const names[] = {"ok",        "invalid_arg", "abi_mismatch", "not_supported", "already_registered",
                                      "out_of_memory", "not_found", "unavailable",  "internal"};
  return status >= 0 && status <= 8 ? names[status] : "unknown";
}

// Returns false when the module has no vise_plugin_init, when no slot is free or when init fails.
// The tick script is registered only after init returned kOk, so no tick runs before that.
bool load(HMODULE module, const char* name) {
  auto init = (InitFn)(void*)GetProcAddress(module, "vise_plugin_init");
  if (!init) return false;
  int index = -1;
  {
    Guard g(lock);
    for (int i = 0; i < kSlots && index < 0; ++i)
      if (!slots[i].module) index = i;
    if (index < 0) {
      core::log("VISE plugin %s: no room (%d VISE plugins at most)", name, kSlots);
      return false;
    }
    Slot& s = slots[index];
    s = Slot{};
    // Claimed under the same lock hold that found the slot free, so two loads cannot take the same
    // one. It must be filled before init, which may already call host functions with this context.
    s.module = module;
    s.name = name ? name : "";
    fillHost(s);
  }
  PluginInfo info{};
  info.size = sizeof(PluginInfo);
  info.abi = kAbi;
  // The status starts as a failure, so an init that does not return cannot count as kOk.
  InitCall call{init, &slots[index].host, &info, kInternal};
  if (uint32_t code = core::callGuarded(callInit, &call)) {
    call.status = kInternal;
    core::log("VISE plugin %s: vise_plugin_init faulted (0x%08lX)", name, (unsigned long)code);
  }
  if (call.status == kOk) {
    // The ABI prints low half first: the preset 0x00080001 reads as 1.8 unless the plugin writes
    // another value.
    core::log("VISE plugin %s: %.*s %.*s by %.*s, ABI %u.%u, on Torvalen's VISE host (ABI %d.%d)", name,
              viewLength(info.name), viewData(info.name), viewLength(info.version), viewData(info.version),
              viewLength(info.author), viewData(info.author), (unsigned)(info.abi & 0xFFFF), (unsigned)(info.abi >> 16),
              1, 8);
    scriptRegister(module, tickThunks[index]);
    return true;
  }
  core::log("VISE plugin %s: vise_plugin_init returned %s: its callbacks are not run", name,
            statusName(call.status));
  // Init may have added handlers, threads or hooks before it failed; unload removes them, after
  // calling the plugin's shutdown if it has one.
  unload(module);
  return false;
}

void unload(HMODULE module) {
  if (!module) return;
  // The shutdown runs with the lock released: a plugin that joins a worker of
  // its own there may have that worker call host functions.
  auto shutdown = (ShutdownFn)(void*)GetProcAddress(module, "vise_plugin_shutdown");
  std::vector<int> mine;
  {
    Guard g(lock);
    for (int i = 0; i < kSlots; ++i)
      if (slots[i].module == module) mine.push_back(i);
  }
  for (int i : mine) {
    // The slot keeps its module (so no load takes it) until it is reset below.
    if (!shutdown) break;
    std::string name;
    {
      Guard g(lock);
      name = slots[i].name;
    }
    // The table passed here is still valid because the slot is reset only afterwards.
    ShutdownCall call{shutdown, &slots[i].host};
    if (core::callGuarded(callShutdown, &call)) core::log("VISE plugin %s: vise_plugin_shutdown faulted", name.c_str());
  }
  // Registrations held by other parts are collected under the lock and undone after its release.
  std::vector<int> hookIds, subscriptions;
  std::vector<void (*)()> stopped;
  {
    Guard g(lock);
    // A reset slot is free for load. It also ends the tick script, which returns on its next pass
    // when the module no longer matches.
    for (int i : mine)
      if (slots[i].module == module) slots[i] = Slot{};
    for (int i = 0; i < kThreads; ++i)
      if (threads[i].fn && threads[i].module == module) {
        threads[i] = Thread{};
        stopped.push_back(threadThunks[i]);
      }
    std::erase_if(keyHandlers, [&](const KeyEntry& k) { return k.module == module; });
    for (auto it = eventRecords.begin(); it != eventRecords.end();) {
      if ((*it)->module != module) {
        ++it;
        continue;
      }
      // With a null fn, unsubscribe has already taken the subscription and ends it itself.
      if ((*it)->fn) subscriptions.push_back((*it)->subscription);
      delete *it;
      it = eventRecords.erase(it);
    }
    for (const CodeHook& h : codeHooks)
      if (h.module == module) hookIds.push_back(h.hook);
    std::erase_if(codeHooks, [&](const CodeHook& h) { return h.module == module; });
  }
  for (auto fn : stopped) scripts::unregisterFunction(fn);
  for (int id : subscriptions) eventUnsubscribe(id);
  // A plugin that failed its init keeps none of its hooks either.
  for (int id : hookIds) hookRemove(id);
}

const Host* hostOf(HMODULE module) {
  Guard g(lock);
  // Free slots have a null module, so a null argument must be ruled out or it would match one of
  // them.
  for (Slot& s : slots)
    if (module && s.module == module) return &s.host;
  return nullptr;
}

// ---- host functions ----
int32_t log(void* ctx, int32_t level, StrView text) {
  static const char* const levels[] = {"trace", "debug", "info", "warn", "error"};
  std::string name;
  {
    Guard g(lock);
    if (Slot* s = slotOf(ctx)) name = s->name;
  }
  // Only levels 3 and 4 get a prefix: level 3 with text "low" from plugin Foo gives "[Foo] warn:
  // low". This test also keeps other levels from indexing the array.
  const bool prefixed = level == 3 || level == 4;
  core::log("[%s] %s%s%s", name.c_str(), prefixed ? levels[level] : "", prefixed ? ": " : "", textOf(text).c_str());
  return kOk;
}

namespace {
int32_t addTo(void* ctx, bool hud, void* fn, void* user, uint64_t* handle) {
  if (!fn || !handle) return kInvalidArg;
  uint32_t id;
  {
    Guard g(lock);
    Slot* s = slotOf(ctx);
    if (!s || !s->module) return kInvalidArg;
    id = nextId();
    (hud ? s->huds : s->ticks).push_back({id, fn, user});
  }
  putHandle(handle, handleOf(id));
  return kOk;
}
// Searches one list of the caller's own slot, so another plugin's id, or a HUD's id given to
// removeTick, yields kNotFound.
int32_t removeFrom(void* ctx, bool hud, uint32_t id) {
  Guard g(lock);
  Slot* s = slotOf(ctx);
  if (!s) return kNotFound;
  auto& list = hud ? s->huds : s->ticks;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->id == id) {
      list.erase(it);
      return kOk;
    }
  return kNotFound;
}
}  // namespace

int32_t addTick(void* ctx, TickFn fn, void* user, uint64_t* handle) {
  return addTo(ctx, false, (void*)fn, user, handle);
}
int32_t removeTick(void* ctx, uint32_t id) { return removeFrom(ctx, false, id); }
int32_t addHud(void* ctx, HudFn fn, void* user, uint64_t* handle) { return addTo(ctx, true, (void*)fn, user, handle); }
int32_t removeHud(void* ctx, uint32_t id) { return removeFrom(ctx, true, id); }

int32_t hasFeature(void*, StrView name, int32_t* yes) {
  if (!yes) return kInvalidArg;
  static const char* const features[] = {"script_tick", "events",      "keyboard", "fibers",  "overlay_draw",
                                         "natives",     "target_image", "hooks",    "log_read"};
  // The match is exact and case sensitive; an unknown name is no error but gives kOk with 0.
  const std::string n = textOf(name);
  *yes = 0;
  for (const char* f : features)
    if (n == f) *yes = 1;
  return kOk;
}

int32_t callNative(void*, uint64_t nativeId, NativeCall* call) {
  // The size check rejects a struct of another layout before its arrays are used; 32 is the
  // capacity of args.
  if (!call || call->size != sizeof(NativeCall) || call->argCount > 32) return kInvalidArg;
  if (!scripts::inScriptContext()) return kUnavailable;
  if (!nativeExists(nativeId)) return kNotFound;
  // Init, pushes in argument order and the call belong together, so all checks that can refuse
  // come before them.
  nativeInit(nativeId);
  for (uint32_t i = 0; i < call->argCount; ++i) nativePush64(call->args[i]);
  const uint64_t* r = nativeCall();
  if (natives::lastFault()) return kInternal;
  if (natives::lastBarred()) return kUnavailable;
  const NativeInfo* info = natives::info(nativeId);
  // A native without an info record counts as one word. The clamp to 0..4 keeps the copy inside
  // results.
  int words = info ? natives::resultWords(info->returns) : 1;
  if (words > 4) words = 4;
  if (words < 0) words = 0;
  call->resultCount = (uint32_t)words;
  for (int i = 0; i < words; ++i) call->results[i] = r[i];
  return kOk;
}

int32_t findNative(void*, StrView name, uint64_t* nativeId) {
  if (!nativeId || !name.data || !name.length) return kInvalidArg;
  std::string n = textOf(name);
  // Drops the namespace and ignores case: "GAME::get_time" is looked up as "GET_TIME".
  const size_t cut = n.rfind("::");
  if (cut != std::string::npos) n = n.substr(cut + 2);
  for (char& c : n) c = (char)toupper((unsigned char)c);
  const NativeInfo* info = natives::findByName(n.c_str());
  if (!info) return kNotFound;
  *nativeId = info->id;
  return kOk;
}

int32_t keyboardKept(void*, int32_t* yes) {
  if (!yes) return kInvalidArg;
  *yes = input::isBlocked(TORVALEN_BLOCK_KEYBOARD) ? 1 : 0;
  return kOk;
}

int32_t gameInfo(void*, GameInfo* info) {
  if (!info || info->size != sizeof(GameInfo)) return kInvalidArg;
  uint64_t size = 0;
  void* base = getGameImage(&size);
  if (!base) return kUnavailable;
  GameInfo filled{sizeof(GameInfo), getGameVersion(), (uint64_t)(uintptr_t)base, size, {}};
  {
    Guard g(lock);
    // Cleared first, so a lookup that writes nothing is noticed and build 1234 becomes "unknown
    // 1234". The buffer is static because the returned view points into it; each call refills it.
    buildName[0] = 0;
    getGameBuildName(buildName, sizeof buildName);
    if (!buildName[0]) snprintf(buildName, sizeof buildName, "unknown %u", (unsigned)filled.build);
    filled.buildName = {buildName, strlen(buildName)};
  }
  plugmem::out(info, &filled, sizeof filled);
  return kOk;
}

int32_t subscribe(void* ctx, StrView name, EventFn fn, void* user, uint64_t* handle) {
  if (!fn || !handle || !name.data || name.length == 0 || name.length > 128) return kInvalidArg;
  uint32_t id;
  {
    const std::string n = textOf(name);
    Guard g(lock);
    const HMODULE module = moduleOf(ctx);
    if (!module) return kInvalidArg;
    auto* r = new EventRecord{nextId(), module, fn, user, 0};
    // Subscribed and listed under one lock hold: an event arriving on another thread waits in
    // eventDispatcher until the record can be found.
    r->subscription = eventSubscribe(module, n.c_str(), eventDispatcher, r);
    if (!r->subscription) {
      delete r;
      return kInvalidArg;
    }
    eventRecords.push_back(r);
    id = r->id;
  }
  putHandle(handle, handleOf(id));
  return kOk;
}

int32_t unsubscribe(void* ctx, uint32_t id) {
  int subscription = 0;
  EventRecord* record = nullptr;
  {
    Guard g(lock);
    const HMODULE module = moduleOf(ctx);
    for (EventRecord* r : eventRecords)
      if (r->id == id && r->module == module && module && r->fn) {
        subscription = r->subscription;
        // Cleared under the lock, so a second unsubscribe or an unload does not claim the same
        // subscription.
        r->fn = nullptr;
        record = r;
        break;
      }
  }
  if (!subscription) return kNotFound;
  eventUnsubscribe(subscription);
  dropRecord(record);
  return kOk;
}

int32_t emit(void* ctx, StrView name, StrView payload, uint32_t flags) {
  if (!name.data || name.length == 0 || name.length > 128 || payload.length > 32768 ||
      (!payload.data && payload.length > 0))
    return kInvalidArg;
  std::string n = textOf(name), p;
  if (payload.data && payload.length) {
    p.resize((size_t)payload.length);
    // Not done through textOf, because the name must be released too before the fault is raised.
    if (!plugmem::copy(p.data(), payload.data, p.size())) {
      std::string().swap(n);
      std::string().swap(p);
      plugmem::raise();
    }
  }
  // Both strings go on as C strings, so an embedded zero would silently cut them short.
  if (n.find('\0') != std::string::npos || p.find('\0') != std::string::npos || n == "*") return kInvalidArg;
  HMODULE emitter = nullptr;
  // Flag 2 passes the sender's module along; without it, or with an unknown context, the emitter
  // stays null.
  if (flags & 2) {
    Guard g(lock);
    emitter = moduleOf(ctx);
  }
  return events::post(n.c_str(), p.c_str(), emitter) ? kOk : kInvalidArg;
}

int32_t startThread(void* ctx, ThreadFn fn, void* user, uint64_t* handle) {
  if (!fn || !handle) return kInvalidArg;
  int index = -1;
  uint32_t id;
  HMODULE module;
  {
    Guard g(lock);
    module = moduleOf(ctx);
    if (!module) return kInvalidArg;
    for (int i = 0; i < kThreads && index < 0; ++i)
      if (!threads[i].fn) index = i;
    if (index < 0) return kOutOfMemory;
    threads[index] = {module, fn, user, nextId()};
    id = threads[index].id;
  }
  // Registered after the record is stored, because the thunk reads its function from there.
  scriptRegisterAdditionalThread(module, threadThunks[index]);
  putHandle(handle, handleOf(id));
  return kOk;
}

int32_t stopThread(void* ctx, uint32_t id) {
  int index = -1;
  {
    Guard g(lock);
    const HMODULE module = moduleOf(ctx);
    for (int i = 0; i < kThreads && index < 0; ++i)
      if (threads[i].fn && threads[i].id == id && module && threads[i].module == module) index = i;
    if (index < 0) return kNotFound;
    // Emptied before unregistering, so a thunk that has not begun finds no function to run.
    threads[index] = Thread{};
  }
  scripts::unregisterFunction(threadThunks[index]);
  return kOk;
}

int32_t wait(void*, double ms) {
  // Written as a negated range so that NaN is refused too. Fractions are cut: 16.7 waits 16 ms.
  if (!(ms >= 0 && ms <= 60000)) return kInvalidArg;
  if (!scripts::inScriptFiber()) return kUnavailable;
  scriptWait((unsigned)ms);
  return kOk;
}

int32_t addKeyHandler(void* ctx, KeyFn fn, void* user, uint64_t* handle) {
  if (!fn || !handle) return kInvalidArg;
  bool first;
  uint32_t id;
  {
    Guard g(lock);
    const HMODULE module = moduleOf(ctx);
    if (!module) return kInvalidArg;
    first = !keyboardRegistered;
    keyboardRegistered = true;
    id = nextId();
    keyHandlers.push_back({id, module, fn, user});
  }
  // The flag was decided under the lock, so only one caller registers the thunk.
  if (first) keyboardHandlerRegister(keyboardThunk);
  putHandle(handle, handleOf(id));
  return kOk;
}

int32_t removeKeyHandler(void* ctx, uint32_t id) {
  Guard g(lock);
  const HMODULE module = moduleOf(ctx);
  for (auto it = keyHandlers.begin(); it != keyHandlers.end(); ++it)
    if (it->id == id && module && it->module == module) {
      keyHandlers.erase(it);
      return kOk;
    }
  return kNotFound;
}

void onKey(uint32_t vk, uint16_t, uint8_t, int32_t, int32_t alt, int32_t wasDown, int32_t isUp) {
  std::vector<KeyEntry> copy;
  {
    Guard g(lock);
    // Handlers run on a copy and may change the list; one removed during this key can still be
    // called for it.
    copy = keyHandlers;
  }
  // Bits: 1 shift, 2 control, 4 alt, 8 auto-repeat. Control and shift held on a repeating key give
  // 1 + 2 + 8 = 11. GetKeyState is negative while a key is down.
  uint32_t mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= 1;
  if (GetKeyState(VK_CONTROL) < 0) mods |= 2;
  if (alt) mods |= 4;
  if (wasDown && !isUp) mods |= 8;
  for (const KeyEntry& k : copy) {
    // A plugin switched off after its faults gets no keys (its handlers go).
    if (plugins::isSwitchedOff(k.module)) {
      Guard g(lock);
      std::erase_if(keyHandlers, [&](const KeyEntry& x) { return x.module == k.module; });
      continue;
    }
    KeyCall call{k.fn, k.user, vk, isUp ? 0u : 1u, mods, k.module};
    if (!core::callGuarded(callKey, &call)) continue;
    core::log("VISE key handler of module %p faulted: it is dropped", (void*)k.module);
    {
      Guard g(lock);
      // Dropped by id, so the module's other handlers stay.
      std::erase_if(keyHandlers, [&](const KeyEntry& x) { return x.id == k.id; });
    }
    plugins::fault(k.module, "a VISE key handler");
  }
}

int32_t installHook(void* ctx, const HookRequest* request, uint64_t* handle) {
  // The reserved fields must be zero, and at most 32 expected bytes fit the buffer below.
  if (!request || !handle || request->size != sizeof(HookRequest) || request->reserved1 || request->reserved2 ||
      !request->detour || request->expectedCount > 32 || (request->expectedCount && !request->expected))
    return kInvalidArg;
  HMODULE module;
  {
    Guard g(lock);
    module = moduleOf(ctx);
  }
  if (!module) return kInvalidArg;
  uint64_t size = 0;
  auto* base = (uint8_t*)getGameImage(&size);
  if (!base) return kUnavailable;
  if (request->offset >= size) return kInvalidArg;
  void* target = base + request->offset;
  const uint32_t n = request->expectedCount;
  if (n) {
    uint8_t have[32];
    // Compares the code at the target before anything is changed; unreadable or different bytes
    // give kNotFound. With a count of 0 there is no such check.
    if (!memRead(target, have, n) || memcmp(have, request->expected, n) != 0) return kNotFound;
  }
  const int hook = hookInstall(module, target, request->detour, request->trampoline, n ? request->expected : nullptr,
                               (int)n);
  if (!hook) return kNotSupported;
  uint32_t id;
  {
    Guard g(lock);
    id = nextId();
    codeHooks.push_back({id, module, hook});
  }
  putHandle(handle, handleOf(id));
  return kOk;
}

int32_t removeHook(void* ctx, uint32_t id) {
  int hook = 0;
  HMODULE module;
  {
    Guard g(lock);
    module = moduleOf(ctx);
    // Only the plugin's own hooks: another plugin's ids are not found.
    for (const CodeHook& h : codeHooks)
      if (h.id == id && module && h.module == module) hook = h.hook;
  }
  if (!hook) return kNotFound;
  // Gone since an earlier refusal (a later try held): removed. A removal the
  // hold refuses leaves the hook on: the handle stays, to be asked again.
  int32_t status = kOk;
  // A hook already gone gives kOk. One still on after a refused removal gives kUnavailable and
  // keeps its record. One that is gone although hookRemove reported failure loses its record but
  // still gives kUnavailable.
  if (hooks::has(hook) && !hookRemove(hook)) {
    if (hooks::has(hook)) return kUnavailable;
    status = kUnavailable;
  }
  Guard g(lock);
  std::erase_if(codeHooks, [&](const CodeHook& h) { return h.id == id && h.module == module; });
  return status;
}

int32_t readLog(void*, uint64_t afterSequence, LogFn fn, void* user, uint64_t* lastSequence) {
  if (!fn || !lastSequence) return kInvalidArg;
  std::vector<logtext::Line> lines;
  // Copied first, so lines logged by the callback itself are not part of this run. The text views
  // last only until this function returns.
  core::logSince(afterSequence, lines);
  uint64_t last = afterSequence;
  for (const logtext::Line& l : lines) {
    fn(user, l.seq, 2, StrView{l.text.data(), l.text.size()});
    last = l.seq;
  }
  *lastSequence = last;
  return kOk;
}

size_t keyHandlerCount() {
  Guard g(lock);
  return keyHandlers.size();
}
size_t eventRecordCount() {
  Guard g(lock);
  return eventRecords.size();
}
size_t hookRecordCount() {
  Guard g(lock);
  return codeHooks.size();
}
}  // namespace vise
