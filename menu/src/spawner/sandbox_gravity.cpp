// The toys that take gravity away: the Gravity Inverter, Low-Gravity Cars
// and Telekinesis.
#include <algorithm>
#include <cmath>

#include "core/aim.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kIsAPed = 0xD225B15A307E896Eull;        // IS_ENTITY_A_PED
constexpr uint64_t kIsAVehicle = 0xA03313B33C26950Bull;    // IS_ENTITY_A_VEHICLE
constexpr uint64_t kIsAnObject = 0x5C8A0210F5D85AB9ull;    // IS_ENTITY_AN_OBJECT
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ull;     // IS_PED_RAGDOLL
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;    // SET_PED_CAN_RAGDOLL
constexpr uint64_t kInAnyVehicle = 0xE2DA35F466854298ull;  // IS_PED_IN_ANY_VEHICLE
constexpr uint64_t kVehicleUsing = 0xE5D157829F6B52FEull;  // GET_VEHICLE_PED_IS_USING
constexpr uint64_t kSetDynamic = 0x09931CBB0403BB8Cull;    // SET_ENTITY_DYNAMIC
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
// Upper limit for what the inverter holds at once. A scan stops adding when it is reached; what
// already floats stays.
constexpr size_t kMostLifted = 60;
const char* const kNothingToGrab = "Nothing to grab there: look at a ped, a vehicle or a prop";

bool askBool(uint64_t id, const Entity& e) {
  game::begin(id);
  game::push(e);
  return game::readBool(game::call());
}
Vector3 cameraDirection() {
  game::begin(kGameplayCamRot);
  game::push(int32_t(2));
  return game::directionFromRotation(game::readVector(game::call()));
}
Vector3 up(float z) { return game::makeVector3(0, 0, z); }
}  // namespace

// Gravity comes back for whatever still exists, and the list is emptied, so a second call does
// nothing.
void dropInverted() {
  for (const Lifted& l : inverter.floating)
    if (game::entityExists(l.entity)) setGravity(l.entity, true);
  inverter.floating.clear();
}

// Scans for new targets ten times a second but steers the floating ones on every tick. Something
// once lifted stays in the list after leaving the radius, until it vanishes or the toy is switched
// off.
void tickInverter(double now) {
  if (!inverter.on) {
    if (!inverter.floating.empty()) dropInverted();
    return;
  }
  std::vector<Lifted>& list = inverter.floating;
  if (now >= inverter.nextScan) {
    inverter.nextScan = now + 0.1;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Lifted& l) { return !game::entityExists(l.entity); }),
               list.end());
    for (const Target& t : nearbyTargets(inverter.radius, inverter.affects)) {
      if (list.size() >= kMostLifted) break;
      // Without this test a target would be added again at each scan, with a new base height, and
      // its ceiling would climb with it.
      if (std::any_of(list.begin(), list.end(), [&](const Lifted& l) { return l.entity == t.entity; })) continue;
      const bool ped = askBool(kIsAPed, t.entity);
      setGravity(t.entity, false);
      if (ped) game::invokeNative(kCanRagdoll, t.entity, true);
      push(t.entity, up(inverter.lift));
      list.push_back({t.entity, t.position.z, now, ped});
    }
  }
  const float lift = inverter.lift, ceiling = inverter.ceiling;
  for (Lifted& l : list) {
    if (!game::entityExists(l.entity)) continue;
    const float h = game::entityCoords(l.entity).z;
    // Both limits count from the height at which the target was picked up. With a base of 30 and a
    // ceiling of 10 it rises to 40 and is stopped there.
    const bool low = h < l.base + 0.5f, below = h < l.base + ceiling;
    if (l.isPed) {
      // A ped that is low and not in ragdoll gets a fresh push, at most every 0.6 s. The velocity
      // is left alone on that tick, so it does not replace the push.
      if (low && !askBool(kIsRagdoll, l.entity) && now - l.lastPush > 0.6) {
        push(l.entity, up(lift));
        l.lastPush = now;
        continue;
      }
      setVelocity(l.entity, up(below ? lift : 0));
    } else if (below) {
      // Vehicles and props rise on the push alone and keep their own motion. They are pushed again
      // just when they are still within 0.5 m of where they started.
      if (low && now - l.lastPush > 0.6) {
        push(l.entity, up(lift));
        l.lastPush = now;
      }
    } else {
      setVelocity(l.entity, up(0));
    }
  }
}

void restoreLowGravity() {
  for (const Entity& v : lowgrav.vehicles)
    if (game::entityExists(v)) setGravity(v, true);
  lowgrav.vehicles.clear();
}

void tickLowGravity(double now) {
  // The step is held between 0 and 0.1 s, so a long pause does not turn into one hard shove. prev
  // is kept up to date even with the toy off.
  const double dt = std::clamp(now - lowgrav.prev, 0.0, 0.1);
  lowgrav.prev = now;
  if (!lowgrav.on) {
    if (!lowgrav.vehicles.empty()) restoreLowGravity();
    return;
  }
  if (now >= lowgrav.nextScan) {
    lowgrav.nextScan = now + 0.5;
    std::vector<Entity> wanted;
    const Entity mine = game::playerVehicle();
    // A which of 0 takes the player's vehicle alone, 2 takes the others alone, and any other value
    // takes both.
    if (lowgrav.which != 2 && game::entityExists(mine)) wanted.push_back(mine);
    if (lowgrav.which != 0) {
      const game::Spared spared = game::sparedWith(mine);
      for (const Entity& v : game::nearbyVehicles(lowgrav.radius, 64))
        if (game::entityExists(v) && !game::isSpared(v, spared)) wanted.push_back(v);
    }
    auto has = [](const std::vector<Entity>& list, const Entity& e) {
      return std::find(list.begin(), list.end(), e) != list.end();
    };
    // Old and new lists are compared so that gravity is switched just for vehicles that leave or
    // join. One that drops out of range must get it back here, because after the swap nothing
    // remembers it.
    for (const Entity& v : lowgrav.vehicles)
      if (game::entityExists(v) && !has(wanted, v)) setGravity(v, true);
    for (const Entity& v : wanted)
      if (!has(lowgrav.vehicles, v)) setGravity(v, false);
    lowgrav.vehicles.swap(wanted);
  }
  // Normal gravity is off for these vehicles, so a share of it is added by hand. At 20 % and a
  // 0.02 s step the push is 20 * 9.8 / 100 * 0.02 = 0.039 downwards.
  const float d = float(lowgrav.gravity * 9.8 / 100 * dt);
  if (d > 0)
    for (const Entity& v : lowgrav.vehicles)
      if (game::entityExists(v)) push(v, up(-d));
}

void grab() {
  Entity e;
  // The aim probe is tried first; the game's own free-aim target is the fallback when it finds
  // nothing that exists.
  if (!aimProbe(tk.range, nullptr, &e) || !game::entityExists(e)) e = game::freeAimTarget();
  if (e.zero() || !game::entityExists(e)) {
    util::notify(kNothingToGrab);
    return;
  }
  // A ped sitting in a vehicle is swapped for the vehicle. The swap comes before the spared test
  // and the type test, so both judge what will really be held.
  if (askBool(kIsAPed, e)) {
    game::begin(kInAnyVehicle);
    game::pushAll(e, false, false, false);
    if (game::readBool(game::call())) {
      game::begin(kVehicleUsing);
      game::push(e);
      const Entity v = game::readEntity(game::call());
      if (game::entityExists(v)) e = v;
    }
  }
  if (game::isSpared(e)) {
    util::notify("Can't grab that");
    return;
  }
  const bool ped = askBool(kIsAPed, e);
  if (!ped && !askBool(kIsAVehicle, e) && !askBool(kIsAnObject, e)) {
    util::notify(kNothingToGrab);
    return;
  }
  tk.held = e;
  tk.lastPush = 0;
  tk.isPed = ped;
  if (ped) game::invokeNative(kCanRagdoll, e, true);
  unfreeze(e);
  game::invokeNative(kSetDynamic, e, true);
  setGravity(e, false);
}

void dropHeld() {
  if (!tk.held.zero() && game::entityExists(tk.held)) setGravity(tk.held, true);
  tk.held = {};
}

void grabOrThrow() {
  if (tk.held.zero() || !game::entityExists(tk.held)) {
    tk.held = {};
    grab();
    return;
  }
  // dropHeld clears tk.held, so the entity is copied first. It also restores gravity, which lets
  // the thrown thing fall in an arc.
  const Entity e = tk.held;
  dropHeld();
  if (!game::entityExists(e)) return;
  const Vector3 d = cameraDirection();
  launch(e, game::makeVector3(d.x * tk.throwSpeed, d.y * tk.throwSpeed, d.z * tk.throwSpeed));
}

void tickHeld(double now) {
  if (tk.held.zero()) return;
  const Entity e = tk.held;
  if (!game::entityExists(e)) {
    tk.held = {};
    return;
  }
  if (tk.isPed && !askBool(kIsRagdoll, e) && now - tk.lastPush >= 0.6) {
    push(e, up(5));
    tk.lastPush = now;
  }
  game::begin(kGameplayCamCoord);
  const Vector3 c = game::readVector(game::call());
  const Vector3 d = cameraDirection();
  // The hold distance is meant from the player, so the gap between camera and player is added:
  // holding at 6 m with the camera 4 m behind puts the point 10 m along the view.
  const float reach = tk.hold + game::distance(c, game::entityCoords(game::playerPed()));
  const Vector3 at = game::entityCoords(e);
  // The speed is eight times the remaining distance, so the thing slows down as it arrives. At 2 m
  // off it moves at 16; at 10 m off the 80 is cut to 60 with the direction kept.
  Vector3 v =
      game::makeVector3((c.x + d.x * reach - at.x) * 8, (c.y + d.y * reach - at.y) * 8, (c.z + d.z * reach - at.z) * 8);
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 60) v = game::makeVector3(v.x * 60 / len, v.y * 60 / len, v.z * 60 / len);
  setVelocity(e, v);
}

}  // namespace sandbox
