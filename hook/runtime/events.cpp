// Plugin events: eventEmit, eventSubscribe, eventUnsubscribe, the dispatch
// and the watcher of the story game's state.
#include "events.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core.h"
#include "image.h"
#include "plugins.h"
#include "plugmem.h"
#include "torvalen.h"

namespace events {
namespace {
// The order in the vector is the order of delivery. Ids count up from 1, which leaves 0 free as
// the failure result of eventSubscribe.
struct Subscription {
  int32_t id;
  HMODULE module;
  std::string name;
  EventHandler fn;
  void* user;
};

// Guards queue, subs, nextId and dropWarned. It is not held while a handler runs, so a handler can
// emit, subscribe or unsubscribe without a deadlock.
std::mutex eventsMutex;
std::vector<EventRecord> queue;
std::vector<Subscription> subs;
int32_t nextId = 1;
bool dropWarned = false;  // cleared by each dispatch: one line a frame

// Game thread only.
WatchState watch;
// Starts at a value outside 1, 0 and -1, so the first reading is logged even when it is "unknown".
int32_t loggedAutosave = -2;
std::atomic<int32_t (*)()> autosaveSource{nullptr};
std::atomic<int (*)(FlowFacts*)> flowSource{nullptr};

bool removeId(int32_t id) {
  std::lock_guard<std::mutex> lock(eventsMutex);
  for (auto it = subs.begin(); it != subs.end(); ++it)
    if (it->id == id) {
      subs.erase(it);
      return true;
    }
  return false;
}

bool alive(int32_t id) {
  std::lock_guard<std::mutex> lock(eventsMutex);
  for (const Subscription& s : subs)
    if (s.id == id) return true;
  return false;
}

// Carries one call through the void* callbacks. code stays 0 unless the handler faulted. name and
// payload point into the dispatched record, so a handler that wants them later must copy them.
struct Delivery {
  EventHandler fn;
  const char* name;
  const char* payload;
  void* user;
  uint32_t code;
};
void callHandler(void* p) {
  Delivery* d = (Delivery*)p;
  d->fn(d->name, d->payload, d->user);
}
// Runs inside runAs, so the context and the time are put back after a fault.
void deliverGuarded(void* p) {
  Delivery* d = (Delivery*)p;
  d->code = core::callGuarded(callHandler, d);
}

uint64_t* callNative(uint64_t id, const uint64_t* args, int n) {
  nativeInit(id);
  for (int i = 0; i < n; ++i) nativePush64(args[i]);
  return nativeCall();
}

void watchThunk(void*) { watchGame(); }
}  // namespace

bool post(const char* name, const char* json, HMODULE emitter) {
  if (!json) json = "null";
  if (!validName(name) || !validPayload(json)) return false;
  std::lock_guard<std::mutex> lock(eventsMutex);
  // With no subscriber the event counts as accepted but is not stored, so the queue does not grow
  // for nobody.
  if (subs.empty()) return true;
  if (queue.size() >= kMaxQueued) {
    if (!dropWarned) {
      dropWarned = true;
      core::log("events: more than %zu in one frame, \"%s\" and later ones dropped", kMaxQueued, name);
    }
    return false;
  }
  queue.push_back({name, json, emitter});
  return true;
}

// Closes the gaps in place, which keeps the delivery order of the other modules. The test keep !=
// i avoids moving an entry onto itself.
void removeModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(eventsMutex);
  size_t keep = 0;
  for (size_t i = 0; i < subs.size(); ++i)
    if (subs[i].module != module) {
      if (keep != i) subs[keep] = std::move(subs[i]);
      ++keep;
    }
  subs.resize(keep);
}

// Reads the facts through natives, lets observe compare them with the last record, and posts the
// results without an emitter, so that no subscriber is skipped. With no ped it returns early and
// leaves the record as it was.
void watchGame() {
  constexpr uint64_t kIsPedDeadOrDying = 0x7736AFC7CCE82124ull;
  constexpr uint64_t kGetVehiclePedIsUsing = 0xE5D157829F6B52FEull;
  constexpr uint64_t kGetPlayerWantedLevel = 0xF6740262543ACD06ull;
  Facts f{};
  const uint64_t* r = callNative(natives::kPlayerPedId, nullptr, 0);
  f.ped[0] = r[0];
  f.ped[1] = r[1];
  if (f.ped[0] == 0 && f.ped[1] == 0) return;
  const uint64_t pedDead[3] = {f.ped[0], f.ped[1], 1};
  f.dead = (uint32_t)callNative(kIsPedDeadOrDying, pedDead, 3)[0] != 0;
  const uint64_t pedUsing[3] = {f.ped[0], f.ped[1], 0};
  r = callNative(kGetVehiclePedIsUsing, pedUsing, 3);
  f.inVehicle = r[0] != 0 || r[1] != 0;
  f.wanted = (int32_t)(uint32_t)callNative(kGetPlayerWantedLevel, f.ped, 2)[0];

  int32_t (*autosave)() = autosaveSource.load();
  f.save = autosave ? autosave() : -1;
  if (f.save != loggedAutosave) {
    core::log("events: the autosave job's state %d -> %d", (int)loggedAutosave, (int)f.save);
    loggedAutosave = f.save;
  }

  // Between polls the last known mission state is repeated, so observe sees no change. The flow
  // source is asked at most every 500 ms, and an answer given while the flow is not running or its
  // controller is busy is ignored.
  f.mission = watch.mission;
  const uint64_t now = GetTickCount64();
  if (gameStoryKnown() && now - watch.lastPoll >= 500) {
    watch.lastPoll = now;
    FlowFacts flow{};
    int (*source)(FlowFacts*) = flowSource.load();
    if (source && source(&flow) && flow.isRunning && !flow.controllerBusy) f.mission = flow.runnerTicking ? 0 : 1;
  }

  std::vector<Posted> out;
  observe(watch, f, out);
  for (const Posted& p : out) post(p.name, p.payload.c_str(), nullptr);
}

void dispatch(bool watchOn) {
  std::vector<Subscription> snapshot;
  {
    std::lock_guard<std::mutex> lock(eventsMutex);
    // Handlers run from this copy, so one that subscribes does not disturb the loop; its new
    // subscription starts with the next dispatch.
    snapshot = subs;
  }
  if (snapshot.empty()) {
    // Forgetting the record means that a later first subscriber gets no events for changes that
    // happened while nobody listened.
    resetWatch(watch);
    std::lock_guard<std::mutex> lock(eventsMutex);
    queue.clear();
    return;
  }
  // Runs before the queue is taken, so the watcher's events go out in this same frame.
  if (watchOn) plugins::runAs(nullptr, watchThunk, nullptr);
  std::vector<EventRecord> taken;
  {
    std::lock_guard<std::mutex> lock(eventsMutex);
    // What handlers emit from here on lands in the emptied queue and waits for the next dispatch.
    // Two plugins that answer each other's events thus cannot keep one frame going for ever.
    taken.swap(queue);
    dropWarned = false;
  }
  for (const EventRecord& ev : taken) {
    for (const Subscription& s : snapshot) {
      if (!(s.name == "*" || s.name == ev.name)) continue;
      if (ev.emitter && s.module == ev.emitter) continue;
      // Asked again before each call, because an earlier handler in this loop may have
      // unsubscribed this one or had its plugin switched off.
      if (!alive(s.id)) continue;
      Delivery d{s.fn, ev.name.c_str(), ev.payload.c_str(), s.user, 0};
      plugins::runAs(s.module, deliverGuarded, &d);
      if (!d.code) continue;
      core::log("event handler %p of module %p faulted on \"%s\": unsubscribed", (void*)s.fn, (void*)s.module,
                ev.name.c_str());
      // The handler goes at its first fault, while its plugin keeps running until fault has
      // counted three.
      removeId(s.id);
      plugins::fault(s.module, "an event handler");
    }
  }
}

void setAutosaveSource(int32_t (*fn)()) { autosaveSource = fn; }
void setFlowStateSource(int (*fn)(FlowFacts*)) { flowSource = fn; }

size_t subscriptionCount() {
  std::lock_guard<std::mutex> lock(eventsMutex);
  return subs.size();
}
size_t queuedCount() {
  std::lock_guard<std::mutex> lock(eventsMutex);
  return queue.size();
}
}  // namespace events

TORVALEN_API int eventEmit(const char* name, const char* json) {
  if (!name) return 0;
  // Copies one byte past each limit, so that a longer text is still refused.
  std::string n, p;
  if (!plugmem::text(name, n, events::kMaxName + 1) || (json && !plugmem::text(json, p, events::kMaxPayload + 1))) {
    std::string().swap(n);
    plugmem::raise();
  }
  if (!json) p = "null";
  return events::post(n.c_str(), p.c_str(), nullptr) ? 1 : 0;
}

TORVALEN_API int eventSubscribe(HMODULE module, const char* name, EventHandler fn, void* user) {
  if (!fn || !name) return 0;
  const std::string n = plugmem::textIn(name, events::kMaxName + 1);
  if (!events::validSubscription(n.c_str())) return 0;
  std::lock_guard<std::mutex> lock(events::eventsMutex);
  if (events::subs.size() >= events::kMaxSubscriptions) return 0;
  const int32_t id = events::nextId++;
  // The id is taken only after the limit check, under the same lock, so two threads that subscribe
  // at once get different ids.
  events::subs.push_back({id, module, n, fn, user});
  return id;
}

// Gives 0 for an id that is unknown or already removed, so a second call does no harm.
TORVALEN_API int eventUnsubscribe(int id) { return events::removeId(id) ? 1 : 0; }
