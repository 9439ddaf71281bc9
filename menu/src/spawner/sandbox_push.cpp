// The toys that throw things away from a point: Shockwave, Force Field's
// push rule, Ground Slam, Earthquake, and the fling of punched things.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/hash.h"
#include "core/log.h"
#include "core/world.h"
#include "player/player.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
// askBool serves the natives here that take one entity and return a yes or no. kInAnyVehicle takes
// more arguments, so tickQuake builds that call by hand.
constexpr uint64_t kIsJumping = 0xFF5F4068312543A6ull;       // IS_PED_JUMPING
constexpr uint64_t kIsInAir = 0xB68DFF497791C813ull;         // IS_ENTITY_IN_AIR
constexpr uint64_t kIsFalling = 0x0E3B205C046D5EFDull;       // IS_PED_FALLING
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;  // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kIsAPed = 0xD225B15A307E896Eull;          // IS_ENTITY_A_PED
constexpr uint64_t kIsAPlayer = 0x73934974EDACB3CBull;       // IS_PED_A_PLAYER
constexpr uint64_t kInAnyVehicle = 0xE2DA35F466854298ull;    // IS_PED_IN_ANY_VEHICLE
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;      // SET_PED_CAN_RAGDOLL
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ull;       // IS_PED_RAGDOLL
constexpr uint64_t kIsShooting = 0x32F80E5ECB9E97D7ull;      // IS_PED_SHOOTING
constexpr uint64_t kInMelee = 0xE152AEA6B1DF64D3ull;         // IS_PED_IN_MELEE_COMBAT
constexpr uint64_t kMeleeTarget = 0xED6802C6E75C1611ull;     // GET_MELEE_TARGET_FOR_PED
// Both ground probes of the slam pass this value, so slamReady and tickSlam look for the same kind
// of ground.
constexpr int kSlamProbe = 19;

bool askBool(uint64_t id, const Entity& e) {
  game::begin(id);
  game::push(e);
  return game::readBool(game::call());
}
uint32_t jolt() {
  static const uint32_t hash = util::joaat("JOLT_SHAKE");
  return hash;
}
// A uniform value in [-x, x] in steps of x/1000.
float spread(float x) { return randomSpread(x); }
// The random part runs from 0 to 0.396, so the result lies between 0.2 and just under 0.6 times e:
// for e = 2, from 0.4 to about 1.19.
float hopHeight(float e) { return (float(rand() % 100) / 250.0f + 0.2f) * e; }

// Ends the fall that startSlam began. Protection isn't lifted here: it runs 0.6 s longer, so it
// still covers the blast set off below, and tickSlam takes it away later.
void land(const Entity& ped, double now, double elapsed) {
  // Any negative value means no fall is running; tickSlam tests for >= 0.
  slam.fallStart = -1;
  slam.invincibleEnd = now + 0.6;
  const Vector3 at = game::entityCoords(ped);
  for (const Target& t : nearbyTargets(slam.radius, 0)) pushAway(t, at, slam.radius, slam.strength, 0.5f);
  shakeCamera(jolt(), 1.5f);
  if (slam.blast) player::addExplosion(game::makeVector3(at.x, at.y, at.z - 0.8f), 0, 1.0f, 1, 0, 1.0f);
  util::log("sandbox: ground slam after %.2f s", elapsed);
}
}  // namespace

// The push weakens with distance, down to half strength at the rim. With strength 10 and radius
// 20, a target 10 away gets s = 7.5 sideways, and a lift of 0.5 adds 3.75 upwards.
void pushAway(const Target& target, const Vector3& centre, float radius, float strength, float lift) {
  const float dx = target.position.x - centre.x, dy = target.position.y - centre.y;
  const float h = std::hypot(dx, dy);
  // The floor of 0.1 avoids dividing by a zero radius; the cap of 1 keeps a target beyond the
  // radius at half strength instead of letting the push shrink further or turn round.
  const float f = std::min(target.distance / std::max(radius, 0.1f), 1.0f);
  const float s = (1 - 0.5f * f) * strength;
  // Straight above or below the centre there is no sideways direction and h is close to zero, so
  // the push goes along +Y instead of dividing by h.
  if (h < 0.05f)
    push(target.entity, game::makeVector3(0, s, s * lift));
  else
    push(target.entity, game::makeVector3(s * dx / h, s * dy / h, s * lift));
}

void shockwave() {
  const Vector3 p = game::entityCoords(game::playerPed());
  // shock.affects chooses the targets here, while the slam and the quake pass a fixed 0.
  const std::vector<Target> targets = nearbyTargets(shock.radius, shock.affects);
  for (const Target& t : targets) pushAway(t, p, shock.radius, shock.strength, 0.35f);
  if (shock.blast) player::addExplosion(game::makeVector3(p.x, p.y, p.z - 6), 2, 0.5f, 1, 1, 1.0f);
  util::log("sandbox: shockwave %.0f m, strength %.0f: %d pushed", shock.radius, shock.strength, (int)targets.size());
}

// Height decides first: no ground within 300 below, or a gap over 1.5, is enough. Nearer the
// ground the game must report the ped as in the air or falling.
bool slamReady(const Entity& ped) {
  const Vector3 p = game::entityCoords(ped);
  Vector3 hit{};
  // The order of the test matters: hit is only filled in when the probe finds something, so the
  // gap is read second. A ped at 50 over ground at 48 has a gap of 2 and is ready.
  if (!probeLine(p, game::makeVector3(p.x, p.y, p.z - 300), kSlamProbe, ped, &hit, nullptr) || p.z - hit.z > 1.5f)
    return true;
  return askBool(kIsInAir, ped) || askBool(kIsFalling, ped);
}

void startSlam() {
  // Disarms the waiting jump, or tickSlam would start the same slam again on its next pass.
  slam.armedUntil = 0;
  slam.fallStart = frameNow();
  // slam.invincible records that the slam itself switched protection on. With god mode already on
  // it stays false, so the end of the slam won't remove protection it didn't give.
  if (!godMode() && !slam.invincible) {
    setInvincible(game::playerPed(), true);
    slam.invincible = true;
  }
  slam.invincibleEnd = 0;
}

// A press during the first moments of a jump comes too low for slamReady, so it is remembered for
// one second and tickSlam starts the slam once the ped is high enough.
void groundSlam() {
  const Entity ped = game::playerPed();
  if (game::entityExists(game::playerVehicle()))
    util::notify("Ground Slam: get out of the vehicle first");
  else if (slamReady(ped))
    startSlam();
  else if (askBool(kIsJumping, ped))
    slam.armedUntil = frameNow() + 1;
  else
    util::notify("Ground Slam: jump first");
}

// Runs three stages in order: the armed jump, the fall, the end of protection. A slam started by
// the first stage already falls in the same call.
void tickSlam(double now) {
  // Limits the step after a long gap between calls. At a fall speed of 40, a gap of 0.5 s moves
  // the ped 4 down, not 20.
  const double dt = std::clamp(now - slam.prev, 0.0, 0.1);
  slam.prev = now;
  const Entity ped = game::playerPed();
  if (slam.armedUntil > 0) {
    if (now > slam.armedUntil || game::entityExists(game::playerVehicle()))
      slam.armedUntil = 0;
    else if (slamReady(ped))
      startSlam();
  }
  if (slam.fallStart >= 0) {
    const double elapsed = now - slam.fallStart;
    const Vector3 p = game::entityCoords(ped);
    Vector3 hit{};
    // The probe starts 2 above the ped, so ground level with it or slightly over its position is
    // still found.
    const bool found =
        probeLine(game::makeVector3(p.x, p.y, p.z + 2), game::makeVector3(p.x, p.y, p.z - 8), kSlamProbe, ped, &hit,
                  nullptr);
    // Three ways to land: ground closer than 1.3, the game no longer reporting the ped in the air,
    // or 6 s gone, which stops a fall that never meets ground. The second waits 0.3 s so that a
    // fall only just begun isn't cut short.
    if ((found && p.z - hit.z < 1.3f) || (elapsed > 0.3 && !askBool(kIsInAir, ped)) || elapsed > 6) {
      land(ped, now, elapsed);
    } else {
      float z = p.z - float(dt) * slam.fallSpeed;
      // Stops a fast step from going through the ground. From 12 over ground at 10, a step of 5
      // would reach 7 but is held at 11; that gap of 1 is under the 1.3 limit, so the next call
      // can land.
      if (found) z = std::max(z, hit.z + 1);
      game::invokeNative(kCoordsNoOffset, ped, game::makeVector3(p.x, p.y, z), false, false, false, -1.0f);
      setVelocity(ped, game::makeVector3(0, 0, -slam.fallSpeed));
    }
  }
  // startSlam sets invincibleEnd to 0, so the fallStart test is what keeps protection on during
  // the fall.
  if (slam.invincible && slam.fallStart < 0 && now > slam.invincibleEnd) {
    slam.invincible = false;
    // God mode may have been switched on during the slam; then the ped stays invincible.
    if (!godMode()) setInvincible(ped, false);
  }
}

// Two separate timers: camera jolts every 0.35 to 0.64 s, and pushes every 0.12 to 0.23 s. The
// random part keeps either from falling into a steady beat.
void tickQuake(double now) {
  if (!quake.on) return;
  const float a = quake.strength;
  if (now >= quake.nextJolt) {
    quake.nextJolt = now + 0.35 + double(rand() % 30) / 100;
    shakeCamera(jolt(), a * 0.15f);
  }
  if (now < quake.nextStep) return;
  quake.nextStep = now + 0.12 + double(rand() % 12) / 100;
  for (const Target& t : nearbyTargets(quake.radius, 0)) {
    // Falls to 0.4 of the strength at the rim. Strength 2 and radius 50 give e = 1.4 for a target
    // 25 away.
    const float e = (1 - 0.6f * t.distance / std::max(quake.radius, 1.0f)) * a;
    // Peds on foot other than players only ever stumble, and rarely. Seated peds and players go on
    // to the one-in-three hop below.
    if (askBool(kIsAPed, t.entity) && !askBool(kIsAPlayer, t.entity)) {
      game::begin(kInAnyVehicle);
      game::pushAll(t.entity, false, false, false);
      if (!game::readBool(game::call())) {
        // The chance is in thousandths per step: e = 1.4 gives int(8.4) = 8, or 0.8 %. Below e =
        // 1/6 it rounds down to zero.
        if (rand() % 1000 < int(6 * e)) {
          game::invokeNative(kCanRagdoll, t.entity, true);
          const float x = spread(0.8f * e), y = spread(0.8f * e);
          push(t.entity, game::makeVector3(x, y, 0.9f * e));
        }
        continue;
      }
    }
    if (rand() % 3 == 0) {
      const float x = spread(0.35f * e), y = spread(0.35f * e);
      push(t.entity, game::makeVector3(x, y, hopHeight(e)));
    }
  }
  // The player's vehicle gets its own push at full strength a, with no falloff by distance.
  const Entity vehicle = game::playerVehicle();
  if (quake.shakesVehicle && game::entityExists(vehicle) && rand() % 3 == 0) {
    const float x = spread(0.3f * a), y = spread(0.3f * a);
    push(vehicle, game::makeVector3(x, y, hopHeight(a)));
  }
}

// Only queues the throw; tickPunch carries it out over the following ticks. An entity already in
// the list is left alone, so a second hit doesn't restart its flight.
void fling(const Entity& e, const Vector3& source, double now, float speed, float upward) {
  for (const Fling& f : punch.flings)
    if (f.entity == e) return;
  const Vector3 at = game::entityCoords(e);
  const float dx = at.x - source.x, dy = at.y - source.y, h = std::hypot(dx, dy);
  const Vector3 dir = h < 0.05f ? game::makeVector3(0, 1, 0) : game::makeVector3(dx / h, dy / h, 0);
  const bool ped = askBool(kIsAPed, e);
  if (ped) game::invokeNative(kCanRagdoll, e, true);
  // A ped starts with flightStart 0, which means waiting to go limp; anything else counts as in
  // flight from now.
  punch.flings.push_back({e, dir, now, 0.0, ped ? 0.0 : now, ped, speed, upward});
}

void tickPunch(double now) {
  const Entity me = game::playerPed();
  if (askBool(kIsShooting, me)) punch.lastShot = now;
  for (size_t i = 0; i < punch.flings.size();) {
    Fling& f = punch.flings[i];
    // 1.6 s is the limit for a whole fling, and leaves room for the longest wait of 1.2 s plus 0.2
    // s of flight.
    bool keep = game::entityExists(f.entity) && now - f.start <= 1.6;
    if (keep && f.flightStart == 0) {
      // A standing ped is nudged every 0.25 s until it ragdolls; after 1.2 s the flight begins
      // anyway.
      if (askBool(kIsRagdoll, f.entity) || now - f.start > 1.2)
        f.flightStart = now;
      else if (now - f.lastPush > 0.25) {
        push(f.entity, game::makeVector3(4 * f.direction.x, 4 * f.direction.y, 6));
        f.lastPush = now;
      }
    }
    // Not an else: a ped whose wait ended just above gets its speed in the same tick. The velocity
    // is set again on each tick for 0.2 s.
    if (keep && f.flightStart > 0) {
      setVelocity(f.entity, game::makeVector3(f.speed * f.direction.x, f.speed * f.direction.y, f.speed * f.upward));
      if (now - f.flightStart > 0.2) keep = false;
    }
    if (keep) {
      ++i;
      continue;
    }
    // The last entry fills the gap and i stays put, so the moved entry is handled next. The order
    // of the list isn't kept, and f must not be used after this.
    punch.flings[i] = punch.flings.back();
    punch.flings.pop_back();
  }
  // Comes after the loop so that flings under way still finish when the toy is switched off.
  // Clearing the health list keeps old readings from being compared when it is switched on again.
  if (!punch.on) {
    punch.health.clear();
    return;
  }
  const Vector3 p = game::entityCoords(me);
  const bool melee = askBool(kInMelee, me);
  game::begin(kMeleeTarget);
  game::push(me);
  const Entity target = game::readEntity(game::call());
  std::vector<Health> next;
  // The context points at the local list next, so it mustn't be kept beyond this call. The swap at
  // the end drops whatever punchHit didn't store during this tick.
  const PunchContext context{me, p, &next, now, melee, target, game::sparedNow()};
  for (const Entity& e : game::nearbyPeds(8, 24)) punchHit(e, context);
  for (const Entity& e : game::nearbyVehicles(8, 12)) punchHit(e, context);
  punch.health.swap(next);
}

}  // namespace sandbox
