// The Dash (a jump forward that stops before walls), the test of a landed
// Super Punch, and Chain Explosions.
#include <cmath>
#include <cstdlib>

#include "core/aim.h"
#include "core/engine.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
// Moves the player forward, throws what a punch hit and spreads vehicle explosions. dash does all
// its work in one call. punchHit judges one target by comparing its health with the value in
// punch.health, and hands the new reading back through its context. chainTick compares the
// vehicles around the player with those alive at its previous check and queues neighbours of new
// wrecks, so it has to be called regularly.
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kCoordsNoOffset = 0x53E25C7ADC65CCAEull;  // SET_ENTITY_COORDS_NO_OFFSET
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50Bull;    // SET_VEHICLE_FORWARD_SPEED
constexpr uint64_t kIsAPed = 0xD225B15A307E896Eull;          // IS_ENTITY_A_PED
constexpr uint64_t kExplodeVehicle = 0x13A896288A231261ull;  // EXPLODE_VEHICLE
constexpr int kDashProbe = 19;

float horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The ground under p from 2 m above it to 8 m below.
bool groundBelow(const Vector3& p, const Entity& mover, float* z) {
  Vector3 hit{};
  if (!probeLine(game::makeVector3(p.x, p.y, p.z + 2), game::makeVector3(p.x, p.y, p.z - 8), kDashProbe, mover, &hit,
                 nullptr))
    return false;
  *z = hit.z;
  return true;
}
}  // namespace

void dash() {
  const Entity vehicle = game::playerVehicle();
  const bool inVehicle = game::entityExists(vehicle);
  const Entity mover = inVehicle ? vehicle : game::playerPed();
  const Vector3 p = game::entityCoords(mover);
  Vector3 d{};
  if (inVehicle) {
    // A point one unit ahead of the vehicle minus its position gives its heading. Height is left
    // out so that a slope doesn't tilt the dash.
    const Vector3 f = game::offsetFromEntity(vehicle, 0, 1, 0);
    d = game::makeVector3(f.x - p.x, f.y - p.y, 0);
  } else {
    game::begin(kGameplayCamRot);
    game::push(int32_t(2));
    d = game::directionFromRotation(game::readVector(game::call()));
  }
  const float len = std::hypot(d.x, d.y);
  // Looking straight up or down leaves no horizontal direction, and dividing by len would blow up.
  if (len < 0.01f) return;
  const float dx = d.x / len, dy = d.y / len;
  const float k = inVehicle ? 2.8f : 0.4f, distance = dashValues.distance;
  const Vector3 s = game::makeVector3(p.x + k * dx, p.y + k * dy, p.z + 0.3f);
  const Vector3 e = game::makeVector3(s.x + distance * dx, s.y + distance * dy, s.z);
  Vector3 hit{};
  // Stops 0.6 m short of the hit, measured from the probe's start. A hit 10 m away gives 9.4 m,
  // and one nearer than 1.1 m cancels the dash. The length is then applied from p, which lies k
  // behind that start, so the gap to the wall is really k + 0.6: 1 m on foot, 3.4 m in a vehicle.
  const float length = probeLine(s, e, kDashProbe, mover, &hit, nullptr) ? horizontal(s, hit) - 0.6f : distance;
  if (length < 0.5f) {
    util::notify("Something is in the way");
    return;
  }
  Vector3 t = game::makeVector3(p.x + length * dx, p.y + length * dy, p.z);
  float here = 0, there = 0;
  // Keeps the mover's height above ground. At z 31 over ground at 30, a landing spot with ground
  // at 33 gives 34. In the air, or when either ground probe finds nothing, z stays as it was.
  if (!engine::isInAir(mover) && groundBelow(p, mover, &here) && groundBelow(t, mover, &there))
    t.z = p.z - here + there;
  // Read before the move, so that the vehicle can be given the same speed afterwards.
  const float speed = engine::entitySpeed(mover);
  game::invokeNative(kCoordsNoOffset, mover, t, false, false, false, -1.0f);
  if (inVehicle && speed > 1) game::invokeNative(kForwardSpeed, vehicle, speed, false);
  util::log("sandbox: dash %.1f m%s", length, length < distance ? " (stopped before a wall)" : "");
}

void punchHit(const Entity& target, const PunchContext& context) {
  if (!game::entityExists(target) || game::isSpared(target, context.spared)) return;
  const Vector3 at = game::entityCoords(target);
  const float d = game::distance(context.position, at);
  if (d > 6) return;
  const int h = engine::entityHealth(target);
  // A target with no earlier reading counts as unhurt, so its first sighting can never pass for a
  // hit.
  int before = h;
  for (const Health& x : punch.health)
    if (x.entity == target) before = x.health;
  // Recorded before the checks below, so targets that fail them also have a reading to compare
  // with next time.
  context.health->push_back({target, h});
  if (h >= before || !engine::damagedByEntity(target, context.player)) return;
  // Stands in when neither the melee flag nor the melee target confirms the punch. It needs 0.5 s
  // without a shot, so that fresh gun damage isn't taken for a fist.
  const bool close = d < 3 && context.now - punch.lastShot > 0.5;
  const bool isTarget = target == context.meleeTarget;
  if (!context.melee && !isTarget && !close) return;
  // Clears the damage record so that this punch can't count again for a later drop in health.
  engine::clearLastDamageEntity(target);
  fling(target, context.position, context.now, punch.speed, punch.upward);
  game::begin(kIsAPed);
  game::push(target);
  const bool ped = game::readBool(game::call());
  util::log("sandbox: super punch %s at %.1f m (melee %d, target %d)", ped ? "ped" : "vehicle", d,
            context.melee ? 1 : 0, isTarget ? 1 : 0);
  if (!punch.shockwave) return;
  // Distances are taken from where the target stood before the fling. The target itself and the
  // player are left out.
  for (const Target& t : nearbyTargets(8, 0))
    if (t.entity != target && t.entity != context.player && game::distance(t.position, at) <= 6)
      pushAway(t, at, 6, punch.speed * 1.2f, 0.4f);
}

void chainTick(double now) {
  // Never your own: a car the player has just taken (or one of their people
  // sits in) is not blown up.
  const Entity mine = game::playerVehicle();
  for (size_t i = 0; i < chain.pending.size();) {
    const Until& p = chain.pending[i];
    const bool own = !mine.zero() && p.entity == mine;
    // The player's own vehicle goes straight to removal without exploding, even before its time is
    // up.
    if (!own && p.until > now) {
      ++i;
      continue;
    }
    if (!own && game::entityExists(p.entity) && !engine::isDead(p.entity) && !game::isSpared(p.entity))
      game::invokeNative(kExplodeVehicle, p.entity, true, false, Entity{});
    chain.pending[i] = chain.pending.back();
    chain.pending.pop_back();
  }
  // Vehicles already queued still go off after the switch is turned off, since the loop above runs
  // first. Clearing the alive list makes the next switch-on start with a check that only records.
  if (!chain.on) {
    chain.alive.clear();
    return;
  }
  if (now < chain.nextCheck) return;
  chain.nextCheck = now + 0.1;
  std::vector<Entity> alive;
  std::vector<Vector3> wrecks;
  for (const Entity& v : game::nearbyVehicles(150, 64)) {
    if (!game::entityExists(v)) continue;
    if (!engine::isDead(v))
      alive.push_back(v);
    else
      for (const Entity& a : chain.alive)
        if (a == v) {
          wrecks.push_back(game::entityCoords(v));
          break;
        }
  }
  for (const Vector3& w : wrecks)
    for (const Entity& a : alive) {
      if (game::distance(game::entityCoords(a), w) > chain.radius) continue;
      bool pending = false;
      for (const Until& p : chain.pending) pending = pending || p.entity == a;
      // The random factor runs from 0.6 to about 1.39, so a delay of 1 s becomes 0.6 to 1.39 s and
      // neighbours don't all blow up together. A vehicle already waiting keeps its first time.
      if (!pending) chain.pending.push_back({a, now + chain.delay * (0.6 + 0.8 * (rand() % 100) / 100.0)});
    }
  chain.alive.swap(alive);
}

}  // namespace sandbox
