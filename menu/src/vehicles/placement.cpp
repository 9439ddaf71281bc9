// Where a new vehicle goes: a clear spot beside the player or on the road,
// and the cache of model sizes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/world.h"
#include "ui/menu.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"

namespace vehicles {
namespace {
constexpr uint64_t kModelDimensions = 0x2FAB58182347222Aull;
constexpr uint64_t kClosestNode = 0x34DBCCABDC3002B3ull;
constexpr float kDegToRad = 0.0174533f;
constexpr float kMargin = 1.2f;
// Once the cache is full nothing is evicted; further models are measured again on each lookup.
constexpr size_t kCacheMost = 256;
constexpr ModelExtents kTypicalCar{2.6f, 1.15f, 1.0f};

struct Cached {
  uint64_t model;
  ModelExtents extents;
};
std::vector<Cached> g_cache;
int g_logged = 0;

float rad(float degrees) { return degrees * kDegToRad; }

// Asks the game for the model's two opposite corners, relative to its origin. Returns false and
// leaves out untouched when the native is missing or the numbers can't be a vehicle's. The buffers
// start at zero, so if nothing is written the sizes are 0 and fail the range check.
bool fromGame(uint64_t model, ModelExtents* out) {
  if (!model || !game::hasNative(kModelDimensions)) return false;
  alignas(16) float lo[4] = {}, hi[4] = {};
  game::begin(kModelDimensions);
  game::push(model);
  game::push((const void*)lo);
  game::push((const void*)hi);
  game::call();
  const float sx = hi[0] - lo[0], sy = hi[1] - lo[1], sz = hi[2] - lo[2];
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) return false;
  if (!(sx > 0.3f && sx < 15.0f && sy > 0.5f && sy < 40.0f && sz > 0.3f && sz < 25.0f)) return false;
  // The base must lie below the origin, or originHeight would come out zero or negative.
  if (!(lo[2] > -6.0f && lo[2] < 0.0f)) return false;
  // The larger side counts, not half the size, because boxes are centred on the origin. With x
  // from -0.9 to 1.1 the half width is 1.1, so the box still covers the longer side.
  out->halfWidth = std::fmax(std::fabs(lo[0]), std::fabs(hi[0]));
  out->halfLength = std::fmax(std::fabs(lo[1]), std::fabs(hi[1]));
  out->originHeight = -lo[2];
  return true;
}

Box boxOf(const game::Entity& e) {
  const game::Vector3 p = game::entityCoords(e);
  const ModelExtents x = modelExtents(game::entityModel(e));
  return {p.x, p.y, p.z, rad(game::entityHeading(e)), x.halfLength, x.halfWidth};
}

bool clear(const Box& b, const std::vector<Box>& boxes) {
  for (const Box& o : boxes)
    if (boxesOverlap(b, o, kMargin)) return false;
  return true;
}
}  // namespace

// Looks the model up in the cache first, then asks the game, then falls back to a typical car. The
// fallback is cached like a real reading, so while there is room a model is measured once.
ModelExtents modelExtents(uint64_t model) {
  for (const Cached& c : g_cache)
    if (c.model == model) return c.extents;
  ModelExtents x = kTypicalCar;
  const bool game = fromGame(model, &x);
  if (!game) x = kTypicalCar;
  // Only the first three measurements are logged, which keeps the log short.
  if (g_logged < 3) {
    ++g_logged;
    util::log("spawn: model 0x%016llX is %.1f x %.1f m, origin %.2f m above its base (%s)",
              (unsigned long long)model, 2 * x.halfLength, 2 * x.halfWidth, x.originHeight,
              game ? "the game's dimensions" : "no dimensions from the game: a typical car's");
  }
  if (g_cache.size() < kCacheMost) g_cache.push_back({model, x});
  return x;
}

float originHeight(const game::Entity& vehicle) { return modelExtents(game::entityModel(vehicle)).originHeight; }

// Gathers the boxes a new vehicle must stay clear of: nearby vehicles, the player's own and those
// already spawned. The three sources can name the same entity, so repeats are dropped, as are
// vehicles in leaving, whose room counts as free.
std::vector<Box> occupiedBoxes(const std::vector<game::Entity>& leaving) {
  std::vector<game::Entity> list = game::nearbyVehicles(60.0f, 64);
  const game::Entity own = game::playerVehicle();
  if (!own.zero()) list.push_back(own);
  for (const game::Entity& e : spawned()) list.push_back(e);
  std::vector<Box> out;
  for (size_t i = 0; i < list.size(); ++i) {
    bool seen = std::find(leaving.begin(), leaving.end(), list[i]) != leaving.end();
    for (size_t j = 0; j < i && !seen; ++j) seen = list[j] == list[i];
    if (seen || !game::entityExists(list[i])) continue;
    out.push_back(boxOf(list[i]));
  }
  const game::Entity ped = game::playerPed();
  // On foot the player gets a 1.2 m square box; in a vehicle, that vehicle's box already covers
  // them.
  if (own.zero() && !ped.zero() && game::entityExists(ped)) {
    const game::Vector3 p = game::entityCoords(ped);
    out.push_back({p.x, p.y, p.z, 0.0f, 0.6f, 0.6f});
  }
  return out;
}

// Cheap tests come first: more than 3.5 m apart in height never overlaps, nor do boxes whose
// surrounding circles don't meet. After that, one axis on which the boxes lie apart proves them
// clear. Two typical cars side by side, 3.6 m between centres, pass the circle test (reach about
// 6.9) but are apart on the right axis, where 1.15 + 1.15 + 1.2 = 3.5.
bool boxesOverlap(const Box& a, const Box& b, float margin) {
  if (std::fabs(a.z - b.z) > 3.5f) return false;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float reach = std::hypot(b.halfLength, b.halfWidth) + std::hypot(a.halfLength, a.halfWidth) + margin;
  if (dx * dx + dy * dy > reach * reach) return false;
  // Heading 0 faces +y and grows counterclockwise, so forward is (-sin, cos) and right is (cos,
  // sin).
  const float af[2] = {-std::sin(a.heading), std::cos(a.heading)}, ar[2] = {std::cos(a.heading), std::sin(a.heading)};
  const float bf[2] = {-std::sin(b.heading), std::cos(b.heading)}, br[2] = {std::cos(b.heading), std::sin(b.heading)};
  const float* axes[4] = {af, ar, bf, br};
  auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1]; };
  for (const float* u : axes) {
    const float d[2] = {dx, dy};
    const float r = a.halfLength * std::fabs(dot(u, af)) + a.halfWidth * std::fabs(dot(u, ar)) +
                    b.halfLength * std::fabs(dot(u, bf)) + b.halfWidth * std::fabs(dot(u, br)) + margin;
    if (std::fabs(dot(d, u)) > r) return false;
  }
  return true;
}

// Collects road nodes around points ahead of the player, then lays a row of slots along each
// node's heading. The slots are candidates in order of preference; findSpawnSpot tests them
// against other vehicles. Empty when the game gives no usable node.
std::vector<SpawnSpot> roadSlots(const game::Vector3& origin, float heading, const ModelExtents& model) {
  std::vector<SpawnSpot> out;
  if (!game::hasNative(kClosestNode)) return out;
  const float h = rad(heading);
  struct Node {
    float x, y, z, heading;  // radians
  };
  std::vector<Node> nodes;
  // The point 8 m ahead is tried first, so its node's slots come first in the result.
  for (float d : {8.0f, 18.0f, 0.0f, 30.0f}) {
    const game::Vector3 at = game::makeVector3(origin.x - d * std::sin(h), origin.y + d * std::cos(h), origin.z);
    alignas(16) float pos[4] = {};
    alignas(16) float nh[4] = {};
    game::begin(kClosestNode);
    game::push(at);
    game::push((const void*)pos);
    game::push((const void*)nh);
    game::push((int32_t)1);
    game::push(3.0f);
    game::push((int32_t)0);
    if (!game::readBool(game::call())) continue;
    Node n{pos[0], pos[1], pos[2], nh[0]};
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || !std::isfinite(n.heading)) continue;
    if (std::hypot(n.x - origin.x, n.y - origin.y) > 40.0f || std::fabs(n.z - origin.z) > 8.0f) continue;
    bool near = false;
    // Neighbouring sample points often find the same node; one within 3 m of a kept node would
    // only repeat its slots.
    for (const Node& k : nodes) near = near || std::hypot(n.x - k.x, n.y - k.y) < 3.0f;
    if (near) continue;
    // More than a full turn in radians is taken as degrees: 90 becomes about 1.57.
    if (std::fabs(n.heading) > 6.3f) n.heading *= kDegToRad;
    nodes.push_back(n);
  }
  // A car length plus a 1.7 m gap: 6.9 m for the typical car. The slots then run 0, 6.9, -6.9,
  // 13.8 and so on from the node.
  const float step = 2 * model.halfLength + 1.7f;
  for (const Node& n : nodes)
    for (int k : {0, 1, -1, 2, -2, 3, -3}) {
      const float x = n.x - k * step * std::sin(n.heading), y = n.y + k * step * std::cos(n.heading);
      float g = 0;
      float ground = n.z;
      // Ground more than 2 m off the node's height belongs to another level, such as a road under
      // a bridge, so the node's own height is kept.
      if (game::groundZ(game::makeVector3(x, y, n.z), &g) && std::fabs(g - n.z) <= 2.0f) ground = g;
      SpawnSpot s;
      s.position = game::makeVector3(x, y, ground + model.originHeight + 0.35f);
      s.heading = n.heading / kDegToRad;
      s.groundZ = ground;
      s.groundFound = true;
      out.push_back(s);
    }
  return out;
}

// Lists places around the player's vehicle o for a model m, best first, in metres right and
// forward. For two typical cars the sides are 4.1 m away and the rows start 7.2 m ahead, 7.2 m
// apart. Standing still, the first front row comes before the sides; moving, the sides come first.
// The places behind come last.
std::vector<Offset> besideOffsets(const ModelExtents& o, const ModelExtents& m, bool moving) {
  const float side = o.halfWidth + m.halfWidth + 1.8f, lane = 2 * m.halfWidth + 1.8f;
  const float first = o.halfLength + m.halfLength + 2.0f, rowStep = 2 * m.halfLength + 2.0f;
  const float back = o.halfLength + m.halfLength + 2.0f;
  const float across[] = {0, lane, -lane, 2 * lane, -2 * lane, 3 * lane, -3 * lane};
  std::vector<Offset> out;
  if (moving) out.push_back({side, 0}), out.push_back({-side, 0});
  for (int i = 0; i < 3; ++i) {
    for (float r : across) out.push_back({r, first + i * rowStep});
    if (i == 0 && !moving) out.push_back({side, 0}), out.push_back({-side, 0});
  }
  for (int i = 0; i < 5; ++i) out.push_back({across[i], -back});
  return out;
}

// Tries the road slots if that placement is on, then the places beside the player, and takes the
// first clear one. On false, spot is left as it was.
bool findSpawnSpot(const ModelExtents& m, bool moving, SpawnSpot& spot, bool boat,
                   const std::vector<game::Entity>& leaving) {
  const game::Entity ped = game::playerPed();
  if (ped.zero() || !game::entityExists(ped)) return false;
  const game::Entity vehicle = game::playerVehicle();
  const game::Entity origin = vehicle.zero() ? ped : vehicle;
  const game::Vector3 o = game::entityCoords(origin);
  const float heading = game::entityHeading(origin), h = rad(heading);
  const ModelExtents ox = vehicle.zero() ? ModelExtents{0.5f, 0.5f, 1.0f} : modelExtents(game::entityModel(vehicle));
  // The player's level starts as the base of the vehicle or ped. Ground found near it replaces it;
  // ground far below, as when airborne, or above the player does not.
  float reference = o.z - ox.originHeight;
  float g = 0;
  if (game::groundZ(o, &g) && g <= o.z + 0.5f && g > o.z - ox.originHeight - 3.0f) reference = g;
  const std::vector<Box> boxes = occupiedBoxes(leaving);

  if (spawner().placement == 1 && ui::experimentalOptions) {
    for (const SpawnSpot& s : roadSlots(o, heading, m)) {
      // Tested at resting height, without the 0.35 m lift in the spawn position, so it compares
      // with the origins of standing vehicles.
      const Box b{s.position.x, s.position.y, s.groundZ + m.originHeight, rad(s.heading), m.halfLength, m.halfWidth};
      if (!clear(b, boxes)) continue;
      util::log("spawn: on the road, %.1f m from you", std::hypot(s.position.x - o.x, s.position.y - o.y));
      spot = s;
      return true;
    }
    util::log("spawn: no clear road slot nearby (or no road node from the game): placing it beside you");
  }

  // Only a spot whose surface lies within reach of the player's level: never
  // in the air, past a roof's edge or, for anything but a boat, on water.
  for (const Offset& c : besideOffsets(ox, m, moving)) {
    // Turns right and forward by the player's heading. At heading 90, 7.2 m forward means x - 7.2.
    const float x = o.x + c.right * std::cos(h) - c.forward * std::sin(h);
    const float y = o.y + c.right * std::sin(h) + c.forward * std::cos(h);
    float top = 0, z = 0;
    bool wet = false;
    // Ground rising more than 2.5 m above the player's level rules the place out before the
    // surface is probed from above.
    if (game::groundZ(game::makeVector3(x, y, o.z), &top) && top > reference + 2.5f) continue;
    if (!game::surfaceBelow(game::makeVector3(x, y, reference + 2.5f), &z, &wet)) continue;
    if (z <= reference - 2.5f || (wet && !boat)) continue;
    if (!clear({x, y, z + m.originHeight, h, m.halfLength, m.halfWidth}, boxes)) continue;
    spot.position = game::makeVector3(x, y, z + m.originHeight + 0.35f);
    spot.heading = heading;
    spot.groundZ = z;
    spot.groundFound = true;
    return true;
  }
  util::log("spawn: no spot beside you with ground (or, for a boat, water) within 2.5 m of your level");
  return false;
}

void resetPlacementForTests() {
  g_cache.clear();
  g_logged = 0;
}
}  // namespace vehicles
