// Pin records of the tasks that scripts wait for. The game rewrites a pinned
// record at each collection, so the records live here, not on a script's
// stack (which goes when its script is stopped), and each is unpinned on
// every way out: done, its script stopped, or, after a timed-out wait, once
// its task has ended after all (what a create made then is deleted: no one
// has its handle).
#include <windows.h>

#include <deque>

#include "engine.h"
#include "spawn.h"

namespace spawn {
namespace {
struct Held {
  PinRecord record;     // where the game's pin function writes
  void* fiber;          // the waiting script; null once the wait gave up
  bool used;
  const char* name;     // the export's, for the log
  uint64_t removeWith;  // a create's: deletes what lands after the give-up
};
std::deque<Held> held;  // game thread only; never shrinks, so records stay put
size_t abandoned = 0;

Held* heldOf(PinRecord* pin) { return (Held*)(void*)pin; }

void unpin(Held& h) {
  callEngine(kUnpin, (uint64_t)(uintptr_t)&h.record, 0);
  if (!h.fiber) --abandoned;
  h = Held{};
}
}  // namespace

PinRecord* holdPin(uint64_t task, const char* name, uint64_t removeWith) {
  Held* h = nullptr;
  for (Held& e : held)
    if (!e.used) {
      h = &e;
      break;
    }
  if (!h) h = &held.emplace_back();
  *h = Held{{}, GetCurrentFiber(), true, name, removeWith};
  const uint32_t code = callEngine(kPin, (uint64_t)(uintptr_t)&h->record, task);
  if (h->record.handle == 0) {
    *h = Held{};
    return nullptr;
  }
  if (code) {  // pinned, then faulted: let it go once the task is done
    abandonPin(&h->record);
    return nullptr;
  }
  return &h->record;
}

void releasePin(PinRecord* pin) { unpin(*heldOf(pin)); }

void abandonPin(PinRecord* pin) {
  Held* h = heldOf(pin);
  if (!h->fiber) return;
  h->fiber = nullptr;
  ++abandoned;
}

void releaseScriptPins(void* fiber) {
  if (!fiber) return;
  for (Held& h : held)
    if (h.used && h.fiber == fiber) unpin(h);
}

void tickPins() {
  if (!abandoned) return;
  uint8_t copy[64];
  for (Held& h : held)
    if (h.used && !h.fiber && taskDone(h.record, copy)) {
      const Held given = h;
      unpin(h);
      if (given.removeWith) removeLate(given.name, given.removeWith, copy);
    }
}

size_t heldPins() {
  size_t n = 0;
  for (const Held& h : held) n += h.used;
  return n;
}
}  // namespace spawn
