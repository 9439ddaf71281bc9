// Addon events: one queue the menu posts into, handed to the subscribed
// addons once a frame by the frame step.
#include <cstring>

#include "addons/host.h"
#include "core/process.h"
#include "ui/nav.h"
#include "ui/overlaywindow.h"

namespace addons {

namespace {
// Filled by postEvent and emptied as a whole by deliverEvents, so an event waits here until the
// next delivery.
std::deque<QueuedEvent> g_queue;
// The states last seen by postInterfaceEvents, which posts only when one differs.
bool g_wasOpen = false, g_wasClean = false;

// Lets postEvent drop events nobody active listens to, so they take no room; an addon subscribing
// later does not hear them.
bool anySubscriber(int type) {
  for (const auto& a : records()) {
    if (a->state != kActive) continue;
    for (const Subscription& s : a->subscriptions)
      if (s.type == type) return true;
  }
  return false;
}

// Copied bytewise because a payload buffer has no alignment promise for wider types.
void putU32(uint8_t* at, uint32_t v) { memcpy(at, &v, 4); }
void putU64(uint8_t* at, uint64_t v) { memcpy(at, &v, 8); }
}  // namespace

std::deque<QueuedEvent>& eventQueue() { return g_queue; }

void postEvent(int type, const void* payload, size_t size) {
  // A full queue refuses the newest event and keeps the older ones.
  if (!anySubscriber(type) || (int)g_queue.size() >= options().maxEvents) return;
  QueuedEvent e;
  e.type = type;
  // The time is that of posting, not of delivery, and the payload is copied since callers pass
  // stack buffers.
  e.time = now();
  if (payload && size) e.payload.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + size);
  g_queue.push_back(std::move(e));
}

void postEntitySpawned(int kind, uint64_t model, const game::Entity& entity) {
  // Zeroed because bytes 4 to 7, between the kind and the model at offset 8, are never written and
  // would otherwise carry stack contents.
  uint8_t p[32] = {};
  putU32(p, (uint32_t)kind);
  putU64(p + 8, model);
  putU64(p + 16, entity.a);
  putU64(p + 24, entity.b);
  postEvent(kEntitySpawned, p, sizeof p);
}

void postModelChanged(uint64_t oldKey, uint64_t newKey) {
  uint8_t p[16];
  putU64(p, oldKey);
  putU64(p + 8, newKey);
  postEvent(kModelChanged, p, sizeof p);
}

void postTeleported(const game::Vector3& where, bool inWater) {
  uint8_t p[16];
  memcpy(p, &where.x, 4);
  memcpy(p + 4, &where.y, 4);
  memcpy(p + 8, &where.z, 4);
  putU32(p + 12, inWater ? 1 : 0);
  postEvent(kTeleported, p, sizeof p);
}

void postBareEvent(int type) {
  if (type == kEffectsOff || type == kDataReloaded) postEvent(type, nullptr, 0);
}

// Compares once per call, so a menu opened and closed again between two calls posts nothing.
void postInterfaceEvents() {
  const bool open = ui::isOpen();
  if (open != g_wasOpen) {
    g_wasOpen = open;
    postEvent(open ? kMenuOpened : kMenuClosed, nullptr, 0);
  }
  if (app::cleanRecording != g_wasClean) {
    g_wasClean = app::cleanRecording;
    const uint32_t on = g_wasClean ? 1 : 0;
    postEvent(kCleanRecording, &on, 4);
  }
}

void deliverEvents() {
  if (g_queue.empty()) return;
  std::deque<QueuedEvent> taken;
  // Handlers may cause new events; these land in the emptied queue and wait for the next delivery,
  // so the loop cannot feed itself or have its deque changed underneath.
  taken.swap(g_queue);
  const std::vector<Addon*> list = knownList();
  for (const QueuedEvent& e : taken) {
    AddonEvent ev{};
    ev.size = sizeof ev;
    ev.type = (uint32_t)e.type;
    ev.time = e.time;
    // Points into the taken event, so the data is gone after this delivery and a handler has to
    // copy what it keeps.
    ev.data = e.payload.empty() ? nullptr : e.payload.data();
    ev.data_size = e.payload.size();
    for (Addon* a : list) {
      if (a->state != kActive || a == e.source) continue;
      // A copy, since a handler may subscribe or unsubscribe and so reallocate or shift the
      // vector. A subscription added meanwhile first hears the next event.
      const std::vector<Subscription> subs = a->subscriptions;
      for (const Subscription& s : subs) {
        // Asked again before each call because the previous handler may have unregistered the
        // addon or faulted.
        if (a->state != kActive) break;
        if (s.type != e.type) continue;
        LumicadeEventFn fn = s.handler;
        void* user = s.user;
        const AddonEvent* p = &ev;
        callAddon(*a, "event", [fn, user, p] { fn(user, p); });
      }
    }
  }
}

int subscribeEvent(void* ctx, uint32_t type, LumicadeEventFn fn, void* user) {
  Addon* a = caller(ctx);
  // 0 stands for failure here, so the counter is raised before use and ids start at 1. Erasing
  // does not lower it, so a record's ids are not reused.
  if (!a || !fn || type < 1 || type > 8) return 0;
  if ((int)a->subscriptions.size() >= options().maxSubscriptions) {
    limitReached(*a, "event subscriptions");
    return 0;
  }
  a->subscriptions.push_back({++a->subscriptionCounter, (int)type, fn, user});
  return a->subscriptionCounter;
}

int unsubscribeEvent(void* ctx, int id) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  for (auto it = a->subscriptions.begin(); it != a->subscriptions.end(); ++it)
    if (it->id == id) {
      a->subscriptions.erase(it);
      return kOk;
    }
  return kUnknownHandle;
}

uint32_t getUiState(void* ctx) {
  if (!caller(ctx)) return 0;
  // Bits add up: menu open during clean recording gives 3. A refused caller gets 0, the same as
  // nothing active.
  return (ui::isOpen() ? 1u : 0u) | (app::cleanRecording ? 2u : 0u) | (ui::overlayCaptureState() == 1 ? 4u : 0u);
}

void resetEvents() {
  g_queue.clear();
  // If the menu is open at this point, the next postInterfaceEvents sees a change and posts
  // kMenuOpened again.
  g_wasOpen = g_wasClean = false;
}

}  // namespace addons
