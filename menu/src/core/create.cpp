/*
 * Makes peds, vehicles and objects through one shared path and keeps a bounded list of the
 * results. That path asks vspawn first and turns to the hook's spawn if vspawn fails without
 * having given up. A non-zero entity from either is made visible and listed, and vehicles and peds
 * can also be announced to the listeners. The list and the counter that mutes ped announcements
 * are plain globals with no lock, so calls must not overlap between threads.
 */
#include "core/create.h"

#include <algorithm>
#include <string>

#include "core/hookapi.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/vspawn.h"
#include "core/world.h"

namespace game {

namespace {
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull;
// From 256 entries on, each add first drops entities that no longer exist. If 512 are still left,
// the new one goes unlisted.
constexpr size_t kPruneAt = 256, kMost = 512;
std::vector<Entity> made;
// A count rather than a flag, so that nested scopes don't end each other's silence.
int unannounced = 0;

enum Kind { kPed, kVehicle, kObject };
const char* kindName(Kind k) { return k == kPed ? "ped" : k == kVehicle ? "vehicle" : "object"; }
const char* exportName(Kind k) { return k == kPed ? "spawnPed" : k == kVehicle ? "spawnVehicle" : "spawnObject"; }

bool create(Kind kind, uint64_t model, const Vector3& p, float heading, Entity* out) {
  // From the hook's create to the list: what it makes may show meanwhile.
  struct InFlight {
    // Set right after beginOwnCreate(), so the destructor ends just what was begun. It runs on
    // return, after the entity has been listed and announced.
    bool on = false;
    ~InFlight() {
      if (on) vspawn::endOwnCreate();
    }
  } inFlight;
  std::string error;
  bool ok = kind == kPed       ? vspawn::createPed(model, p, heading, out, &error)
            : kind == kVehicle ? vspawn::createVehicle(model, p, heading, out, &error)
                               : vspawn::createObject(model, p, out, &error);
  if (!ok) {
    // Leaves before the fallback, so the same thing isn't requested a second time.
    if (vspawn::gaveUp()) {
      util::log("create %s 0x%016llX: %s; not asked for again", kindName(kind), (unsigned long long)model,
                error.c_str());
      return false;
    }
    util::log("create %s 0x%016llX: %s; trying Torvalen's %s", kindName(kind), (unsigned long long)model,
              error.c_str(), exportName(kind));
    const float position[4] = {p.x, p.y, p.z, p.w};
    uint64_t words[2] = {0, 0};
    vspawn::beginOwnCreate();
    inFlight.on = true;
    ok = kind == kPed       ? hookapi::spawnPed(model, position, heading, words)
         : kind == kVehicle ? hookapi::spawnVehicle(model, position, heading, words)
                            : hookapi::spawnObject(model, position, words);
    *out = {words[0], words[1]};
    // The hook may report success and still hand back a zero entity; that counts as a failure too.
    if (!ok || out->zero()) return false;
  }
  if (!out->zero()) {
    invokeNative(kSetVisible, *out, true);
    noteMenuSpawned(*out);
    // The first argument is 1 for a vehicle and 0 for a ped. The mute count affects peds alone,
    // and objects are not announced.
    if (kind == kVehicle)
      listeners().entitySpawned.tell(1, model, *out);
    else if (kind == kPed && unannounced == 0)
      listeners().entitySpawned.tell(0, model, *out);
  }
  return true;
}
}  // namespace

bool createPed(uint64_t model, const Vector3& position, float heading, Entity* out) {
  return create(kPed, model, position, heading, out);
}

bool createPedUnannounced(uint64_t model, const Vector3& position, float heading, Entity* out) {
  struct Raise {
    Raise() { ++unannounced; }
    ~Raise() { --unannounced; }
  } raise;
  return createPed(model, position, heading, out);
}

bool createVehicle(uint64_t model, const Vector3& position, float heading, Entity* out) {
  return create(kVehicle, model, position, heading, out);
}

bool createObject(uint64_t model, const Vector3& position, Entity* out) {
  // The heading is a filler: create() passes none on for objects.
  return create(kObject, model, position, 0.0f, out);
}

bool isMenuSpawned(const Entity& e) { return std::find(made.begin(), made.end(), e) != made.end(); }

const std::vector<Entity>& menuSpawned() { return made; }

void noteMenuSpawned(const Entity& e) {
  if (made.size() >= kPruneAt)
    made.erase(std::remove_if(made.begin(), made.end(), [](const Entity& m) { return !entityExists(m); }), made.end());
  if (made.size() < kMost) made.push_back(e);
}

void clearMenuSpawned() { made.clear(); }

}  // namespace game
