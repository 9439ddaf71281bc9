/*
 * Answers game native calls from a table that binds each id to a small function working on the
 * entity store, the settings, the terrain areas and the list of known models. native finds the
 * row, takes the one mutex and runs the function, so the helpers in the unnamed namespace count on
 * the lock being held. configure changes the settings from text, place puts peds and vehicles
 * around the player, and reset brings settings and records back to their start. Model loading,
 * terrain streaming and line-of-sight results wait for world::frame() to advance, while the
 * running clock follows the weather module's epoch.
 */
#include "testgame/worldtable.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/gamemodels.h"
#include "testgame/world_custody.h"
#include "testgame/gameobjects.h"
#include "testgame/modeltable.h"
#include "testgame/weather.h"
#include "testgame/world_placement.h"

namespace worldtable {
namespace {
using world::Entity;
using entities::State;

constexpr float kDegToRad = 0.017453292f;

// Models the world knows, by key: what kind of thing each one is.
struct Model {
  uint64_t key;
  // With all three false the key still counts as a valid model, but as neither ped nor vehicle.
  bool ped, vehicle, boat;
};
// These keys are written out; knownModels() copies them and adds the ones hashed from names.
const Model kModels[] = {
    {entities::kPlayerModel, true, false, false},
    {0x1111, true, false, false},
    {0x1112, true, false, false},  // ped models of the clothing system to copy or swap
    {0x1113, true, false, false},
    {0x1114, true, false, false},  // its peds have no base body
    {0x2222, false, true, false},
    {0x2223, false, true, true},
    {0x3333, false, false, false},
    {0x2224, false, true, false},  // a heavy vehicle
    {0x2225, false, true, false},  // a vehicle that sinks
    {0x6B13B6B43F959856, true, false, false},  // Lucia
    {0x4A534E4F55544631, true, false, false},  // an outfit model of Jason's
    {0x4C5543494F555431, true, false, false},  // an outfit model of Lucia's
    {0xCD618C56171950A2, false, false, false},  // marked bills (known by key only)
};

// Synthetic weapons and their groups (joaat of the group names).
struct Weapon {
  uint32_t hash, group;
};
const Weapon kWeapons[] = {
    {0x5595784F, 0xA00FC1E4},  // unarmed, GROUP_UNARMED
    {0x1B06D571, 0x18D5FA97},  // a pistol, GROUP_PISTOL
    {0x99B507EA, 0xD49321D4},  // a knife, GROUP_MELEE
    {0x93E220BD, 0x5C4C5883},  // a grenade, GROUP_THROWN
};

// A probe as it was asked for. Nothing is traced until GET_SHAPE_TEST_RESULT reads it, so the
// answer depends on where entities stand at that moment. Its handle is its index in tests plus
// one, which leaves 0 free for no such test.
struct ShapeTest {
  int64_t frame;
  float from[3], to[3];
  int32_t flags;
  Entity ignored;
};

// The member defaults are the start state: reset() assigns a fresh Settings, so a new field needs
// its default here and no line there.
struct Settings {
  // -1 reports the number of entities found; zero or more replaces the reported count and leaves
  // the entries as they are.
  int64_t nearbyCount = -1;
  int64_t nearbyReach = 0;  // metres from the centre entity; 0 every distance
  bool nearbyUnreadable = false;
  bool camRadians = false;
  bool camRendering = true;
  // 0 aims at nothing, -1 at the player's ped, N at the Nth entity of entities::all(), counted
  // from 1; an N past the end of the list aims at nothing.
  int64_t aimAt = 0;
  bool freeAiming = false;
  bool waypoint = false;
  float waypointAt[3] = {250.0f, -420.0f, 0.0f};
  // Hours times 100 plus minutes, so 1230 is 12:30.
  int32_t clock = 1230;
  bool clockRuns = false;    // the clock runs on with the clock's epoch
  int64_t clockEpoch = 0;    // the epoch when clock or clock-runs was set
  uint64_t clockSerial = 0;  // SET_CLOCK_TIME calls made before that
  // Frames from the first request until a model counts as loaded, for models without a row in the
  // model table.
  int64_t modelFrames = 3;
  float fov = 50.0f;
  bool camAway = false;
  int64_t blipAttach = 1;  // 1: the game's bind (a new blip that follows); else the answer itself
  bool blipAttachFail = false;  // the bind removes the blip and answers 0
  int64_t losFrames = 0;   // frames until a line-of-sight result is ready
  int64_t vehicleCalibrationFrom = 0;  // buffalo is unknown before this frame
  int64_t pedCalibrationFrom = 0;      // player_story000_00 is unknown before this frame
  float aspect = 16.0f / 9.0f;  // the rendered picture's width over its height
  int32_t placedPopulation = 5;   // population type of the peds "peds N" places
  int64_t placedSeated = 0;       // the placed ped (1 the nearest) that sits in a car of its own; 0 none
  bool slope = false;             // the ground west of the player rises 2 m
  bool hill = false;              // the ground west of the player climbs a hill
};

// Guards the settings and the records below. A std::mutex cannot be locked twice by one thread, so
// code running under native must use groundAt, clockNow and the like, not the public functions
// that lock.
std::mutex mutex;
Settings settings;

// The time of day: the clock setting, or what a SET_CLOCK_TIME since set; with
// clock-runs on it runs on with the clock's epoch (and stands while paused).
int32_t clockNow() {
  // A SET_CLOCK_TIME counts only if its serial is beyond the one stored with the setting, so the
  // later of the two decides.
  int32_t base = settings.clock;
  int64_t from = settings.clockEpoch;
  uint64_t serial = 0;
  int h = 0, m = 0;
  int64_t at = 0;
  if (tgweather::lastClockSet(&serial, &h, &m, &at) && serial > settings.clockSerial) base = h * 100 + m, from = at;
  if (!settings.clockRuns) return base;
  // Counts in minutes since midnight and folds back to hours and minutes. Base 2350 with 1200
  // seconds gone is 1430 + 20 = 1450 minutes: hour 24 wraps to 0, minute 10, so the result is 10,
  // meaning 00:10. The max keeps an epoch before the start from turning the clock back.
  const int64_t minutes = (base / 100) * 60 + base % 100 + std::max<int64_t>(0, tgweather::epochSeconds() - from) / 60;
  return (int32_t)((minutes / 60 % 24) * 100 + minutes % 60);
}
std::map<uint64_t, int64_t> requested;  // model: frame first requested
std::vector<ShapeTest> tests;
uint64_t modelAsks = 0;
// The nearby array object: count at 16, entries from 40.
alignas(16) uint8_t arrayObject[40 + 600 * 16];
// Allocated on first need and kept for later calls; reset() leaves it in place.
void* noAccess = nullptr;

using callargs::Call;

// Asks the system about the region that holds p. It must be committed and read-write, and all n
// bytes must end inside it; a range that runs on into the next region is refused even if that one
// takes writes too.
bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// memcpy lets the target be unaligned for T. A target that fails the check is skipped silently,
// and the effects still report their result.
template <typename T>
void write(void* p, const T& v) {
  if (writable(p, sizeof v)) memcpy(p, &v, sizeof v);
}

// The key is the first 64-bit half of the hash of the lower-case name, so spellings that differ
// only in case share a key. The cast matters because tolower is undefined for negative values
// other than EOF.
uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
// The table's models and the named models this build has.
const std::vector<Model>& knownModels() {
  // Built once on first use and constant afterwards, so the pointers that model() returns into it
  // stay good.
  static const std::vector<Model> list = [] {
    std::vector<Model> l(std::begin(kModels), std::end(kModels));
    for (const gamemodels::GamePed& p : gamemodels::kGamePeds)
      if (p.valid) l.push_back({nameKey(p.name), true, false, false});
    for (uint32_t id : custody::kOtherCharacters) l.push_back({custody::characterModel(id), true, false, false});
    for (const gamemodels::GameVehicle& v : gamemodels::kGameVehicles)
      if (v.valid) l.push_back({nameKey(v.name), false, true, v.boat});
    // An object that carries a key of its own is not added here, so it is known only if another
    // source lists that key.
    for (const gameobjects::GameObject& o : gameobjects::kGameObjects)
      if (!o.key) l.push_back({nameKey(o.name), false, false, false});
    for (const char* cash : {"prop_am_com_cash_roll_pocket_01a", "prop_am_com_cash_clip_pocket_01b",
                             "prop_am_com_cash_envelope_pocket_01a"})
      l.push_back({nameKey(cash), false, false, false});
    // A vehicle the game has that the menu's list leaves out.
    l.push_back({nameKey("banshee"), false, true, false});
    // Rows known only while loaded are left to lateModel().
    for (const modeltable::Row& r : modeltable::kRows)
      if (!r.lateKnown) l.push_back({nameKey(r.name), r.kind == modeltable::kPed, r.kind == modeltable::kVehicle, false});
    return l;
  }();
  return list;
}
// The two keys that the calibration settings can hide until a chosen frame.
constexpr uint64_t kBuffalo = 0x4A107770FE63D53Aull, kLuciaModel = 0x6B13B6B43F959856ull;
// Hashes the row names anew on each lookup. The result points into modeltable::kRows, and
// lateModel() relies on that to work out the row's index.
const modeltable::Row* tableRow(uint64_t key) {
  for (const modeltable::Row& r : modeltable::kRows)
    if (nameKey(r.name) == key) return &r;
  return nullptr;
}
// Without a request the answer is false even when 0 frames are needed. With the default of 3, a
// model first requested in frame 10 is loaded from frame 13 on.
bool loaded(uint64_t key) {
  const modeltable::Row* row = tableRow(key);
  // A negative count marks a model that never finishes loading, however long ago it was requested.
  if (row && row->loadFrames < 0) return false;
  const int64_t frames = row ? row->loadFrames : settings.modelFrames;
  auto it = requested.find(key);
  return it != requested.end() && world::frame() - it->second >= frames;
}
// A model the game knows only while it is loaded.
const Model* lateModel(uint64_t key) {
  // One slot for each row of the model table, so pointers handed out for different models do not
  // overwrite each other.
  static Model late[sizeof modeltable::kRows / sizeof modeltable::kRows[0]];
  const modeltable::Row* row = tableRow(key);
  // SET_MODEL_AS_NO_LONGER_NEEDED erases the request, so such a model becomes unknown again from
  // then on.
  if (!row || !row->lateKnown || !loaded(key)) return nullptr;
  Model& m = late[row - modeltable::kRows];
  m = {key, row->kind == modeltable::kPed, row->kind == modeltable::kVehicle, false};
  return &m;
}
// The two calibration gates have to stand before the search of the fixed list, which would
// otherwise find a listed key in any frame.
const Model* model(uint64_t key) {
  if (const Model* m = lateModel(key)) return m;
  if (key == kBuffalo && world::frame() < settings.vehicleCalibrationFrom) return nullptr;
  if (key == kLuciaModel && world::frame() < settings.pedCalibrationFrom) return nullptr;
  for (const Model& m : knownModels())
    if (m.key == key) return &m;
  return nullptr;
}

// An entity whose model the game refuses to delete.
bool keptAlive(const Entity& e) {
  // Only DELETE_ENTITY asks this; DELETE_PED and DELETE_VEHICLE go by kind alone. A model without
  // a table row may be deleted.
  uint64_t m = 0;
  entities::with(e, [&](State& s) { m = s.model; });
  const modeltable::Row* row = tableRow(m);
  return row && row->keepsAlive;
}

// A value read from an entity's state, or the fallback when it is gone.
template <typename T>
T read(const Entity& e, T (*get)(const State&), T fallback) {
  // out keeps the fallback unless with() runs the callback. Callers spell out T, because it cannot
  // be deduced from a lambda; once T is fixed, the lambda converts to the function pointer.
  T out = fallback;
  entities::with(e, [&](State& s) { out = get(s); });
  return out;
}
// False for an entity that is gone, so a true answer also means it exists.
bool isKind(const Entity& e, entities::Kind k) {
  bool out = false;
  entities::with(e, [&](State& s) { out = s.kind == k; });
  return out;
}
// Callers hand in four floats, as they do wherever this code calls entities::position, though only
// the first three are used.
void playerPos(float* p) { entities::position(world::player(), p); }

float dist(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The vehicle whose seats hold the ped, else the world's player vehicle setting.
Entity vehicleOf(const Entity& ped) {
  // A seat wins over the setting: a player put in a seat is reported in that vehicle even if
  // world::playerVehicle() names another. Other peds have no fallback. An entity is empty when
  // both its halves are zero.
  const Entity v = entities::seatHolder(ped);
  if (v.a || v.b) return v;
  return entities::isPlayer(ped) ? world::playerVehicle() : Entity{0, 0};
}

// The closest entity of a kind within radius of p (the player's ped left out), or zero.
Entity closest(entities::Kind kind, const float* p, float radius) {
  Entity best{0, 0};
  // Serves as the limit first and as the best distance so far after that. With <= an entity
  // exactly at the radius counts, and of two equally near ones the later in the list wins.
  float bestD = radius;
  for (const Entity& e : entities::all()) {
    float q[4];
    if (!isKind(e, kind) || !entities::position(e, q)) continue;
    const float d = dist(p, q);
    if (d <= bestD) best = e, bestD = d;
  }
  return best;
}

// A tilted plane: 29 m at x 100, y -200, rising 1 cm a metre with x and 2 cm a metre with y. At x
// 200, y -100 it gives 29 + 1 + 2 = 32.
float ground(float x, float y) { return 29.0f + 0.01f * (x - 100.0f) + 0.02f * (y + 200.0f); }

// Terrain areas over the ground plane (x, y rectangles), for the teleport:
// where the ground streams in late, where collision is never reported, a
// seabed with no water surface, an open sea without ground, a soft floor that
// an unfrozen entity sinks through, a roof over the street, a lake with its
// bed under the surface. Beyond 12 km the map ends: nothing at all.
enum TerrainKind { kPlane, kStreaming, kUnreported, kSeabed, kSoftFloor, kOpenSea, kRoof, kLake, kOffMap };
struct Terrain {
  TerrainKind kind;
  // The low corner and then the high corner; a point on the edge is inside.
  float x0, y0, x1, y1;
};
// terrainAt() returns the first area that matches, so order would matter if two overlapped.
// streamAsked runs parallel to this array by index.
const Terrain kTerrain[] = {
    {kStreaming, 1000, 1000, 1400, 1400},
    {kUnreported, 2000, -200, 2400, 200},
    {kSeabed, 3000, -200, 3400, 200},
    {kSoftFloor, 4000, -200, 4400, 200},
    {kOpenSea, 6000, -2000, 9000, 2000},
    {kRoof, 497, -215, 530, -185},  // a roof 12 m over the street
    {kLake, 600, -250, 700, -150},
};
constexpr size_t kTerrainCount = sizeof kTerrain / sizeof kTerrain[0];
constexpr float kMapEdge = 12000.0f;
constexpr float kSeabedZ = -3.0f, kSoftFloorZ = 12.0f, kRoofHeight = 12.0f;
constexpr float kLakeBedZ = 20.0f, kLakeSurfaceZ = 27.0f;
// Frames after the first collision request in a streaming area until its
// ground is reported, and until its collision counts as loaded.
constexpr int64_t kStreamFrames = 30, kLoadFrames = 45;
constexpr float kSinkPerFrame = 1.0f;
// Needs one -1 for each area above. If an area is added without one, its element starts at 0 and
// reads as a request made in frame 0.
int64_t streamAsked[kTerrainCount] = {-1, -1, -1, -1, -1, -1, -1};  // frame of the first request, -1 none

int terrainAt(float x, float y) {
  for (size_t i = 0; i < kTerrainCount; ++i) {
    const Terrain& t = kTerrain[i];
    if (x >= t.x0 && x <= t.x1 && y >= t.y0 && y <= t.y1) return (int)i;
  }
  return -1;
}
TerrainKind kindAt(float x, float y) {
  // A coordinate of exactly 12000 is still on the map.
  if (std::fabs(x) > kMapEdge || std::fabs(y) > kMapEdge) return kOffMap;
  const int i = terrainAt(x, y);
  return i < 0 ? kPlane : kTerrain[i].kind;
}
// Frames since the area at this place was first asked for. Both a place outside the areas and an
// area without a request give -1, which stays below the thresholds it is compared with.
int64_t streamedFor(float x, float y) {
  const int i = terrainAt(x, y);
  return i < 0 || streamAsked[i] < 0 ? -1 : world::frame() - streamAsked[i];
}
// "slope 1": west of the player's place the ground climbs 2 m over x 95 to 75
// and stays up to x 60 (y -215 to -185). "hill 1": from x 95 it climbs 15 cm
// a metre up to x 40 there.
float slopeRise(float x, float y) {
  if (y < -215 || y > -185) return 0;
  // Tested before the slope, so the hill decides when both are on. At x 85 the hill rises 0.15 *
  // 10 = 1.5 m and the slope 0.1 * 10 = 1 m; at x 70 the hill gives 3.75 m and the slope its full
  // 2 m.
  if (settings.hill && x >= 40 && x <= 95) return 0.15f * (95 - x);
  if (!settings.slope || x < 60 || x > 95) return 0;
  return x >= 75 ? 0.1f * (95 - x) : 2.0f;
}
// The ground height a probe finds there, false for none (yet).
bool groundAt(float x, float y, float* out) {
  // A rise other than 0 is the whole answer and skips the terrain areas; a rise of 0 falls through
  // to them.
  if (const float rise = slopeRise(x, y)) return *out = ground(x, y) + rise, true;
  switch (kindAt(x, y)) {
    case kOffMap:
    case kOpenSea:
      return false;
    case kSeabed:
      return *out = kSeabedZ, true;
    case kSoftFloor:
      return *out = kSoftFloorZ, true;
    case kRoof:
      return *out = ground(x, y) + kRoofHeight, true;
    case kLake:
      return *out = kLakeBedZ, true;
    case kStreaming:
      // An area not asked for gives -1 here, so it has no ground until a request has been made and
      // 30 frames have passed.
      if (streamedFor(x, y) < kStreamFrames) return false;
      return *out = ground(x, y), true;
    // Takes in kUnreported as well: its ground is the ordinary plane, and only collisionLoaded()
    // treats it differently.
    default:
      return *out = ground(x, y), true;
  }
}
// The first ground a probe started at z finds below it: under the roof, the
// street.
bool groundBelowAt(float x, float y, float z, float* out) {
  float g;
  if (!groundAt(x, y, &g)) return false;
  // At x 500, y -200 the street is at 33 m and the roof at 45 m. A probe from 50 finds 45, one
  // from 40 is under the roof and finds 33, and one from 30 is under the street and finds nothing.
  if (z < g && kindAt(x, y) == kRoof) g = ground(x, y);
  if (z < g) return false;
  return *out = g, true;
}
bool collisionLoaded(float x, float y) {
  switch (kindAt(x, y)) {
    case kOffMap:
    case kOpenSea:
    case kUnreported:
      return false;
    case kStreaming:
      // Collision needs 45 frames and ground 30, so for 15 frames a probe finds ground while
      // collision still counts as not loaded.
      return streamedFor(x, y) >= kLoadFrames;
    default:
      return true;
  }
}

// The gameplay camera: 4 m behind the player's ped (which faces -x, heading
// 90) and 1.2 m up, looking at the ped's origin + 0.4 m (cam-away: the other
// way). rot in degrees.
void camera(float* pos, float* rotDeg) {
  float p[4];
  playerPos(p);
  // The offset runs along the world's x axis and does not turn with the ped's heading.
  pos[0] = p[0] + 4.0f, pos[1] = p[1], pos[2] = p[2] + 1.2f;
  const float dx = p[0] - pos[0], dy = p[1] - pos[1], dz = p[2] + 0.4f - pos[2];
  const float flat = std::sqrt(dx * dx + dy * dy);
  // With dx -4, dy 0 and dz 0.4 - 1.2 = -0.8 the pitch is atan2(-0.8, 4), about -11.3 degrees, and
  // the yaw atan2(4, 0) = 90. Cam-away makes the yaw 270, which is not wrapped.
  rotDeg[0] = std::atan2(dz, flat) / kDegToRad;
  rotDeg[1] = 0;
  rotDeg[2] = std::atan2(-dx, dy) / kDegToRad + (settings.camAway ? 180.0f : 0.0f);
}
// The camera as the game's natives report it. project() calls camera() instead, because it
// converts from degrees itself and must not depend on the reported unit.
void cameraInUnits(float* pos, float* rot) {
  camera(pos, rot);
  if (settings.camRadians)
    for (int i = 0; i < 3; ++i) rot[i] *= kDegToRad;
}

// The rendered camera's projection (the game's own answer).
bool project(const float* point, float* sx, float* sy) {
  float c[3], r[3];
  camera(c, r);
  const float pitch = r[0] * kDegToRad, yaw = r[2] * kDegToRad;
  // Forward, right and up axes of the view. Yaw 0 looks along +y and yaw 90 along -x: at yaw 90
  // and pitch 0, f is (-1, 0, 0), rt is (0, 1, 0) and u is (0, 0, 1).
  const float f[3] = {-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
  const float rt[3] = {std::cos(yaw), std::sin(yaw), 0};
  const float u[3] = {std::sin(pitch) * std::sin(yaw), -std::sin(pitch) * std::cos(yaw), std::cos(pitch)};
  const float d[3] = {point[0] - c[0], point[1] - c[1], point[2] - c[2]};
  const float depth = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
  // Drops points behind the camera or less than 20 cm in front of it, which also keeps the
  // divisions below away from zero.
  if (depth < 0.2f) return false;
  // The tangent below runs off towards 180 degrees, so a setting out of range counts as 50 here.
  // GET_FINAL_RENDERED_CAM_FOV still answers the setting itself.
  const float fov = settings.fov > 1.0f && settings.fov < 170.0f ? settings.fov : 50.0f;
  // Half the picture's height at a depth of 1 m, so the field of view is the vertical one and the
  // aspect widens only x. At 50 degrees t is about 0.466: a point 10 m ahead and 4.66 m above the
  // axis lands on the top edge, y 0.
  const float t = std::tan(fov * 0.5f * kDegToRad);
  *sx = 0.5f + 0.5f * (rt[0] * d[0] + rt[1] * d[1] + rt[2] * d[2]) / (settings.aspect * t * depth);
  *sy = 0.5f - 0.5f * (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / (t * depth);
  // Both outputs are filled even when the point lies outside the picture; only the return value
  // tells the two cases apart.
  return *sx >= 0 && *sx <= 1 && *sy >= 0 && *sy <= 1;
}

// Fills the array object with the entities of a kind (the centre left out).
void nearby(const Call& k, entities::Kind kind) {
  const Entity centre = k.e(0);
  void* area = k.ptr(2);
  // Asks for 64 writable bytes, though only the first 8 are filled, with the array's address. If
  // the check fails nothing is written.
  if (!writable(area, 64)) return;
  if (settings.nearbyUnreadable) {
    // The address is real but its page allows no access, so reading through it faults.
    if (!noAccess) noAccess = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    const uint64_t a = (uint64_t)(uintptr_t)noAccess;
    memcpy(area, &a, 8);
    return;
  }
  uint64_t n = 0;
  float at[4] = {};
  // Without a position for the centre there is nothing to measure from, and the distance filter is
  // off.
  const bool reach = settings.nearbyReach > 0 && entities::position(centre, at);
  for (const Entity& e : entities::all()) {
    // The array object is 40 + 600 * 16 bytes, so the limit of 600 entries is what keeps the copy
    // below inside it.
    if (n >= 600 || !isKind(e, kind) || (e.a == centre.a && e.b == centre.b)) continue;
    float p[4];
    if (reach && (!entities::position(e, p) || dist(p, at) > (float)settings.nearbyReach)) continue;
    memcpy(arrayObject + 40 + n * 16, &e, 16);
    ++n;
  }
  // entities::all() does not list the player's ped, so it is added here when another ped is the
  // centre. It comes last and is not held to the distance filter.
  if (kind == entities::kPed && !entities::isPlayer(centre) && n < 600) {
    const Entity p = world::player();
    memcpy(arrayObject + 40 + n * 16, &p, 16);
    ++n;
  }
  // Changes only the count; entries past those copied in this call hold whatever was there before.
  if (settings.nearbyCount >= 0) n = (uint64_t)settings.nearbyCount;
  memcpy(arrayObject + 16, &n, 8);
  const uint64_t a = (uint64_t)(uintptr_t)arrayObject;
  memcpy(area, &a, 8);
}

// Where along the segment (0 to 1) it enters the entity's model box, or -1.
float boxEntry(const ShapeTest& t, const Entity& e, uint64_t model) {
  float lo[3], hi[3], a[3], b[3];
  // Both ends are moved into the entity's own axes, where its box lies straight however the entity
  // is turned.
  if (!placement::modelBox(model, lo, hi) || !placement::toEntity(e, t.from, a) || !placement::toEntity(e, t.to, b))
    return -1;
  // The part of the segment still inside the slabs seen so far. On one axis, going from -4 to 4
  // through a box of -1 to 1 leaves 0.375 to 0.625. Starting with 0 to 1 rejects boxes behind the
  // start or past the end, and a start inside the box gives 0.
  float s0 = 0, s1 = 1;
  for (int i = 0; i < 3; ++i) {
    const float d = b[i] - a[i];
    // The segment runs parallel to this pair of faces, so there is nothing to divide by: it lies
    // between them for its whole length or misses the box.
    if (std::fabs(d) < 1e-9f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return -1;
      continue;
    }
    float u = (lo[i] - a[i]) / d, v = (hi[i] - a[i]) / d;
    // Moving towards lower values meets the high face first, so the pair is swapped to keep u the
    // entry.
    if (u > v) std::swap(u, v);
    s0 = std::max(s0, u), s1 = std::min(s1, v);
    if (s0 > s1) return -1;
  }
  return s0;
}
// Where along the segment it goes under the ground, or -1.
float groundEntry(const ShapeTest& t) {
  // Where no ground is found the point counts as above it, so a stretch over open sea or an area
  // not yet streamed in is no entry.
  auto above = [&](float s, bool* known) {
    const float x = t.from[0] + s * (t.to[0] - t.from[0]), y = t.from[1] + s * (t.to[1] - t.from[1]);
    const float z = t.from[2] + s * (t.to[2] - t.from[2]);
    float g;
    *known = groundAt(x, y, &g);
    return !*known || z >= g;
  };
  bool known;
  // The segment starts under the ground, so it meets it at once.
  if (!above(0, &known)) return 0;
  // Looks for the first of 64 equal steps that ends under the ground, then narrows the crossing
  // down between that step and the one before. On a 64 m segment a step is 1 m.
  constexpr int kSteps = 64;
  for (int i = 1; i <= kSteps; ++i) {
    float hi = (float)i / kSteps;
    if (above(hi, &known)) continue;
    float lo = (float)(i - 1) / kSteps;
    // Keeps lo above the ground and hi under it while halving the gap 24 times. hi is the result,
    // so the point returned is on the ground's side of the crossing.
    for (int k = 0; k < 24; ++k) {
      const float mid = 0.5f * (lo + hi);
      (above(mid, &known) ? lo : hi) = mid;
    }
    return hi;
  }
  return -1;
}

// The first thing the segment meets: an entity other than ignored (its
// origin within 1 m, or through its model's box), or, when the flags name the
// map (bit 1 of flags other than -1), the ground (zero entity). Flags -1 meet
// entities only, as the stand-in's probes always have. hit: the point; false
// for nothing.
bool blocker(const ShapeTest& t, float* hit, Entity* by) {
  const float d[3] = {t.to[0] - t.from[0], t.to[1] - t.from[1], t.to[2] - t.from[2]};
  const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  std::vector<Entity> all = entities::all();
  // The player's ped is not in entities::all(), and probes have to be able to hit it.
  all.push_back(world::player());
  // Fractions along the segment end at 1, so 2 stands for nothing met yet.
  float best = 2;
  *by = {0, 0};
  for (const Entity& e : all) {
    if (e.a == t.ignored.a && e.b == t.ignored.b) continue;
    float p[4];
    if (!entities::position(e, p)) continue;
    // The point of the segment nearest to the origin, as a fraction held between the ends. A
    // segment of no length uses its start and avoids dividing by zero.
    float s = len2 > 0 ? ((p[0] - t.from[0]) * d[0] + (p[1] - t.from[1]) * d[1] + (p[2] - t.from[2]) * d[2]) / len2 : 0;
    s = s < 0 ? 0 : s > 1 ? 1 : s;
    const float q[3] = {t.from[0] + s * d[0], t.from[1] + s * d[1], t.from[2] + s * d[2]};
    float at = dist(p, q) <= 1.0f ? s : -1;
    const float box = boxEntry(t, e, read<uint64_t>(e, [](const State& st) { return st.model; }, 0));
    // An entity can pass both tests; the smaller fraction is where the segment first meets it.
    if (box >= 0 && (at < 0 || box < at)) at = box;
    if (at >= 0 && at < best) best = at, *by = e;
  }
  // -1 has its lowest bit set as well, so the test for a positive value is what keeps it from
  // meeting the ground.
  if (t.flags > 0 && (t.flags & 1)) {
    const float g = groundEntry(t);
    // With a strict comparison an entity at the same fraction keeps its place ahead of the ground.
    if (g >= 0 && g < best) best = g, *by = {0, 0};
  }
  if (best > 1) return false;
  for (int i = 0; i < 3; ++i) hit[i] = t.from[i] + best * d[i];
  return true;
}

using Effect = void (*)(const Call&);
// native looks rows up by id and idOf by name. A row with a null effect is passed over by both and
// by ids(), as if it were not there.
struct Row {
  uint64_t id;
  const char* name;
  Effect effect;
};

// The lambda captures nothing, which lets it convert to the function pointer that read() takes.
#define GET(field) [](const State& s) { return s.field; }

// The numbers given to k are argument slots. An entity or a vector fills two and other arguments
// one, so what follows an entity at 0 is at 2. The line-of-sight probe has its start at 0, end at
// 2, flags at 4 and ignored entity at 5.
const Row kRows[] = {
    {0x6471F11FF69D8A77ull, "PLAYER_PED_ID", [](const Call& k) { k.putEntity(world::player()); }},
    {0x26A8372BB81C7A4Full, "GET_PLAYER_INDEX", [](const Call& k) { k.putInt(0); }},
    {0xD1F0E9882BD42914ull, "DOES_ENTITY_EXIST", [](const Call& k) { k.putBool(entities::exists(k.e(0))); }},
    {0xD225B15A307E896Eull, "IS_ENTITY_A_PED", [](const Call& k) { k.putBool(isKind(k.e(0), entities::kPed)); }},
    {0xA03313B33C26950Bull, "IS_ENTITY_A_VEHICLE", [](const Call& k) { k.putBool(isKind(k.e(0), entities::kVehicle)); }},
    {0x73934974EDACB3CBull, "IS_PED_A_PLAYER", [](const Call& k) { k.putBool(entities::isPlayer(k.e(0))); }},
    {0x6C660BB25792A0F9ull, "GET_ENTITY_COORDS",
     [](const Call& k) {
       // Starts zeroed, so an entity that is gone answers 0, 0, 0.
       float p[4] = {};
       entities::with(k.e(0), [&](State& s) { memcpy(p, s.pos, 16); });
       k.putVector4(p);
     }},
    {0x91D0AAF83DCF226Aull, "GET_ENTITY_HEADING",
     [](const Call& k) { k.putFloat(read<float>(k.e(0), GET(heading), 0.0f)); }},
    {0xBA3B9AE430D463F9ull, "SET_ENTITY_HEADING",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.heading = k.f(2); }); }},
    {0x6DEF2C9A2589560Cull, "GET_ENTITY_MODEL", [](const Call& k) { k.put(0, read<uint64_t>(k.e(0), GET(model), 0)); }},
    {0xF9F5FD94F97BC258ull, "SET_ENTITY_COORDS",
     [](const Call& k) {
       float p[4];
       k.v(2, p);
       // Copies three floats and leaves the fourth one of pos alone.
       entities::with(k.e(0), [&](State& s) { memcpy(s.pos, p, 12); });
     }},
    {0xF7D1A79123E63D77ull, "SET_ENTITY_AS_MISSION_ENTITY",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.mission = k.b(2); }); }},
    {0x066C9A3A33F10EBFull, "DELETE_PED",
     [](const Call& k) {
       // The argument points to the caller's own entity variable. It is checked before being read
       // and cleared only after a removal that worked, so a refusal shows as an unchanged value.
       auto* e = (Entity*)k.ptr(0);
       if (writable(e, 16) && isKind(*e, entities::kPed) && entities::remove(*e)) *e = {0, 0};
     }},
    {0x73B58F071DF56F62ull, "DELETE_VEHICLE",
     [](const Call& k) {
       auto* e = (Entity*)k.ptr(0);
       if (writable(e, 16) && isKind(*e, entities::kVehicle) && entities::remove(*e)) *e = {0, 0};
     }},
    {0x42E65B68B32C7387ull, "DELETE_ENTITY",
     [](const Call& k) {
       auto* e = (Entity*)k.ptr(0);
       // Any kind will do here, but a model marked as kept alive refuses.
       if (writable(e, 16) && !keptAlive(*e) && entities::remove(*e)) *e = {0, 0};
     }},
    {0xE5D157829F6B52FEull, "GET_VEHICLE_PED_IS_USING", [](const Call& k) { k.putEntity(vehicleOf(k.e(0))); }},
    {0xE2DA35F466854298ull, "IS_PED_IN_ANY_VEHICLE",
     [](const Call& k) {
       const Entity v = vehicleOf(k.e(0));
       k.putBool(v.a || v.b);
     }},
    {0x8F49AC9944BF22DDull, "GET_PED_IN_VEHICLE_SEAT",
     [](const Call& k) {
       Entity out{0, 0};
       // Callers count seats from -1, the driver, so adding 1 maps -1 to 2 onto seats[0] to
       // seats[3]. A number outside that range answers the empty entity.
       const int seat = k.i(2) + 1;
       entities::with(k.e(0), [&](State& s) {
         if (seat >= 0 && seat < 4) out = s.seats[seat];
       });
       k.putEntity(out);
     }},
    {0x355B131B1FAD3E4Eull, "IS_VEHICLE_SEAT_FREE",
     [](const Call& k) {
       // Stays false for a seat out of range or a vehicle that is gone.
       bool free = false;
       const int seat = k.i(2) + 1;
       entities::with(k.e(0), [&](State& s) {
         free = seat >= 0 && seat < 4 && !s.seats[seat].a && !s.seats[seat].b;
       });
       k.putBool(free);
     }},
    {0x61E3F9C208A4F29Dull, "SET_PED_INTO_VEHICLE",
     [](const Call& k) {
       const Entity ped = k.e(0);
       const int seat = k.i(4) + 1;
       if (seat < 0 || seat >= 4 || !entities::exists(ped)) return;
       // Clears each seat the ped holds before giving it a new one, so one ped never sits in two
       // seats. This comes before the look at the target, so a ped sent to something other than a
       // vehicle ends up without a seat.
       for (const Entity& v : entities::all())
         entities::with(v, [&](State& s) {
           for (Entity& x : s.seats)
             if (x.a == ped.a && x.b == ped.b) x = {0, 0};
         });
       entities::with(k.e(2), [&](State& s) {
         // Whoever held this seat is replaced.
         if (s.kind == entities::kVehicle) s.seats[seat] = ped;
       });
     }},
    {0x292E82253C0F6216ull, "IS_MODEL_A_PED",
     [](const Call& k) {
       const Model* m = model(k.w(0));
       // The higher bits are set in both answers, so a caller that reads more than the low byte
       // sees a nonzero value for no as well.
       k.put(0, m && m->ped ? 0xFFFFFF01ull : 0xFFFFFF00ull);  // the low byte only
     }},
    {0xD21824F5CAB09D98ull, "IS_MODEL_A_VEHICLE",
     [](const Call& k) {
       const Model* m = model(k.w(0));
       k.put(0, m && m->vehicle ? 0xFFFFFF01ull : 0xFFFFFF00ull);
     }},
    {0xA48BC4EA86630383ull, "IS_THIS_MODEL_A_BOAT",
     [](const Call& k) {
       const Model* m = model(k.w(0));
       k.putBool(m && m->boat);
     }},
    {0xF848F103C6D37271ull, "IS_MODEL_VALID", [](const Call& k) { k.putBool(model(k.w(0)) != nullptr); }},
    {0x9DB903CF05D701C5ull, "REQUEST_MODEL",
     [](const Call& k) {
       // The table test lets in models that model() knows only once loaded; without it they could
       // never be requested. emplace keeps the first frame, so asking again each frame does not
       // restart the wait.
       if (model(k.w(0)) || tableRow(k.w(0))) requested.emplace(k.w(0), world::frame());
     }},
    {0x622A2E49ED7C4747ull, "HAS_MODEL_LOADED",
     [](const Call& k) {
       ++modelAsks;
       k.putBool(loaded(k.w(0)));
     }},
    {0xD742B065B5269106ull, "SET_MODEL_AS_NO_LONGER_NEEDED", [](const Call& k) { requested.erase(k.w(0)); }},
    {0x9CE61954D5D63565ull, "GET_GROUND_Z_AND_NORMAL_FOR_3D_COORD",
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       float g;
       // On failure neither output is written.
       if (!groundBelowAt(p[0], p[1], p[2], &g)) return k.putBool(false);
       write(k.ptr(2), g);
       const float n[3] = {0, 0, 1};
       write(k.ptr(3), n);
       k.putBool(true);
     }},
    {0x8173B594DC070A03ull, "GET_PED_NEARBY_PEDS", [](const Call& k) { nearby(k, entities::kPed); }},
    {0x05DEF27D30079634ull, "GET_PED_NEARBY_VEHICLES", [](const Call& k) { nearby(k, entities::kVehicle); }},
    {0x58807E9B3CC54789ull, "GET_CLOSEST_PED",
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       const Entity e = closest(entities::kPed, p, k.f(2));
       if (!e.a && !e.b) return k.putBool(false);
       // This native hands the entity out through a pointer and answers a flag, while
       // GET_CLOSEST_VEHICLE answers the entity itself.
       write(k.ptr(5), e);
       k.putBool(true);
     }},
    {0xC9BAE7E4AD0BA2FCull, "GET_CLOSEST_VEHICLE",
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       k.putEntity(closest(entities::kVehicle, p, k.f(2)));
     }},
    {0x158C3F087DC97878ull, "GET_ENTITY_HEALTH", [](const Call& k) { k.putInt(read<int32_t>(k.e(0), GET(health), 0)); }},
    {0x92E8F3C3EA28A89Full, "GET_ENTITY_MAX_HEALTH",
     [](const Call& k) { k.putInt(read<int32_t>(k.e(0), GET(maxHealth), 0)); }},
    {0x742054EA53D89812ull, "SET_ENTITY_HEALTH",
     [](const Call& k) {
       entities::with(k.e(0), [&](State& s) {
         s.health = k.i(2);
         // Only ever sets the flag: raising the health again does not bring a dead entity back.
         if (s.health <= 0) s.dead = true;
       });
     }},
    {0x7A68274AE9918309ull, "SET_ENTITY_MAX_HEALTH",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.maxHealth = k.i(2); }); }},
    {0x18AFB44582A4E077ull, "IS_ENTITY_DEAD", [](const Call& k) { k.putBool(read<bool>(k.e(0), GET(dead), false)); }},
    {0x13A896288A231261ull, "EXPLODE_VEHICLE",  // leaves a dead wreck
     [](const Call& k) {
       entities::with(k.e(0), [&](State& s) {
         if (s.kind == entities::kVehicle) s.dead = true, s.health = 0;
       });
     }},
    {0xA7E3A4AAB81B1688ull, "IS_PED_RAGDOLL", [](const Call& k) { k.putBool(read<bool>(k.e(0), GET(ragdoll), false)); }},
    {0x566D8862467FF9E2ull, "IS_PED_HUMAN", [](const Call& k) { k.putBool(read<bool>(k.e(0), GET(human), false)); }},
    {0x3BD903475A3C78C9ull, "SET_ENTITY_INVINCIBLE",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.invincible = k.b(2); }); }},
    {0x294E68AB82610485ull, "FREEZE_ENTITY_POSITION",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.frozen = k.b(2); }); }},
    {0xF6BAC47309907DF6ull, "SET_ENTITY_COLLISION",
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.collision = k.b(2); }); }},
    {0x492847A4521D779Dull, "GET_ENTITY_POPULATION_TYPE",
     [](const Call& k) { k.putInt(read<int32_t>(k.e(0), GET(population), 0)); }},
    {0x805BFB3500369134ull, "IS_ENTITY_VISIBLE", [](const Call& k) { k.putBool(read<bool>(k.e(0), GET(visible), false)); }},
    {0xAE6600DA1235EB35ull, "GET_WEAPONTYPE_GROUP",
     [](const Call& k) {
       // For a hash outside the table no result is put at all.
       for (const Weapon& w : kWeapons)
         if (w.hash == (uint32_t)k.w(0)) return k.put(0, w.group);
     }},
    {0xB7CB1BED799F158Eull, "IS_GAMEPLAY_CAM_RENDERING", [](const Call& k) { k.putBool(settings.camRendering); }},
    {0xF467A691A6ACDFDFull, "GET_GAMEPLAY_CAM_COORD",
     [](const Call& k) {
       float p[4] = {}, r[3];
       cameraInUnits(p, r);
       k.putVector4(p);
     }},
    {0xA7D6A859FDAD2D4Aull, "GET_GAMEPLAY_CAM_ROT",
     [](const Call& k) {
       float p[3], r[4] = {};
       cameraInUnits(p, r);
       k.putVector4(r);
     }},
    {0x13D4BE90ACAD1FDAull, "GET_FINAL_RENDERED_CAM_COORD",
     [](const Call& k) {
       float p[4] = {}, r[3];
       cameraInUnits(p, r);
       k.putVector4(p);
     }},
    {0x7A22D9359FD97A42ull, "GET_FINAL_RENDERED_CAM_ROT",
     [](const Call& k) {
       float p[3], r[4] = {};
       cameraInUnits(p, r);
       k.putVector4(r);
     }},
    {0xE1AF7095FB508868ull, "GET_FINAL_RENDERED_CAM_FOV", [](const Call& k) { k.putFloat(settings.fov); }},
    {0xBF7F4C4E327D05E8ull, "DOES_BLIP_EXIST",
     [](const Call& k) {
       float p[4];
       uint32_t style, name;
       k.putBool(k.i(0) != 0 && entities::blipAt((uint32_t)k.i(0), p, &style, &name));
     }},
    {0x62918CED7CBC0752ull, "_0x62918CED7CBC0752",
     [](const Call& k) {
       // Tested first, so it wins over blip-attach.
       if (settings.blipAttachFail) {
         uint64_t slot = (uint32_t)k.i(0);
         entities::blipRemove(&slot);
         return k.putInt(0);
       }
       // Any value but 1 is answered as it stands, and nothing is bound.
       if (settings.blipAttach != 1) return k.putInt((int32_t)settings.blipAttach);
       k.putInt((int32_t)entities::blipBind((uint32_t)k.i(0), k.e(1)));
     }},
    {0xF812ADA38B08B2CDull, "SET_BLIP_SPRITE",
     [](const Call& k) { entities::blipName((uint32_t)k.i(0), (uint32_t)k.w(1)); }},
    {0x84D05DA82C78BBE9ull, "SET_BLIP_SCALE",
     [](const Call& k) {
       entities::blipScale((uint32_t)k.i(0), k.f(1));
       float p[4];
       uint32_t style, name;
       k.putBool(entities::blipAt((uint32_t)k.i(0), p, &style, &name));
     }},
    {0x40E921D099D2C9B5ull, "BLIP_ADD_MODIFIER",
     [](const Call& k) {
       entities::blipModifier((uint32_t)k.i(0), (uint32_t)k.w(1));
       float p[4];
       uint32_t style, name;
       k.putBool(entities::blipAt((uint32_t)k.i(0), p, &style, &name));
     }},
    {0x3374F13934AF2850ull, "GET_SCREEN_COORD_FROM_WORLD_COORD",
     [](const Call& k) {
       float p[4], x, y;
       k.v(0, p);
       if (!project(p, &x, &y)) return k.putBool(false);
       write(k.ptr(2), x);
       write(k.ptr(3), y);
       k.putBool(true);
     }},
    {0xF47CF152597E83EEull, "GET_ENTITY_PLAYER_IS_FREE_AIMING_AT",
     [](const Call& k) {
       Entity e{0, 0};
       if (settings.aimAt < 0) {
         e = world::player();
       } else if (settings.aimAt > 0) {
         const std::vector<Entity> all = entities::all();
         // The list is fetched anew on each call, so creating or removing entities can change
         // which one N means.
         if ((size_t)settings.aimAt <= all.size()) e = all[(size_t)settings.aimAt - 1];
       }
       if (!e.a && !e.b) return k.putBool(false);
       write(k.ptr(1), e);
       k.putBool(true);
     }},
    {0x3D4E6E6637D30DF7ull, "GET_CLOCK_HOURS", [](const Call& k) { k.putInt(clockNow() / 100); }},
    {0x47DC2440B1E9DDCEull, "GET_CLOCK_MINUTES", [](const Call& k) { k.putInt(clockNow() % 100); }},
    {0xB41E31626C906982ull, "IS_PLAYER_FREE_AIMING", [](const Call& k) { k.putBool(settings.freeAiming); }},
    {0x3954A11BDFD4E440ull, "IS_WAYPOINT_ACTIVE", [](const Call& k) { k.putBool(settings.waypoint); }},
    {0x3C0878C4D64CF2F8ull, "_GET_WAYPOINT_COORDS",
     [](const Call& k) {
       // Without an active waypoint the answer is 0, 0, 0, while waypointAt keeps its value for
       // when it is switched on again.
       const float* w = settings.waypointAt;
       const float p[4] = {settings.waypoint ? w[0] : 0.0f, settings.waypoint ? w[1] : 0.0f,
                           settings.waypoint ? w[2] : 0.0f, 0};
       k.putVector4(p);
     }},
    {0x9D5FCC36F5C8DF0Eull, "REQUEST_COLLISION_AT_COORD",
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       const int i = terrainAt(p[0], p[1]);
       // Only the first request in an area counts; later ones do not restart the wait. A frame is
       // stored for any kind of area, though only streaming ones read it.
       if (i >= 0 && streamAsked[i] < 0) streamAsked[i] = world::frame();
     }},
    {0xAD4630A3414E9FF6ull, "HAS_COLLISION_LOADED_AROUND_ENTITY",
     [](const Call& k) {
       float p[4];
       k.putBool(entities::position(k.e(0), p) && collisionLoaded(p[0], p[1]));
     }},
    {0x5D9D3FC0230C96F5ull, "GET_WATER_HEIGHT_NO_WAVES",
     [](const Call& k) {
       float p[4];
       k.v(0, p);
       const TerrainKind kind = kindAt(p[0], p[1]);
       if (kind != kOpenSea && kind != kLake) return k.putBool(false);
       write(k.ptr(2), kind == kLake ? kLakeSurfaceZ : 0.0f);
       k.putBool(true);
     }},
    {0x5CE1AA79C886F927ull, "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE",
     [](const Call& k) {
       ShapeTest t{};
       t.frame = world::frame();
       float p[4];
       k.v(0, p);
       memcpy(t.from, p, 12);
       k.v(2, p);
       memcpy(t.to, p, 12);
       t.flags = k.i(4);
       t.ignored = k.e(5);
       // Reading a result does not remove the test, so handles stay good and the list grows until
       // reset().
       tests.push_back(t);
       k.putInt((int32_t)tests.size());
     }},
    {0xAEF704E212175383ull, "GET_SHAPE_TEST_RESULT",
     [](const Call& k) {
       const int32_t h = k.i(0);
       // Answers 0 for an unknown handle, 1 while waiting and 2 when done. With los-frames 2, a
       // test from frame 10 answers 1 in frames 10 and 11 and 2 from frame 12.
       if (h < 1 || (size_t)h > tests.size()) return k.putInt(0);
       const ShapeTest& t = tests[(size_t)h - 1];
       if (world::frame() < t.frame + settings.losFrames) return k.putInt(1);  // not ready yet
       float hit[3] = {};
       Entity e{0, 0};
       const bool blocked = blocker(t, hit, &e);
       // The flag is a single byte, hence the explicit type. Point and entity are written only on
       // a hit, and the entity is zero when the ground was hit.
       write<uint8_t>(k.ptr(1), blocked ? 1 : 0);
       if (blocked) {
         write(k.ptr(2), hit);
         write(k.ptr(4), e);
       }
       k.putInt(2);
     }},
};

#undef GET

const Row* rowFor(uint64_t id) {
  for (const Row& r : kRows)
    if (r.id == id && r.effect) return &r;
  return nullptr;
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  const Row* r = rowFor(id);
  // The table is constant, so an id it does not hold is turned away without taking the lock.
  if (!r) return false;
  std::lock_guard<std::mutex> lock(mutex);
  r->effect(Call{ctx});
  return true;
}

// 0 means the name is not in the table.
uint64_t idOf(const char* name) {
  for (const Row& r : kRows)
    if (r.effect && !strcmp(r.name, name)) return r.id;
  return 0;
}

// The list is built on the first call and lives as long as the program, so the caller may keep the
// pointer and must not free it.
const uint64_t* ids(size_t* count) {
  static std::vector<uint64_t> list = [] {
    std::vector<uint64_t> l;
    for (const Row& r : kRows)
      if (r.effect) l.push_back(r.id);
    return l;
  }();
  *count = list.size();
  return list.data();
}

// Returns 1 for a setting taken, -1 for a bad value and 0 for a key not known here. The value is
// parsed as a whole number up front; ok is false if it is empty or has text left over, and keys
// with another format ignore it.
int configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  const bool ok = !value.empty() && *end == 0;
  std::lock_guard<std::mutex> lock(mutex);
  if (key == "nearby-count") {
    if (!ok || n < -1) return -1;
    settings.nearbyCount = n;
  } else if (key == "nearby-reach") {
    if (!ok || n < 0) return -1;
    settings.nearbyReach = n;
  } else if (key == "nearby-unreadable" || key == "cam-radians" || key == "cam-rendering" || key == "waypoint" ||
             key == "slope" || key == "hill" || key == "free-aiming") {
    if (!ok || (n != 0 && n != 1)) return -1;
    // The waypoint is what remains when no other name matches, so a key added to the condition
    // above needs its own line here too, or it would switch the waypoint.
    bool& b = key == "nearby-unreadable" ? settings.nearbyUnreadable
              : key == "cam-radians"     ? settings.camRadians
              : key == "cam-rendering"   ? settings.camRendering
              : key == "slope"           ? settings.slope
              : key == "hill"            ? settings.hill
              : key == "free-aiming"     ? settings.freeAiming
                                         : settings.waypoint;
    b = n != 0;
  } else if (key == "waypoint-at") {
    // "X Y Z" or "X,Y,Z"; the waypoint is then set.
    std::string t = value;
    for (char& c : t)
      if (c == ',') c = ' ';
    float w[3];
    if (sscanf(t.c_str(), "%f %f %f", &w[0], &w[1], &w[2]) != 3) return -1;
    memcpy(settings.waypointAt, w, sizeof w);
    settings.waypoint = true;
  } else if (key == "vehicle-at") {
    // "DX,DY,HEADING": a vehicle (0x2222) that far from the player, turned so.
    float v[3];
    if (sscanf(value.c_str(), "%f,%f,%f", &v[0], &v[1], &v[2]) != 3) return -1;
    float p[4];
    playerPos(p);
    // The offsets are along the world's axes, and the height is the player's own, whatever the
    // ground there is.
    const float at[3] = {p[0] + v[0], p[1] + v[1], p[2]};
    entities::setVisible(entities::create(entities::kVehicle, 0x2222, at, v[2], 1.0f), true);
  } else if (key == "aim-at") {
    if (!ok || n < -1) return -1;
    settings.aimAt = n;
  } else if (key == "clock" || key == "clock-runs") {
    // 1275 fails on its minutes and 2400 on its size.
    if (!ok || (key == "clock" ? n < 0 || n > 2359 || n % 100 > 59 : n != 0 && n != 1)) return -1;
    // Switching clock-runs stores the time shown right now. This has to happen before clockRuns
    // and clockEpoch change, since clockNow() reads both; otherwise the time would jump.
    settings.clock = key == "clock" ? (int32_t)n : clockNow();
    if (key == "clock-runs") settings.clockRuns = n != 0;
    settings.clockEpoch = tgweather::epochSeconds();
    int h = 0, m = 0;
    int64_t at = 0;
    // Notes the latest SET_CLOCK_TIME, so that only calls made after this setting override it.
    tgweather::lastClockSet(&settings.clockSerial, &h, &m, &at);
  } else if (key == "cam-fov") {
    // Parsed again as a fraction, because a value like 42.5 leaves ok false.
    const double f = strtod(value.c_str(), &end);
    if (value.empty() || *end) return -1;
    settings.fov = (float)f;
  } else if (key == "screen") {
    // The size the game renders at, "2560x1080".
    unsigned w = 0, h = 0;
    char tail = 0;
    // The extra %c catches text after the height: 2560x1080p scans three items and is refused.
    if (sscanf(value.c_str(), "%ux%u%c", &w, &h, &tail) != 2 || !w || !h) return -1;
    settings.aspect = (float)w / (float)h;
  } else if (key == "cam-away") {
    if (!ok || (n != 0 && n != 1)) return -1;
    settings.camAway = n != 0;
  } else if (key == "blip-attach-fail") {
    if (!ok || (n != 0 && n != 1)) return -1;
    settings.blipAttachFail = n != 0;
  } else if (key == "blip-add-fail") {
    if (!ok || n < 0) return -1;
    entities::failBlipAdds(n);
  } else if (key == "blip-drop-bound") {
    if (!ok || n < 0) return -1;
    entities::dropBoundBlipsAfter(n);
  } else if (key == "blip-attach") {
    if (!ok) return -1;
    settings.blipAttach = n;
  } else if (key == "los-frames") {
    if (!ok || n < 0) return -1;
    settings.losFrames = n;
  } else if (key == "model-frames") {
    if (!ok || n < 0) return -1;
    settings.modelFrames = n;
  } else if (key == "placed-population") {
    if (!ok || n < 0 || n > 255) return -1;
    settings.placedPopulation = (int32_t)n;
  } else if (key == "placed-seated") {
    if (!ok || n < 0) return -1;
    settings.placedSeated = n;
  } else if (key == "vehicle-calibration-from" || key == "ped-calibration-from") {
    if (!ok || n < 0) return -1;
    (key[0] == 'v' ? settings.vehicleCalibrationFrom : settings.pedCalibrationFrom) = n;
  } else {
    return 0;
  }
  return 1;
}

bool place(const std::string& key, int64_t n) {
  if (key != "peds" && key != "vehicles") return false;
  const bool peds = key == "peds";
  int32_t population = 5;
  int64_t seated = 0;
  {
    // Held only while the two settings are copied; the entities are created without it.
    std::lock_guard<std::mutex> lock(mutex);
    population = settings.placedPopulation;
    seated = settings.placedSeated;
  }
  float p[4];
  playerPos(p);
  for (int64_t k = 0; k < n; ++k) {
    // A spiral: each one stands 2 m further out and 2.4 radians further round. The first is 3 m
    // away along x, the second 5 m away at about -3.7, 3.4. Distance grows with k, so the first is
    // also the nearest, as placed-seated counts them.
    const float a = (float)k * 2.4f, r = 3.0f + 2.0f * (float)k;
    const float at[3] = {p[0] + r * std::cos(a), p[1] + r * std::sin(a), p[2]};
    const world::Entity e = entities::create(peds ? entities::kPed : entities::kVehicle, peds ? 0x1111 : 0x2222, at,
                                             0.0f, 1.0f);
    entities::setVisible(e, true);
    if (!peds) continue;
    entities::with(e, [&](State& s) { s.population = population; });
    // Counted from 1, so a setting of 0 matches none.
    if (k + 1 == seated) {
      // Its car stands where it sits; the ped is the driver.
      const world::Entity car = entities::create(entities::kVehicle, 0x2222, at, 0.0f, 1.0f);
      entities::setVisible(car, true);
      entities::with(car, [&](State& s) { s.seats[0] = e; });
    }
  }
  return true;
}

void reset() {
  std::lock_guard<std::mutex> lock(mutex);
  // Has to come before the lastClockSet call, which fills clockSerial. The other way round the
  // serial would go back to 0 and an old SET_CLOCK_TIME would count again.
  settings = Settings{};
  int h = 0, m = 0;
  int64_t at = 0;
  tgweather::lastClockSet(&settings.clockSerial, &h, &m, &at);  // a set before the reset is gone
  requested.clear();
  tests.clear();
  modelAsks = 0;
  for (int64_t& f : streamAsked) f = -1;
}

void frame() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Entity> all = entities::all();
  all.push_back(world::player());
  for (const Entity& e : all)
    entities::with(e, [](State& s) {
      // The floor is at 12 m, so sinking ends 60 m under it: the last step starts above -48, and
      // the entity comes to rest between -49 and -48 instead of falling without end.
      if (!s.frozen && kindAt(s.pos[0], s.pos[1]) == kSoftFloor && s.pos[2] > kSoftFloorZ - 60.0f)
        s.pos[2] -= kSinkPerFrame;
    });
}

bool groundHeight(float x, float y, float* out) {
  std::lock_guard<std::mutex> lock(mutex);
  return groundAt(x, y, out);
}

bool groundBelow(float x, float y, float z, float* out) {
  std::lock_guard<std::mutex> lock(mutex);
  return groundBelowAt(x, y, z, out);
}

// rot is in radians when cam-radians is on, the same numbers the camera natives answer.
void gameplayCamera(float* pos, float* rot) {
  std::lock_guard<std::mutex> lock(mutex);
  cameraInUnits(pos, rot);
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  float p[3], r[3];
  cameraInUnits(p, r);
  fprintf(f, "camera at %.2f %.2f %.2f rot %.4f %.4f %.4f units %s fov %.1f\n", p[0], p[1], p[2], r[0], r[1], r[2],
          settings.camRadians ? "radians" : "degrees", settings.fov);
  int streamed = 0;
  // Counts an area from its first request on, whether or not its ground has streamed in.
  for (int64_t a : streamAsked) streamed += a >= 0;
  fprintf(f, "terrain streamed-areas %d\n", streamed);
  // Read once, so that the hour and the minute printed belong to the same moment.
  const int32_t clock = clockNow();
  fprintf(f, "world-clock %02d:%02d waypoint %d shape-tests %zu models-requested %zu\n", clock / 100, clock % 100, settings.waypoint ? 1 : 0, tests.size(), requested.size());
}

}  // namespace worldtable
