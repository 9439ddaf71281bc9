// The Ejector Seat: out of the vehicle and straight up, a safe landing, and
// the vehicle left behind blowing up.
#include <algorithm>

#include "core/engine.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kNoCollision = 0x7DDC3C721FC840F9ull;     // SET_ENTITY_NO_COLLISION_ENTITY
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;  // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kExplodeVehicle = 0x13A896288A231261ull;  // EXPLODE_VEHICLE

void collide(const Entity& ped, const Entity& vehicle, bool on) {
  game::invokeNative(kNoCollision, ped, vehicle, !on);
  game::invokeNative(kNoCollision, vehicle, ped, !on);
}
}  // namespace

void eject() {
  const Entity vehicle = game::playerVehicle();
  if (!game::entityExists(vehicle)) {
    util::notify("Get in a vehicle first");
    return;
  }
  const double now = frameNow();
  const Entity ped = game::playerPed();
  // Read before the tasks are cleared, so the ped is put back at the place it had in the seat
  // before it is sent upwards.
  const Vector3 at = game::entityCoords(ped);
  collide(ped, vehicle, false);
  engine::clearTasks(ped, true);
  game::invokeNative(kCoordsNoOffset, ped, at, false, false, false, -1.0f);
  setVelocity(ped, game::makeVector3(0, 0, 0.4f * ejector.speed));
  ejector.from = vehicle;
  ejector.launchTime = now;
  // With god mode on the ped is already protected, and landing stays unset so that this toy does
  // not end a protection it did not start.
  if (ejector.safeLanding && !godMode()) {
    setInvincible(ped, true);
    ejector.landing = true;
    ejector.landingStart = now;
  }
  if (ejector.blowUp) {
    ejector.toBlow = vehicle;
    ejector.blowAt = now + 0.4;
  }
}

void endEject() {
  // The tick lets them collide a second after the launch; Turn Everything
  // Off, Unload and a reload's chain do it at once.
  if (ejector.launchTime >= 0 && game::entityExists(ejector.from)) collide(game::playerPed(), ejector.from, true);
  ejector.launchTime = -1;
  ejector.from = {};
}

void tickEject(double now) {
  const Entity ped = game::playerPed();
  if (ejector.launchTime >= 0) {
    const double elapsed = now - ejector.launchTime;
    // The upward speed is set again on each tick for the first 0.4 s. It grows from 40 % to full
    // within 0.1 s: at 0.05 s the share is 0.4 + 0.3 = 0.7, and from 0.1 s on it is held at 1.
    if (elapsed <= 0.4) {
      const float share = std::min(0.4f + 0.6f * float(elapsed) / 0.1f, 1.0f);
      setVelocity(ped, game::makeVector3(0, 0, share * ejector.speed));
    }
    if (elapsed > 1) {
      if (game::entityExists(ejector.from)) collide(ped, ejector.from, true);
      ejector.launchTime = -1;
    }
  }
  // Zero means no explosion is due. The time is cleared before the call, so one launch gives one
  // explosion, and a vehicle that has vanished meanwhile is skipped.
  if (ejector.blowAt > 0 && now >= ejector.blowAt) {
    ejector.blowAt = 0;
    if (game::entityExists(ejector.toBlow)) game::invokeNative(kExplodeVehicle, ejector.toBlow, true, false, Entity{});
    ejector.toBlow = {};
  }
  if (ejector.landing && now - ejector.landingStart > 1) {
    // The first second is skipped because the ped may not count as airborne yet. After that the
    // protection lasts until touchdown, or 20 s at most if the game keeps reporting a fall.
    if (engine::isInAir(ped) && now - ejector.landingStart <= 20) return;
    ejector.landing = false;
    if (!godMode()) setInvincible(ped, false);
  }
}

}  // namespace sandbox
