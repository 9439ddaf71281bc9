// The toys that burn and blow up: the Fire Trail, Ignition Touch and the
// Meteor Shower.
#include <cmath>
#include <cstdlib>

#include "core/engine.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/world.h"
#include "player/player.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kStartScriptFire = 0xFBAFC777947C9E81ull;  // START_SCRIPT_FIRE
constexpr uint64_t kStopFireInRange = 0x42BDE8F724C70DB8ull;  // STOP_FIRE_IN_RANGE
constexpr uint64_t kStartEntityFire = 0x5BB297DD3B238BE7ull;  // START_ENTITY_FIRE
constexpr uint64_t kStopEntityFire = 0x3BF3E1677C6F8AE2ull;   // STOP_ENTITY_FIRE
constexpr uint64_t kIsOnFire = 0x31DA83C1E4283C8Eull;         // IS_ENTITY_ON_FIRE
constexpr uint64_t kTouching = 0xB3C37BDC65DCFB59ull;         // IS_ENTITY_TOUCHING_ENTITY
constexpr uint64_t kVehicleUsing = 0xE5D157829F6B52FEull;     // GET_VEHICLE_PED_IS_USING
constexpr uint64_t kUsePtfx = 0x3DCB22ED5EF24F80ull;          // USE_PARTICLE_FX_ASSET
constexpr uint64_t kLoopedOnEntity = 0x5841BD5608DDAE5Full;   // looped effect on an entity
constexpr uint32_t kEffectAsset = 0xC27BFEA1u;
constexpr float kTwoPi = 6.2831853f;

// Height is left out, so slopes and jumps don't count towards the spacing of the trail.
float horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
uint32_t bonfire() {
  static const uint32_t h = util::joaat("ent_amb_fire_bonfire");
  return h;
}
uint32_t torch() {
  static const uint32_t h = util::joaat("ent_amb_fire_torch");
  return h;
}
// Keeps a ped that is already alight from being lit again, which would stack a second flame effect
// on it.
bool burning(const Entity& ped) {
  for (const Burning& b : ignite.burning)
    if (b.ped == ped) return true;
  return false;
}
// The fire and the visible flame are separate. Without the effect asset the ped still burns, and
// the handle stays 0 for no effect. A real handle goes into the shared effects list as well as
// into the ped's entry.
void ignitePed(const Entity& ped, float o, bool inVehicle, double now) {
  game::invokeNative(kStartEntityFire, ped, 0.0f, int32_t(0), int32_t(0));
  int handle = 0;
  if (effectAssetReady()) {
    game::invokeNative(kUsePtfx, kEffectAsset);
    game::begin(kLoopedOnEntity);
    game::pushAll(torch(), ped, game::makeVector3(0, 0, 0.2f), game::makeVector3(0, 0, 0), 2.0f, false, false, false,
                  false, int32_t(0));
    handle = game::readInt(game::call());
    if (handle > 0)
      effects.push_back(handle);
    else
      handle = 0;
  }
  ignite.burning.push_back({ped, now, handle});
  util::log("sandbox: ignition touch: a ped at %.1f m%s", o, inVehicle ? " (your vehicle)" : "");
}
}  // namespace

// Works through marks of where the player has been during the last second and lights the ground
// there, so the fire starts behind the player and not underneath.
void tickFireTrail(double now) {
  // Fires are stored oldest first, so looking at the front is enough. This comes before the test
  // of the switch, so that fires already lit still go out on time after the trail is turned off.
  while (!trail.fires.empty() &&
         (now - trail.fires.front().started > trail.burnTime || (int)trail.fires.size() > trail.most)) {
    Fire& f = trail.fires.front();
    game::invokeNative(kStopFireInRange, f.position, 1.2f);
    stopEffect(f.effect);
    trail.fires.pop_front();
  }
  if (!trail.on) {
    trail.marks.clear();
    return;
  }
  const Entity vehicle = game::playerVehicle();
  const Vector3 here = game::entityCoords(game::playerVehicleOrPed());
  if (now >= trail.nextSample) {
    trail.nextSample = now + 0.05;
    trail.marks.push_back({here, now});
    while (!trail.marks.empty() && now - trail.marks.front().time > 1) trail.marks.pop_front();
  }
  // A mark must lie this far back to be used. Marks live for a second, so a car slower than about
  // 5 m/s leaves no fire; at 20 m/s the marks are about 1 m apart and one some 5 m behind is
  // taken.
  const float gap = game::entityExists(vehicle) ? 5.0f : 2.5f;
  const Mark* candidate = nullptr;
  // Searched from the newest mark back, which gives the nearest point of the path that is far
  // enough away.
  for (auto it = trail.marks.rbegin(); it != trail.marks.rend(); ++it)
    if (horizontal(it->position, here) >= gap) {
      candidate = &*it;
      break;
    }
  if (!candidate) return;
  if (!trail.fires.empty() && horizontal(candidate->position, trail.fires.back().position) < trail.spacing) return;
  Vector3 at = candidate->position;
  at.z -= 1;
  // The first ground under the trail: in a tunnel the road, not the one above.
  float ground = 0;
  // Ground more than 60 m below is ignored; the fire then stays one metre under the marked
  // position.
  if (game::surfaceBelow(candidate->position, &ground, nullptr) && at.z - ground <= 60) at.z = ground;
  game::invokeNative(kStartScriptFire, at, 25.0f, false, 1.0f, int32_t(0));
  const int flame = effectAssetReady() ? startEffectAt(bonfire(), at, trail.flameSize) : 0;
  trail.fires.push_back({at, now, flame});
}

void tickIgnition(double now) {
  for (size_t i = 0; i < ignite.burning.size();) {
    Burning& b = ignite.burning[i];
    if (game::entityExists(b.ped) && now - b.caught <= ignite.flameTime) {
      ++i;
      continue;
    }
    // The effect is stopped before the erase, because afterwards b would refer to the next entry.
    // The index is not advanced for the same reason.
    stopEffect(b.effect);
    ignite.burning.erase(ignite.burning.begin() + (long)i);
  }
  // Flames are timed out on every tick, even with the toy off; looking for new peds happens ten
  // times a second.
  if (!ignite.on || now < ignite.nextCheck) return;
  ignite.nextCheck = now + 0.1;
  const Entity me = game::playerPed();
  if (ignite.fireproof) {
    game::begin(kIsOnFire);
    game::push(me);
    if (game::readBool(game::call())) game::invokeNative(kStopEntityFire, me, true, true);
  }
  const Entity vehicle = game::playerVehicle();
  const bool inVehicle = game::entityExists(vehicle);
  const Vector3 touch = game::entityCoords(inVehicle ? vehicle : me);
  // On foot the search reaches 2 m past the touch distance, and the exact test follows below. In a
  // vehicle it is a fixed 8 m around the vehicle's centre.
  const float radius = inVehicle ? 8 : ignite.touch + 2;
  const bool fast = inVehicle && engine::entitySpeed(vehicle) > 3;
  const game::Spared spared = game::sparedWith(vehicle);
  for (const Entity& ped : game::nearbyPeds(radius, 24)) {
    if (!game::entityExists(ped) || game::isSpared(ped, spared) || burning(ped)) continue;
    const float o = game::distance(game::entityCoords(ped), touch);
    bool catches = o <= ignite.touch;
    if (inVehicle) {
      // Those getting into the player's car are not touched by it.
      game::begin(kVehicleUsing);
      game::push(ped);
      if (game::readEntity(game::call()) == vehicle) continue;
      game::begin(kTouching);
      game::pushAll(vehicle, ped);
      // A fast car also lights peds within 3 m of its centre, since a hit can fall between two
      // checks and never be seen as touching.
      catches = game::readBool(game::call()) || (fast && o < 3);
    }
    if (catches) ignitePed(ped, o, inVehicle, now);
  }
}

void meteorTick(double now) {
  if (!meteor.on || now < nextMeteor) return;
  // The rate is in meteors per second: 2 gives one every 0.5 s. The floor of 0.1 avoids a division
  // by zero and limits the wait to 10 s.
  nextMeteor = now + 1 / std::max(0.1f, meteor.rate);
  // Keeps the ring at least 1 m wide: with a radius of 5 and a safe radius of 10, meteors land
  // between 4 and 5 m away.
  const float safe = std::min(meteor.radius - 1, meteor.safeRadius);
  const float angle = kTwoPi * float(rand()) / 32767;
  // The square root moves hits outwards, where the ring has more area. With radius 30 and safe
  // radius 10, a draw of 0.25 gives 20 * 0.5 + 10 = 20 m.
  const float d = (meteor.radius - safe) * std::sqrt(float(rand()) / 32767) + safe;
  const Vector3 p = game::entityCoords(game::playerPed());
  Vector3 at = game::makeVector3(p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z);
  float ground = 0;
  // Ground more than 40 m above or below the player is not used; the explosion then happens at the
  // player's height.
  if (game::groundZ(at, &ground) && std::fabs(ground - p.z) <= 40) at.z = ground;
  player::addExplosion(at, meteor.type, meteor.size, 1, 0, 0.4f);
}

}  // namespace sandbox
