// Tracker removal: the watch list and its per-frame checks.
#include "vehicles/trackers.h"

#include <algorithm>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "vehicles/presets.h"
#include "vehicles/trackertables.h"
#include "vehicles/vmods.h"

namespace trackers {
namespace {
constexpr uint64_t kRemovePart = 0xBAF45734DD937C4Eull;

// Read in watchVehicle() when a vehicle is offered. tick() doesn't look at it, so vehicles already
// on the list are still worked through after it is switched off.
bool g_option = true;
std::vector<Watch> g_list;

bool knownItem(uint32_t item) { return std::find(std::begin(kItems), std::end(kItems), item) != std::end(kItems); }

// The table must be in ascending order: binary_search can miss a hash that is out of place, and a
// missed preset counts as not listed.
bool inSorted(const uint32_t* table, size_t n, uint32_t hash) { return std::binary_search(table, table + n, hash); }
bool isTrackerFree(uint32_t preset) {
  size_t n = 0;
  const uint32_t* t = trackerFreePresets(&n);
  return inSorted(t, n, preset);
}

void removePart(const game::Entity& v, uint32_t item) {
  game::begin(kRemovePart);
  game::pushAll(v, item);
  game::call();
}

// The end of a check that can't confirm the tracker is off (the caller drops the entry).
void unconfirmedEnd(size_t i) {
  const Watch& e = g_list[i];
  logEntry(e, e.presetTries > 0 ? "on a tracker-free preset (the slot can't be read to confirm)"
                                : "remove call made (the slot can't be read to confirm)");
  if (e.manual) util::notifyResult("Remove Tracker done on %s (this game build can't confirm it)", e.name.c_str());
}

// One check of entry i; false when the entry was dropped.
bool check(size_t i, double now) {
  // Phase 0 is a first look, phase 1 waits for the result of a remove call, and phase 2 has seen
  // the tracker off and looks again in case it returns. Each path that keeps the entry sets
  // nextTime, which paces the checks.
  Watch& e = g_list[i];
  const SlotRead r = readSlot(e.vehicle);
  if (r.scanned) e.foundByScan = true;
  bool known = r.known;
  // The item scan can find a tracker but not prove there is none. Once a scan has found one on
  // this vehicle, a later scan without a hit counts as "off", though not in phase 0, where nothing
  // has been removed yet.
  if (!r.known && e.foundByScan) known = e.phase != 0;
  const uint32_t tracker = r.item;
  if (e.phase == 1) {
    if (known && !tracker) {
      if (e.manual && !e.announced) {
        if (e.presetTries > 0)
          util::notify("Tracker removed from %s (now on a tracker-free preset)", e.name.c_str());
        else
          util::notify("Tracker removed from %s", e.name.c_str());
      }
      e.announced = true;
      util::log("trackers: %s: tracker off%s", e.name.c_str(), e.presetTries > 0 ? " (tracker-free preset)" : "");
      // offChecks starts at 1 because this check is the first sighting. The next look comes after
      // 1.5 s and the last 3.5 s later, which makes the 5 s named in the closing log line.
      e.phase = 2;
      e.offChecks = 1;
      e.nextTime = now + 1.5;
      return true;
    }
    // No preset swap from here on: either the caller wants the preset kept, or the one swap
    // allowed per entry has been tried. What is left is repeating the remove call, up to three in
    // all on a straight run, since phase 0 already made the first.
    if (e.keepPreset || e.presetTries > 0) {
      if (!tracker) {
        unconfirmedEnd(i);
        return false;
      }
      if (e.tries < 3) {
        sendRemove(e.vehicle, tracker);
        ++e.tries;
        e.nextTime = now + 0.5;
        return true;
      }
      const bool known5 = knownItem(tracker);
      logEntry(e, util::format("tracker 0x%08X stays on after %d tries%s", tracker, e.tries,
                               known5 ? "" : " (not a known tracker item: the slot reader may be off)")
                      .c_str());
      // An item outside kItems may be a misread, so without a manual request it ends in the log
      // and the player gets no notice.
      if (known5 || e.manual) util::notify("Couldn't remove the tracker from %s (the game refused)", e.name.c_str());
      return false;
    }
    // Nothing readable and no tracker preset in the kit: a swap would change the vehicle's look
    // with no sign that it helps.
    if (!tracker && !kitHasTrackerPreset(e.vehicle)) {
      unconfirmedEnd(i);
      return false;
    }
    const uint32_t preset = pickTrackerFreePreset(e.vehicle, seedOf(e.vehicle));
    // Counted even if no preset can be put on, so the next check takes the branch above and the
    // swap isn't tried again.
    ++e.presetTries;
    if (preset && presets::applyPlain(e.vehicle, preset)) {
      util::log("trackers: %s: %s, tracker-free preset 0x%08X put on", e.name.c_str(),
                tracker ? "the remove call left it on" : "the slot can't be read here", preset);
      // The item is 0 because the new preset has made the earlier reading stale; the known items
      // and the slot are still cleared.
      sendRemove(e.vehicle, 0);
      e.nextTime = now + 0.25;
    } else {
      util::log("trackers: %s: every preset of %s has a tracker; only the remove call is left", e.name.c_str(),
                modelName(e.vehicle).c_str());
      e.nextTime = now;
    }
    return true;
  }
  if (known && !tracker) {
    if (e.phase == 0 && e.manual && !e.announced) {
      util::notify("%s has no tracker", e.name.c_str());
      e.announced = true;
    }
    // Reached on the third "off" sighting. For a vehicle that never had a tracker these fall at 0,
    // 1.5 and 5 s, which also catches one the game fits shortly after the spawn.
    if (e.offChecks >= 2) {
      logEntry(e, e.tries > 0 ? "tracker off, still off 5 s later" : "no tracker");
      return false;
    }
    e.nextTime = now + (e.offChecks == 0 ? 1.5 : 3.5);
    ++e.offChecks;
    e.phase = 2;
    return true;
  }
  // Spares an automatic entry pointless remove calls. A manual one goes on, because the player
  // asked for the removal.
  if (!known && e.phase == 0 && !e.manual && !kitHasTrackerPreset(e.vehicle)) {
    logEntry(e, "no preset of its kit has a tracker");
    return false;
  }
  // tries isn't reset when the tracker goes off, so a tracker that keeps coming back uses up the
  // same count and the entry ends instead of looping.
  if (e.tries >= 4) {
    logEntry(e, util::format("the game keeps putting tracker 0x%08X back", tracker).c_str());
    return false;
  }
  if (tracker)
    util::log("trackers: %s: tracker 0x%08X fitted%s", e.name.c_str(), tracker, e.phase == 2 ? " again" : "");
  sendRemove(e.vehicle, tracker);
  e.phase = 1;
  ++e.tries;
  e.nextTime = now + 0.25;
  return true;
}
}  // namespace

bool& noTrackers() { return g_option; }
const std::vector<Watch>& watched() { return g_list; }

// A vehicle has at most one entry: watching it again drops the old one, with its phase and counts,
// and starts over. A manual request works with No Trackers off and is checked on the next tick,
// while an automatic one waits 0.1 s.
void watchVehicle(const game::Entity& vehicle, bool keepPreset, const std::string& name, bool manual) {
  if (!game::entityExists(vehicle) || (!g_option && !manual)) return;
  g_list.erase(std::remove_if(g_list.begin(), g_list.end(), [&](const Watch& w) { return w.vehicle == vehicle; }),
               g_list.end());
  Watch w;
  w.vehicle = vehicle;
  w.keepPreset = keepPreset;
  w.manual = manual;
  w.name = name;
  if (w.name.empty())
    if (const models::Model* m = models::find(models::kVehicles, game::entityModel(vehicle)))
      w.name = models::vehicleTitle(*m);
  if (w.name.empty()) w.name = i18n::tr("this vehicle");
  w.nextTime = util::now() + (manual ? 0.0 : 0.1);
  g_list.push_back(w);
}

void tick(double now) {
  // The index moves on only past entries that stay; after an erase the next entry has slid into
  // place i.
  for (size_t i = 0; i < g_list.size();) {
    if (!game::entityExists(g_list[i].vehicle)) {
      g_list.erase(g_list.begin() + (long)i);
      continue;
    }
    if (now < g_list[i].nextTime) {
      ++i;
      continue;
    }
    if (check(i, now))
      ++i;
    else
      g_list.erase(g_list.begin() + (long)i);
  }
}

SlotRead readSlot(const game::Entity& vehicle) {
  SlotRead r;
  if (!game::entityExists(vehicle)) return r;
  vmods::VehicleMods m;
  uint32_t item = 0;
  // The slot reader is believed when it names something other than the slot's own hash. An empty
  // slot isn't final: the scan below may still find a tracker among the fitted items and overrule
  // it.
  if (vmods::readVehicle(vehicle, m) && vmods::partInSlot(m, kSlot, &item) && item != kSlot) {
    r.known = true;
    r.item = item;
    if (item) return r;
  }
  for (uint32_t fitted : presets::vehicleItems(vehicle))
    if (knownItem(fitted)) {
      r.known = r.scanned = true;
      r.item = fitted;
      return r;
    }
  return r;
}

// Removes an unlisted item by its own hash first, then each known tracker item, and the slot hash
// last. Whether it worked is only seen at a later readSlot().
void sendRemove(const game::Entity& vehicle, uint32_t item) {
  if (!game::entityExists(vehicle) || !game::hasNative(kRemovePart)) return;
  if (item && !knownItem(item) && item != kSlot) removePart(vehicle, item);
  for (uint32_t t : kItems) removePart(vehicle, t);
  removePart(vehicle, kSlot);
}

// Mixes both halves into one number, so the same vehicle gets the same pick from the same
// candidates. Halves 5 and 3 give 6, and with four candidates 6 % 4 = 2 picks the third.
uint32_t seedOf(const game::Entity& vehicle) { return (uint32_t)vehicle.a ^ (uint32_t)(vehicle.a >> 32); }

uint32_t pickTrackerFreePreset(const game::Entity& vehicle, uint32_t seed) {
  std::vector<uint32_t> candidates;
  for (uint32_t p : presets::vehiclePresets(vehicle))
    if (isTrackerFree(p) && !presets::keepsBody(p)) candidates.push_back(p);
  // The by-model table is used only when the vehicle's own presets offer nothing. A model missing
  // from the catalogue is hashed by its "0x..." text from modelName(), so the table can list it
  // too. Returns 0 if this finds nothing either.
  if (candidates.empty()) {
    const uint32_t model = util::joaat(modelName(vehicle).c_str());
    size_t n = 0;
    const ModelPreset* byModel = trackerFreeByModel(&n);
    for (size_t i = 0; i < n; ++i)
      if (byModel[i].model == model && !presets::keepsBody(byModel[i].preset)) candidates.push_back(byModel[i].preset);
  }
  return candidates.empty() ? 0 : candidates[seed % candidates.size()];
}

bool kitHasTrackerPreset(const game::Entity& vehicle) {
  for (uint32_t p : presets::vehiclePresets(vehicle))
    if (isTrackerPreset(p)) return true;
  return false;
}

bool isTrackerPreset(uint32_t preset) {
  size_t n = 0;
  const uint32_t* t = trackerPresets(&n);
  return inSorted(t, n, preset);
}

// The result is also hashed to search the by-model table, so changing the fallback's format would
// break those matches as well as the log text.
std::string modelName(const game::Entity& vehicle) {
  const uint64_t key = game::entityModel(vehicle);
  if (const models::Model* m = models::find(models::kVehicles, key)) return m->name;
  return util::format("0x%016llX", (unsigned long long)key);
}

void logEntry(const Watch& entry, const char* message) {
  util::log("trackers: %s (%s): %s", entry.name.c_str(), modelName(entry.vehicle).c_str(), message);
}

std::string statusText(const game::Entity& vehicle) {
  if (!game::entityExists(vehicle)) return std::string();
  const SlotRead r = readSlot(vehicle);
  if (!r.known) return "?";
  return i18n::tr(r.item ? "Fitted" : "None");
}

void resetForTests() {
  g_list.clear();
  g_option = true;
}

}  // namespace trackers
