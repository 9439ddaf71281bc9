// What the Sandbox's toys act on: targets around the player or in a column,
// the aimed-at point, the camera's right, the vortices' caught lists, and
// the Tornado, Black Hole and Fire Trail actions built on them.
#include <algorithm>
#include <cmath>

#include "core/aim.h"
#include "core/log.h"
#include "core/world.h"
#include "player/player.h"
#include "spawner/sandbox_state.h"
#include "ui/draw.h"

namespace sandbox {

namespace {
// Finds the peds and vehicles that the toys act on, and carries out the Tornado, Black Hole and
// Fire Trail actions that need them. Both searches drop vanished and spared entities and return
// plain Target lists, which go to catchTargets to be held or to pushAway to be thrown. The camera
// helpers supply the aimed-at point and the headings for placing things. The actions work directly
// on the shared tornado, hole and trail records, which the per-frame steps use as well.
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kIsEntityAPed = 0xD225B15A307E896Eull;
constexpr uint64_t kSetPedCanRagdoll = 0xA95AB1D54ED7C88Full;
constexpr uint64_t kShakeGameplayCam = 0xAFADFAD6264CE4B9ull;
constexpr uint64_t kStopFireInRange = 0x42BDE8F724C70DB8ull;
// Cap for one caught list, so each vortex has its own 60.
constexpr size_t kMostCaught = 60;

Vector3 camRotation() {
  game::begin(kGameplayCamRot);
  game::push(int32_t(2));
  return game::readVector(game::call());
}
float horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// affects 0 takes both kinds, 1 peds only and 2 vehicles only. Distances are measured in 3D from
// the player, and the result is not sorted: peds come first, then vehicles.
std::vector<Target> nearbyTargets(float radius, int affects) {
  std::vector<Target> out;
  const Vector3 p = game::entityCoords(game::playerPed());
  const game::Spared spared = game::sparedNow();
  if (affects != 2)
    for (const Entity& e : game::nearbyPeds(radius, 48)) {
      if (!game::entityExists(e) || game::isSpared(e, spared)) continue;
      const Vector3 at = game::entityCoords(e);
      const float d = game::distance(at, p);
      if (d <= radius) out.push_back({e, at, d});
    }
  if (affects != 1)
    for (const Entity& e : game::nearbyVehicles(radius, 32)) {
      if (!game::entityExists(e) || game::isSpared(e, spared)) continue;
      const Vector3 at = game::entityCoords(e);
      const float d = game::distance(at, p);
      if (d <= radius) out.push_back({e, at, d});
    }
  return out;
}

std::vector<Target> targetsInColumn(Vector3 base, float radius, float below, float above, int affects) {
  std::vector<Target> out;
  const Vector3 p = game::entityCoords(game::playerPed());
  // The game is searched around the player, not around the column, so the radius must reach from
  // one to the other: 50 away with radius 18 and above 45 gives 113. The cap is 250, so parts of a
  // column further off than that yield nothing.
  const float search = std::min(game::distance(p, base) + radius + above, 250.0f);
  const game::Spared spared = game::sparedNow();
  auto take = [&](const std::vector<Entity>& list) {
    for (const Entity& e : list) {
      if (!game::entityExists(e) || game::isSpared(e, spared)) continue;
      const Vector3 at = game::entityCoords(e);
      const float h = horizontal(at, base);
      if (h > radius || at.z < base.z - below || at.z > base.z + above) continue;
      // The distance stored here is the horizontal one from the column's axis, not the 3D distance
      // that nearbyTargets stores.
      out.push_back({e, at, h});
    }
  };
  if (affects != 2) take(game::nearbyPeds(search, 96));
  if (affects != 1) take(game::nearbyVehicles(search, 64));
  return out;
}

Vector3 cameraRight() {
  const Vector3 d = game::directionFromRotation(camRotation());
  const float l = std::hypot(d.x, d.y);
  // Looking almost straight up or down leaves no usable heading, and dividing by its length would
  // blow up, so a fixed direction stands in.
  if (l < 0.01f) return game::makeVector3(1, 0, 0);
  // The heading turned a quarter clockwise: facing (0, 1) gives (1, 0). It is level whatever the
  // camera's pitch.
  return game::makeVector3(d.y / l, -d.x / l, 0);
}

bool aimProbe(float range, Vector3* hitPosition, Entity* hitEntity) {
  game::begin(kGameplayCamCoord);
  const Vector3 c = game::readVector(game::call());
  const Vector3 d = game::directionFromRotation(camRotation());
  const Vector3 to = game::makeVector3(c.x + range * d.x, c.y + range * d.y, c.z + range * d.z);
  // The ray starts at the camera, which may be behind the player, so the player's ped is ignored
  // or it could be the first thing hit.
  return probeLine(c, to, -1, game::playerPed(), hitPosition, hitEntity);
}

void catchTargets(std::vector<Caught>& list, const std::vector<Target>& targets) {
  for (const Target& t : targets) {
    if (list.size() >= kMostCaught) return;
    // Something already held keeps its record, and with it the time of its last push.
    if (std::any_of(list.begin(), list.end(), [&](const Caught& c) { return c.entity == t.entity; })) continue;
    game::begin(kIsEntityAPed);
    game::push(t.entity);
    const bool ped = game::readBool(game::call());
    // Ragdoll has to be allowed, because carry moves a ped at full velocity only once it has gone
    // limp.
    if (ped) game::invokeNative(kSetPedCanRagdoll, t.entity, true);
    // A last push of 0 lets carry shove a standing ped at its first chance.
    list.push_back({t.entity, ped, 0.0});
  }
}

// Places the tornado 40 ahead of the player, or towards +y when the view is nearly vertical. It
// doesn't switch it on.
void startTornado() {
  const Vector3 d = game::directionFromRotation(camRotation());
  const float l = std::hypot(d.x, d.y);
  const float fx = l < 0.1f ? 0 : d.x / l, fy = l < 0.1f ? 1 : d.y / l;
  const Vector3 p = game::entityCoords(game::playerPed());
  Vector3 at = game::makeVector3(p.x + 40 * fx, p.y + 40 * fy, p.z);
  float ground = 0;
  // Ground more than 60 from the player's height is not used: for a player at 30 and ground at
  // 100, the tornado stays at 30.
  if (game::groundZ(at, &ground) && std::fabs(ground - p.z) < 60) at.z = ground;
  tornado.placed = true;
  tornado.position = tornado.wanderTarget = at;
}

void tornadoToAim() {
  Vector3 hit{};
  if (aimProbe(300, &hit, nullptr)) {
    float ground = 0;
    // Brings a hit on a wall or roof down to the ground below: a hit at 50 over ground at 20 gives
    // 20.
    const float z = game::groundZ(hit, &ground) && std::fabs(ground - hit.z) < 60 ? ground : hit.z;
    tornado.placed = true;
    tornado.position = tornado.wanderTarget = game::makeVector3(hit.x, hit.y, z);
  } else {
    startTornado();
  }
  tornado.on = true;
}

void collapseHole() {
  if (!hole.on || !hole.placed) {
    util::notify("No black hole open");
    return;
  }
  const Vector3 c = hole.centre;
  std::vector<Caught> taken;
  // Swapping empties the hole's own list at once, while the local copy still names what needs its
  // gravity back.
  taken.swap(hole.caught);
  hole.on = false;
  hole.placed = false;
  for (const Caught& k : taken)
    if (game::entityExists(k.entity)) setGravity(k.entity, true);
  player::addExplosion(c, 2, 3.0f, 1, 0, 1.5f);
  const float reach = hole.reach;
  // The column starts one reach below the centre and is two high, so it spans both sides evenly:
  // centre 100 and reach 40 cover 60 to 140.
  for (const Target& t : targetsInColumn(game::makeVector3(c.x, c.y, c.z - reach), reach, 0, 2 * reach, hole.affects))
    pushAway(t, c, reach, 80, 0.5f);
  util::log("sandbox: black hole collapsed, %d swallowed while it was open", hole.swallowed);
  hole.swallowed = 0;
}

// Meant to be called twice, around whatever is drawn in between. With front true it draws the dots
// nearer to the camera than the centre, otherwise the rest, so each dot belongs to just one pass.
void drawHoleRings(const RingView& view, bool front) {
  static const uint32_t kColours[4] = {0xFFE6A0D0u, 0xFFB050B0u, 0xE0703090u, 0xA0402070u};
  const Vector3& centre = hole.centre;
  const Vector3& cam = *view.camera;
  for (int i = 0; i < 4; ++i) {
    const int n = 40 + 8 * i;
    // With a core of 3 the rings lie at 3.75, 4.8, 5.85 and 6.9. The spin factor falls from 2.2 to
    // 1.15 outwards, so inner rings turn faster.
    const float radius = (1.25f + 0.35f * i) * hole.core;
    const float phase = (2.2f - 0.35f * i) * *view.spin;
    const float px = i == 0 ? 6.0f : 5.0f;
    const float w = ui::pxToX(px), h = ui::pxToY(px);
    for (int j = 0; j < n; ++j) {
      const float a = j * 6.2831853f / n + phase;
      const Vector3 dot = game::makeVector3(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius,
                                            centre.z + 0.08f * std::sin(3 * a + i));
      if ((*view.centreDistance > game::distance(dot, cam)) != front) continue;
      float sx, sy;
      if (!game::worldToScreen(dot, &sx, &sy)) continue;
      ui::drawRect(sx - w / 2, sy - h / 2, w, h, kColours[i]);
    }
  }
}

void putOutTrail() {
  for (Fire& f : trail.fires) {
    // Puts out the game's fire around each spot; the looped effect is separate and has to be
    // stopped by its handle.
    game::invokeNative(kStopFireInRange, f.position, 1.2f);
    stopEffect(f.effect);
  }
  trail.fires.clear();
  // The path history goes too, so no fire can be laid from old positions.
  trail.marks.clear();
}

void shakeCamera(uint32_t shakeName, float amplitude) { game::invokeNative(kShakeGameplayCam, shakeName, amplitude); }

}  // namespace sandbox
