/*
 * Answers questions about the game world by calling natives: begin names one, push adds its
 * arguments in order, call runs it and a read function converts the result. An argument that needs
 * a native of its own is fetched before begin. Lists of peds and vehicles come from the game's
 * arrays, or from point probes when a radius search cannot use the array, and are filtered before
 * a caller sees them. Screen points come from the native or from a camera calculation; the miss
 * counter and hit flag that choose between them last from call to call.
 */
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/aim.h"
#include "core/hookapi.h"
#include "core/readable.h"

namespace game {

namespace {
constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;
constexpr uint64_t kGetPlayerIndex = 0x26A8372BB81C7A4Full;
constexpr uint64_t kDoesEntityExist = 0xD1F0E9882BD42914ull;
constexpr uint64_t kIsEntityAPed = 0xD225B15A307E896Eull;
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950Bull;
constexpr uint64_t kGetEntityCoords = 0x6C660BB25792A0F9ull;
constexpr uint64_t kGetEntityHeading = 0x91D0AAF83DCF226Aull;
constexpr uint64_t kGetEntityModel = 0x6DEF2C9A2589560Cull;
constexpr uint64_t kSetEntityCoords = 0xF9F5FD94F97BC258ull;
constexpr uint64_t kOffsetInWorld = 0x4F1ED7B7E7660CD7ull;
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFull;
constexpr uint64_t kDeleteVehicle = 0x73B58F071DF56F62ull;
constexpr uint64_t kDeleteEntity = 0x42E65B68B32C7387ull;
constexpr uint64_t kVehiclePedIsUsing = 0xE5D157829F6B52FEull;
constexpr uint64_t kIsPedInAnyVehicle = 0xE2DA35F466854298ull;
constexpr uint64_t kPedInVehicleSeat = 0x8F49AC9944BF22DDull;
constexpr uint64_t kIsModelAPed = 0x292E82253C0F6216ull;
constexpr uint64_t kIsModelAVehicle = 0xD21824F5CAB09D98ull;
constexpr uint64_t kIsModelABoat = 0xA48BC4EA86630383ull;
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ull;
constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ull;
constexpr uint64_t kHasModelLoaded = 0x622A2E49ED7C4747ull;
constexpr uint64_t kReleaseModel = 0xD742B065B5269106ull;
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ull;
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ull;  // GET_WATER_HEIGHT_NO_WAVES
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBull;
constexpr uint64_t kNearbyPeds = 0x8173B594DC070A03ull;
constexpr uint64_t kNearbyVehicles = 0x05DEF27D30079634ull;
constexpr uint64_t kClosestPed = 0x58807E9B3CC54789ull;
constexpr uint64_t kClosestVehicle = 0xC9BAE7E4AD0BA2FCull;
constexpr uint64_t kScreenFromWorld = 0x3374F13934AF2850ull;
constexpr uint64_t kRenderedCamCoord = 0x13D4BE90ACAD1FDAull;
constexpr uint64_t kRenderedCamRot = 0x7A22D9359FD97A42ull;
constexpr uint64_t kRenderedCamFov = 0xE1AF7095FB508868ull;
constexpr float kDegToRad = 0.017453292f;

// g_misses counts the worldToScreen calls that got no point before the native's first success, and
// g_hit remembers that success. Both keep their values until resetProjection.
int g_misses = 0;
bool g_hit = false;
float defaultAspect() { return 16.0f / 9.0f; }
float (*g_aspect)() = defaultAspect;

// Does not test for a zero handle itself; entityExists adds that test.
bool askEntity(uint64_t id, const Entity& e) {
  begin(id);
  push(e);
  return readBool(call());
}
// Model 0 is answered without a call. The result is read with readByteBool here, while the entity
// questions use readBool.
bool askModel(uint64_t id, uint64_t model) {
  if (model == 0) return false;
  begin(id);
  push(model);
  return readByteBool(call());
}
Vector3 coordsOf(const Entity& e) {
  begin(kGetEntityCoords);
  push(e);
  push(false);
  return readVector(call());
}
Entity vehicleOf(const Entity& ped) {
  begin(kVehiclePedIsUsing);
  push(ped);
  push(false);
  return readEntity(call());
}
bool contains(const std::vector<Entity>& list, const Entity& e) {
  return std::find(list.begin(), list.end(), e) != list.end();
}

// The game's array object: count at byte 16, 16-byte entries from byte 40.
// False when it cannot be read or holds more than 512.
bool readArray(const uint8_t* area, std::vector<Entity>* out) {
  // The first 8 bytes of the area hold the address of the array object, not the object itself.
  uint64_t object;
  memcpy(&object, area, 8);
  const uint8_t* p = (const uint8_t*)(uintptr_t)object;
  // These 48 bytes cover the count at bytes 16 to 23. The entries get their own check once the
  // count is known: 3 entries need 48 bytes from byte 40, and 512, the most accepted, need 8192.
  if (!carry::isReadable(p, 48)) return false;
  uint64_t count;
  if (!carry::guardedCopy(p + 16, &count, 8)) return false;
  if (count > 512) return false;
  if (count && !carry::isReadable(p + 40, (size_t)count * 16)) return false;
  // Copied into a local list first, so a failed read leaves the caller's list as it was. A count
  // of 0 succeeds with an empty list.
  std::vector<Entity> got((size_t)count);
  if (count && !carry::guardedCopy(p + 40, got.data(), (size_t)count * 16)) return false;
  *out = std::move(got);
  return true;
}

// The call's return value is ignored: the outcome is whatever it leaves in area, which starts
// zeroed. The trailing -1 is pushed for peds and left out for vehicles.
bool askNearby(uint64_t id, const Entity& centre, bool withMinusOne, std::vector<Entity>* out) {
  alignas(16) uint8_t area[64] = {};
  begin(id);
  push(centre);
  push((const void*)area);
  if (withMinusOne) push(int32_t(-1));
  call();
  return readArray(area, out);
}

// Gathers one list for nearby, so that the array and the probes go through the same filter. The
// player, kept ped, centre and, for vehicles, the player's own car must be set before the first
// offer, which compares with them.
struct Search {
  bool peds;
  Entity player, own;
  Vector3 centre;
  float radius;
  size_t most;
  std::vector<Entity> found;
  Entity kept;

  // Comparisons come before native calls, so most rejections are cheap, and existence is asked
  // before type and position. Once the list is full, later candidates are dropped even when they
  // are nearer.
  void offer(const Entity& c) {
    if (found.size() >= most) return;
    if (peds ? c == player : c == own) return;
    if (isUnlisted(c, kept)) return;
    if (contains(found, c)) return;
    if (!askEntity(kDoesEntityExist, c)) return;
    if (peds) {
      if (!askEntity(kIsEntityAPed, c) || askEntity(kIsPedAPlayer, c)) return;
    } else if (!askEntity(kIsEntityAVehicle, c)) {
      return;
    }
    if (distance(centre, coordsOf(c)) > radius) return;
    found.push_back(c);
  }
};

// Index -1 is the centre; 0 to 7 lie on a ring at 0.6 of the radius, 45 degrees apart. With radius
// 100, index 0 is 60 m along x and index 2 is 60 m along y.
Vector3 probeAt(const Vector3& p, int i, float radius) {
  if (i < 0) return p;
  const float a = (float)i * 0.785398f;
  return {p.x + std::cos(a) * 0.6f * radius, p.y + std::sin(a) * 0.6f * radius, p.z, p.w};
}

// Each probe yields at most one entity, so nine is the ceiling whatever the limit allows. With
// radius 100, a probe on the ring searches 50 m around a point 60 m out and can reach 110 m; offer
// cuts that back to 100 and drops what two overlapping probes both return.
void probe(Search& s) {
  for (int i = -1; i <= 7 && s.found.size() < s.most; ++i) {
    const Vector3 at = probeAt(s.centre, i, s.radius);
    if (s.peds) {
      alignas(16) uint8_t slot[16] = {};
      begin(kClosestPed);
      push(at);
      push(0.5f * s.radius);
      push(true);
      push(true);
      push((const void*)slot);
      push(false);
      push(false);
      push(false);
      push(false);
      if (readBool(call())) {
        Entity e;
        memcpy(&e, slot, 16);
        s.offer(e);
      }
    } else {
      begin(kClosestVehicle);
      push(at);
      push(0.5f * s.radius);
      push(uint64_t(0));
      push(int32_t(70));
      s.offer(readEntity(call()));
    }
  }
}

std::vector<Entity> nearby(bool peds, float radius, int most) {
  Search s{peds, playerPed(), {}, {}, radius, (size_t)std::max(most, 0), {}, {}};
  if (s.player.zero()) return {};
  s.kept = keptStoryPed();
  s.centre = coordsOf(s.player);
  if (!peds) s.own = vehicleOf(s.player);
  const uint64_t native = peds ? kNearbyPeds : kNearbyVehicles;
  std::vector<Entity> array;
  // An array that was read but is empty counts as the answer. The probes run when the native is
  // absent or its array cannot be read.
  if (hasNative(native) && askNearby(native, s.player, peds, &array)) {
    for (const Entity& e : array)
      if (!e.zero()) s.offer(e);
  } else {
    probe(s);
  }
  // Peds are put nearest first; vehicles stay in the order found. Distances are measured once up
  // front, so the comparison calls no natives, and equal distances keep their order. The limit was
  // applied while collecting, so this orders the chosen peds and does not choose them.
  if (peds) {
    std::vector<float> d(s.found.size());
    std::vector<size_t> order(s.found.size());
    for (size_t i = 0; i < s.found.size(); ++i) {
      d[i] = distance(s.centre, coordsOf(s.found[i]));
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return d[x] < d[y]; });
    std::vector<Entity> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(s.found[i]);
    s.found.swap(sorted);
  }
  return s.found;
}

// Has no radius, no sorting and no probes to fall back on: entries keep the array's order, and a
// centre that does not exist, an absent native or an unreadable array gives an empty list. A
// negative limit counts as 0.
std::vector<Entity> near(bool peds, const Entity& centre, int most) {
  std::vector<Entity> out;
  const uint64_t native = peds ? kNearbyPeds : kNearbyVehicles;
  if (!entityExists(centre) || !hasNative(native)) return out;
  const Entity player = playerPed();
  const Entity own = peds ? Entity{} : vehicleOf(player);
  const Entity kept = keptStoryPed();
  std::vector<Entity> array;
  if (!askNearby(native, centre, peds, &array)) return out;
  for (const Entity& e : array) {
    if (e.zero() || out.size() >= (size_t)std::max(most, 0) || isUnlisted(e, kept)) continue;
    if (peds) {
      if (e == player || e == centre) continue;
      if (!askEntity(kDoesEntityExist, e) || !askEntity(kIsEntityAPed, e) || askEntity(kIsPedAPlayer, e)) continue;
    } else {
      if (e == own) continue;
      if (!askEntity(kDoesEntityExist, e) || !askEntity(kIsEntityAVehicle, e)) continue;
    }
    out.push_back(e);
  }
  return out;
}

float dot(float ax, float ay, float az, float bx, float by, float bz) { return ax * bx + ay * by + az * bz; }

// Projects the point with the rendered camera's position, rotation and field of view. Behind the
// camera x and y stay untouched; for a point merely off the screen they are written and the result
// is still false.
bool ownProjection(const Vector3& point, float* x, float* y) {
  begin(kRenderedCamCoord);
  const Vector3 c = readVector(call());
  begin(kRenderedCamRot);
  push(int32_t(2));
  const Vector3 rot = readVector(call());
  begin(kRenderedCamFov);
  float fov = readFloat(call());
  // Written as a negated range so that a NaN, which fails both comparisons, also becomes 50.
  if (!(fov > 1.0f && fov < 170.0f)) fov = 50.0f;
  const float k = rotationsInDegrees() ? kDegToRad : 1.0f;
  const float pitch = rot.x * k, yaw = rot.z * k;
  // Forward, right and up axes of the camera, without roll. At yaw 0 and pitch 0 they are +y, +x
  // and +z.
  const float fx = -std::sin(yaw) * std::cos(pitch), fy = std::cos(yaw) * std::cos(pitch), fz = std::sin(pitch);
  const float rx = std::cos(yaw), ry = std::sin(yaw), rz = 0.0f;
  const float ux = std::sin(pitch) * std::sin(yaw), uy = -std::sin(pitch) * std::cos(yaw), uz = std::cos(pitch);
  const float dx = point.x - c.x, dy = point.y - c.y, dz = point.z - c.z;
  const float depth = dot(fx, fy, fz, dx, dy, dz);
  // Keeps the divisions below away from zero and from points behind the camera.
  if (depth < 0.2f) return false;
  const float t = std::tan(fov * 0.5f * kDegToRad);
  // With a field of view of 90 degrees t is 1: a point 10 m ahead and 5 m up gets sy = 0.5 - 0.5 *
  // 5 / 10 = 0.25, a quarter down from the top. The aspect divides only the horizontal part, so
  // the field of view is taken as vertical.
  const float sx = 0.5f + 0.5f * dot(rx, ry, rz, dx, dy, dz) / (g_aspect() * t * depth);
  const float sy = 0.5f - 0.5f * dot(ux, uy, uz, dx, dy, dz) / (t * depth);
  *x = sx;
  *y = sy;
  return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
}
}  // namespace

Entity playerPed() {
  begin(kPlayerPedId);
  return readEntity(call());
}

int playerIndex() {
  begin(kGetPlayerIndex);
  return readInt(call());
}

bool entityExists(const Entity& e) { return !e.zero() && askEntity(kDoesEntityExist, e); }
bool isPed(const Entity& e) { return entityExists(e) && askEntity(kIsEntityAPed, e); }
Vector3 entityCoords(const Entity& e) { return coordsOf(e); }

float entityHeading(const Entity& e) {
  begin(kGetEntityHeading);
  push(e);
  return readFloat(call());
}

uint64_t entityModel(const Entity& e) {
  if (e.zero()) return 0;
  begin(kGetEntityModel);
  push(e);
  return call()[0];
}

void setEntityCoords(const Entity& e, const Vector3& p) {
  begin(kSetEntityCoords);
  push(e);
  push(p);
  push(false);
  push(false);
  push(false);
  push(false);
  push(-1.0f);
  call();
}

Vector3 offsetFromEntity(const Entity& e, float x, float y, float z) {
  begin(kOffsetInWorld);
  push(e);
  push(makeVector3(x, y, z));
  return readVector(call());
}

// An entity that is already gone counts as success. On failure the caller's handle is kept, so it
// can try again.
bool deleteEntity(Entity& e) {
  if (!entityExists(e)) {
    e = {};
    return true;
  }
  if (e == playerPed()) return false;
  begin(kSetMissionEntity);
  push(e);
  push(true);
  push(true);
  call();
  // The delete natives take a pointer to the handle, so they get a copy; e must stay intact for
  // the existence checks that follow.
  Entity copy = e;
  const uint64_t how = askEntity(kIsEntityAPed, e) ? kDeletePed
                       : askEntity(kIsEntityAVehicle, e) ? kDeleteVehicle
                                                          : kDeleteEntity;
  begin(how);
  push((const void*)&copy);
  call();
  // When the native for the entity's type leaves it standing, the general one gets a second try
  // with a fresh copy.
  if (askEntity(kDoesEntityExist, e)) {
    copy = e;
    begin(kDeleteEntity);
    push((const void*)&copy);
    call();
  }
  if (askEntity(kDoesEntityExist, e)) return false;
  e = {};
  return true;
}

Entity playerVehicle() { return vehicleOf(playerPed()); }

Entity playerVehicleOrPed() {
  const Entity v = playerVehicle();
  return v.zero() ? playerPed() : v;
}

// Being in a vehicle is not enough: the ped in seat -1 must be the player, so a passenger gets
// false.
bool playerIsDriving() {
  const Entity ped = playerPed();
  begin(kIsPedInAnyVehicle);
  push(ped);
  push(false);
  push(false);
  push(false);
  if (!readBool(call())) return false;
  const Entity v = vehicleOf(ped);
  if (v.zero() || !askEntity(kDoesEntityExist, v)) return false;
  begin(kPedInVehicleSeat);
  push(v);
  push(int32_t(-1));
  return readEntity(call()) == ped;
}

bool isPedModel(uint64_t model) { return askModel(kIsModelAPed, model); }
bool isVehicleModel(uint64_t model) { return askModel(kIsModelAVehicle, model); }
bool isBoatModel(uint64_t model) { return askModel(kIsModelABoat, model); }
bool isModelValid(uint64_t model) { return askModel(kIsModelValid, model); }

// With ms 120 it checks at 0, 50 and 100, waits after each failed check and looks a last time
// after 150 ms; with ms 0 it requests and checks once. The request is repeated after each wait.
// The model is not released here, not even on a timeout.
bool loadModel(uint64_t model, int ms) {
  if (model == 0) return false;
  auto request = [&] {
    begin(kRequestModel);
    push(model);
    push(false);
    call();
  };
  request();
  for (int elapsed = 0; elapsed < ms; elapsed += 50) {
    if (askModel(kHasModelLoaded, model)) return true;
    hookapi::scriptWait(50);
    request();
  }
  return askModel(kHasModelLoaded, model);
}

void releaseModel(uint64_t model) {
  if (model == 0) return;
  begin(kReleaseModel);
  push(model);
  call();
}

float distance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {
// The first ground a probe started at the point finds below it.
bool probeGround(const Vector3& point, float* out) {
  // The native writes through both pointers; just the first 4 bytes of height are used, as a
  // float.
  alignas(16) uint8_t height[16] = {};
  alignas(16) uint8_t normal[16] = {};
  begin(kGroundZ);
  push(point);
  push((const void*)height);
  push((const void*)normal);
  if (!readBool(call())) return false;
  float h;
  memcpy(&h, height, 4);
  *out = h;
  return std::isfinite(h);
}
}  // namespace

// The point's own z is replaced, so the ground found can lie above where the point was;
// surfaceBelow keeps z and avoids that.
bool groundZ(Vector3 point, float* out) {
  point.z = 1000.0f;
  return probeGround(point, out);
}

// For a point at z 10 with ground at 2, water at 5 gives 5 and onWater true, while water at 12 is
// over the point and gives the ground, 2. Without any ground, water at 5 still counts. On false
// neither output is written; onWater may be null.
bool surfaceBelow(const Vector3& point, float* out, bool* onWater) {
  float ground = 0.0f;
  const bool found = probeGround(point, &ground);
  bool wet = false;
  float water = 0.0f;
  if (hasNative(kWaterHeight)) {
    alignas(16) uint8_t buffer[16] = {};
    begin(kWaterHeight);
    push(point);
    push((const void*)buffer);
    if (readBool(call())) {
      memcpy(&water, buffer, 4);
      // A surface over the point (it is under the water) is not under it.
      wet = std::isfinite(water) && water <= point.z && (!found || water > ground);
    }
  }
  if (!found && !wet) return false;
  *out = wet ? water : ground;
  if (onWater) *onWater = wet;
  return true;
}

std::vector<Entity> nearbyPeds(float radius, int most) { return nearby(true, radius, most); }
std::vector<Entity> nearbyVehicles(float radius, int most) { return nearby(false, radius, most); }
std::vector<Entity> pedsNear(const Entity& centre, int most) { return near(true, centre, most); }
std::vector<Entity> vehiclesNear(const Entity& centre, int most) { return near(false, centre, most); }

// Until the native first succeeds, each failure is answered by ownProjection, and after 600
// failures the native is no longer asked.
bool worldToScreen(const Vector3& point, float* x, float* y) {
  if (hasNative(kScreenFromWorld) && g_misses < 600) {
    alignas(16) uint8_t sx[16] = {};
    alignas(16) uint8_t sy[16] = {};
    begin(kScreenFromWorld);
    push(point);
    push((const void*)sx);
    push((const void*)sy);
    if (readBool(call())) {
      float fx, fy;
      memcpy(&fx, sx, 4);
      memcpy(&fy, sy, 4);
      if (fx >= 0.0f && fx <= 1.0f && fy >= 0.0f && fy <= 1.0f) {
        *x = fx;
        *y = fy;
        g_hit = true;
        return true;
      }
    }
  }
  // The native is known to work, so its failure means the point is off the screen and the own
  // calculation must not overrule it.
  if (g_hit) return false;
  ++g_misses;
  return ownProjection(point, x, y);
}

// Null brings back 16:9. The function is called anew for each own projection, so a resized window
// is followed if the source follows it.
void setAspectSource(float (*aspect)()) { g_aspect = aspect ? aspect : defaultAspect; }
void resetProjection() {
  g_misses = 0;
  g_hit = false;
}

}  // namespace game
