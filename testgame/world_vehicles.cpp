/*
 * Answers the vehicle natives: model boxes, road nodes, speed, damage, tyres, locks and fuel.
 * native() handles seating, deletion and task clearing first, then looks the id up in kRows, whose
 * flags decide whether the call is answered here or left to others. Per-vehicle values live in a
 * map that fills on first touch, while position, heading and seats stay in the entity table.
 * configure() changes the shared settings that rows and frame() read, and frame() moves vehicles
 * vertically once a frame. A recursive mutex guards settings and map.
 */
#include "testgame/world_vehicles.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/callargs.h"
#include "testgame/context.h"
#include "testgame/entities.h"
#include "testgame/peds_combat.h"
#include "testgame/world_placement.h"
#include "testgame/worldtable.h"

namespace worldvehicles {
namespace {
using callargs::Call;
using world::Entity;

constexpr float kDegToRad = 0.017453292f;
constexpr float kGravity = 9.81f;

// Model sizes: min and max corners of the box around the origin.
struct Dimensions {
  const char* name;  // or null for a key
  uint64_t key;
  float lo[3], hi[3];
};
// Searched from the top, so the first match wins. A row has either a name, hashed when compared,
// or a ready key with a null name.
const Dimensions kDimensions[] = {
    {nullptr, 0x2222, {-1.0f, -2.5f, -0.5f}, {1.0f, 2.5f, 1.0f}},
    {nullptr, kHeavyModel, {-1.5f, -5.0f, -1.2f}, {1.5f, 5.0f, 2.5f}},
    {nullptr, kSinkerModel, {-1.0f, -2.2f, -0.6f}, {1.0f, 2.2f, 0.8f}},
    {"emerus", 0, {-1.0f, -2.3f, -0.6f}, {1.0f, 2.3f, 0.6f}},
    {"coquette4", 0, {0, 0, 0}, {0, 0, 0}},  // the game gives zeros
    {"buffalo", 0, {-1.1f, -2.6f, -0.7f}, {1.1f, 2.6f, 1.0f}},
    {"tg_bike_a", 0, {-0.4f, -1.1f, -0.5f}, {0.4f, 1.1f, 0.7f}},
    {"tg_patrol_boat", 0, {-1.8f, -6.0f, -1.0f}, {1.8f, 6.0f, 2.0f}},
    {"tg_dinghy", 0, {-1.2f, -2.5f, -0.5f}, {1.2f, 2.5f, 0.8f}},
};
// One road along x at y = -180, nodes facing -x (90 degrees); the nodes at
// 97.5 and 100 lie 2.5 m apart.
struct Node {
  float x, y, heading;
};
const Node kNodes[] = {{60, -180, 90}, {70, -180, 90}, {80, -180, 90}, {97.5f, -180, 90}, {100, -180, 90},
                       {120, -180, 90}};

// reset() returns to these defaults by assigning a fresh Settings, so a new switch needs its off
// value written here.
struct Settings {
  bool water = false, noDimensions = false, noNodes = false, refuseSeat = false, physics = false;
  bool riders = false;  // a deleted vehicle takes its riders; clearing a ped's tasks at once unseats it
  float upright = 1.0f, dt = 1.0f / 30;
  int deleteRefusals = 0;  // delete calls on vehicles still to turn away
};
// Recursive, so a call that comes back into this namespace on the same thread while the lock is
// held does not deadlock.
std::recursive_mutex mutex;
Settings settings;
// Rows are added on first use and dropped only by reset(); deleting a vehicle leaves its row, so
// its final state can still be read and dumped.
std::map<uint64_t, Vehicle> vehicles;

uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
const Dimensions* dimensionsOf(uint64_t key) {
  for (const Dimensions& d : kDimensions)
    if ((d.name ? nameKey(d.name) : d.key) == key) return &d;
  return nullptr;
}
// Checks with VirtualQuery that p lies in committed, writable memory and that all n bytes fit in
// that one region. A range that runs on into a neighbouring region is refused, even if that one is
// writable too.
bool writable(void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (uint8_t*)p + n <= (uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// Scripts pass their own output addresses; one that cannot take all n floats is skipped without a
// partial write.
void writeFloats(void* p, const float* f, size_t n) {
  if (writable(p, n * 4)) memcpy(p, f, n * 4);
}
// With out given, the state is copied whatever the entity's kind, so callers wanting a vehicle
// must look at the return value as well. The copy lets them work outside the entities::with
// callback.
bool isVehicle(const Entity& e, entities::State* out = nullptr) {
  bool v = false;
  entities::with(e, [&](entities::State& s) {
    v = s.kind == entities::kVehicle;
    if (out) *out = s;
  });
  return v;
}
// Creates a default row when there is none. Read-only callers outside use state(), which does not.
Vehicle& of(const Entity& e) { return vehicles[e.a]; }
// Height of the model's origin above its lowest point: 0.6 for emerus, whose box starts at z -0.6.
// Unknown models and boxes without a part below zero, such as coquette4, get 1.0.
float origin(uint64_t model) {
  const Dimensions* d = dimensionsOf(model);
  return d && d->lo[2] < 0 ? -d->lo[2] : 1.0f;
}
bool inAir(const Entity& e) {
  entities::State s{};
  if (!isVehicle(e, &s)) return false;
  // 5 cm of tolerance keeps a standing vehicle from counting as airborne. An emerus on ground at
  // 30 rests at 30.6 and is in the air above 30.65.
  return s.pos[2] > restZ(s.model, s.pos[0], s.pos[1], s.pos[2]) + 0.05f;
}
// A velocity change; the relative flag turns x and y by the heading.
void kick(const Call& k) {
  // Other force types are ignored altogether; they are not counted as pushes either.
  if (k.i(2) != 1) return;
  entities::State s{};
  isVehicle(k.e(0), &s);
  float f[4];
  k.v(3, f);
  if (k.b(6)) {
    const float h = s.heading * kDegToRad;
    // Rotates by the heading: at 90 degrees a forward push of (0, 1) becomes (-1, 0), the same
    // forward direction the speed setters use. Both results are computed before f is overwritten,
    // since each needs the old x and y.
    const float x = f[0] * std::cos(h) - f[1] * std::sin(h), y = f[0] * std::sin(h) + f[1] * std::cos(h);
    f[0] = x, f[1] = y;
  }
  // The heavy model takes a fiftieth of a push: 10 changes its velocity by 0.2. pushZ below adds
  // up the unscaled z, so it shows what was asked for, not what it did.
  const float scale = s.model == kHeavyModel ? 0.02f : 1.0f;
  Vehicle& v = of(k.e(0));
  for (int i = 0; i < 3; ++i) v.vel[i] += f[i] * scale;
  v.pushZ += f[2];
  ++v.pushes;
}
float speedOf(const Vehicle& v) { return std::sqrt(v.vel[0] * v.vel[0] + v.vel[1] * v.vel[1] + v.vel[2] * v.vel[2]); }

using Effect = void (*)(const Call&);
struct Row {
  uint64_t id;
  bool vehicleOnly;  // answered only for a vehicle (the others' answers are elsewhere)
  bool physical;     // answered only with vehicle-physics on
  Effect effect;
};
// The entity handle fills argument slots 0 and 1, which is why the rows for vehicles read their
// first value from slot 2. Rows marked vehicleOnly may use of() freely, because native() has
// checked the kind before calling the effect.
const Row kRows[] = {
    {0x2FAB58182347222Aull, false, false,  // GET_MODEL_DIMENSIONS
     [](const Call& k) {
       float lo[4] = {}, hi[4] = {};
       // A model without a box is reported as all zeros, the same answer the no-model-dimensions
       // setting forces for every model.
       if (settings.noDimensions || !placement::modelBox(k.w(0), lo, hi)) memset(lo, 0, 12), memset(hi, 0, 12);
       writeFloats(k.ptr(1), lo, 4);
       writeFloats(k.ptr(2), hi, 4);
     }},
    {0x34DBCCABDC3002B3ull, false, false,  // GET_CLOSEST_VEHICLE_NODE_WITH_HEADING
     [](const Call& k) {
       if (settings.noNodes) return k.putBool(false);
       float p[4];
       k.v(0, p);
       const Node* best = nullptr;
       float bestD = 1e9f;
       for (const Node& n : kNodes) {
         // Distance ignores height. The comparison is strict, so on a tie the earlier node wins:
         // from (98.75, -180) the nodes at 97.5 and 100 are both 1.25 m away and 97.5 is taken.
         const float d = std::hypot(n.x - p[0], n.y - p[1]);
         if (d < bestD) best = &n, bestD = d;
       }
       float g = 0;
       worldtable::groundHeight(best->x, best->y, &g);
       // The node table has no height, so z comes from the ground at the node, not from the point
       // asked about.
       const float at[4] = {best->x, best->y, g, 0};
       writeFloats(k.ptr(2), at, 4);
       writeFloats(k.ptr(3), &best->heading, 1);
       k.putBool(true);
     }},
    {0x582C0998B0981713ull, false, false,  // GET_GAME_TIMER
     [](const Call& k) { k.putInt((int32_t)std::lround((double)world::frame() * settings.dt * 1000.0)); }},
    // GET_ENTITY_SPEED: without the physics, a speed a test set, else the
    // drift's metres a frame.
    {0x5ACC207E04945AEFull, true, false,
     [](const Call& k) {
       // Three sources in order: the stored velocity with physics on, then a speed set for this
       // entity, then the drift. Drift is per frame, so it is divided by the frame time: 0.5 m a
       // frame at 1/30 s gives 15 m/s.
       float set = 0;
       if (settings.physics)
         k.putFloat(speedOf(of(k.e(0))));
       else if (pedscombat::speedSet(k.e(0), &set))
         k.putFloat(set);
       else
         k.putFloat(std::fabs(entities::driftPerFrame()) / settings.dt);
     }},
    {0x95BE623A0D24F67Eull, true, true, [](const Call& k) { k.putVector(of(k.e(0)).vel); }},      // GET_ENTITY_SPEED_VECTOR
    {0x91692E90E3664484ull, true, true,                                                           // SET_ENTITY_VELOCITY
     [](const Call& k) {
       float v[4];
       k.v(2, v);
       memcpy(of(k.e(0)).vel, v, 12);
     }},
    {0x60ED09180606D50Bull, true, false,  // SET_VEHICLE_FORWARD_SPEED
     [](const Call& k) {
       entities::State s{};
       isVehicle(k.e(0), &s);
       // Forward is (-sin, cos) of the heading: 10 m/s at heading 0 gives (0, 10), at 90 degrees
       // (-10, 0). The vertical speed is left alone, so a falling vehicle keeps falling.
       const float h = s.heading * kDegToRad, m = k.f(2);
       Vehicle& v = of(k.e(0));
       v.vel[0] = -std::sin(h) * m, v.vel[1] = std::cos(h) * m;
     }},
    {0xACCB24C8CE258313ull, true, false, kick},                                                 // APPLY_FORCE_..._CENTER_OF_MASS
    {0xB68DFF497791C813ull, true, true, [](const Call& k) { k.putBool(inAir(k.e(0))); }},      // IS_ENTITY_IN_AIR
    {0x53BB98DC221A3EDAull, true, false, [](const Call& k) { k.putBool(settings.water); }},     // IS_ENTITY_IN_WATER
    {0xAE9F3C41A9C67419ull, true, false, [](const Call& k) { k.putFloat(settings.upright); }},  // GET_ENTITY_UPRIGHT_VALUE
    {0xBC4DDF7E6F240053ull, true, false, [](const Call& k) { k.putFloat(of(k.e(0)).engine); }},
    {0x81CC3E91BDEEC47Aull, true, false, [](const Call& k) { k.putFloat(of(k.e(0)).body); }},
    {0x92AF6741E1A564CAull, true, false, [](const Call& k) { k.putFloat(of(k.e(0)).tank); }},
    {0x0522993D57192214ull, true, false,  // IS_VEHICLE_TYRE_BURST
     [](const Call& k) {
       // Tyre numbers outside 0 to 7 answer false and never index the array.
       const int32_t i = k.i(2);
       k.putBool(i >= 0 && i < 8 && of(k.e(0)).tyres[i]);
     }},
    {0xE96DF8FD94B93678ull, true, false,  // SET_VEHICLE_TYRE_FIXED
     [](const Call& k) {
       Vehicle& v = of(k.e(0));
       const int32_t i = k.i(2);
       if (i >= 0 && i < 8) v.tyres[i] = false;
       // Counts the call even when the number names no tyre, so the dump shows how often it was
       // asked.
       ++v.tyreFixes;
     }},
    {0x562E51A9867EED7Dull, true, false,  // SET_VEHICLE_FIXED
     [](const Call& k) {
       Vehicle& v = of(k.e(0));
       // Only the tyres are mended here; engine, body and tank health change through their own
       // setters.
       memset(v.tyres, 0, sizeof v.tyres);
       ++v.fixes;
     }},
    {0x74B9AB107423A466ull, true, false, [](const Call& k) { of(k.e(0)).engine = k.f(2); }},
    {0x0D73985FAA33551Bull, true, false, [](const Call& k) { of(k.e(0)).body = k.f(2); }},
    {0x1C4136B3954D6E71ull, true, false, [](const Call& k) { of(k.e(0)).tank = k.f(2); }},
    {0x116EA2F58A73CB9Full, true, false, [](const Call& k) { of(k.e(0)).dirt = k.f(2); }},
    {0xAD41E5E73182066Bull, true, false, [](const Call& k) { of(k.e(0)).power = k.f(2); }},
    {0x8B353295CA526C73ull, true, false,  // MODIFY_VEHICLE_TOP_SPEED
     [](const Call& k) {
       of(k.e(0)).topSpeed = k.f(2);
       ++of(k.e(0)).topSpeedCalls;
     }},
    {0x17EEABE3B407ECE5ull, true, false, [](const Call& k) { of(k.e(0)).visiblyDamageable = k.b(2); }},
    {0xCAEF901A142F5B16ull, true, false, [](const Call& k) { of(k.e(0)).tyresCanBurst = k.b(2); }},
    {0xF8A2AA2669087595ull, true, false,  // SET_VEHICLE_DOORS_LOCKED
     [](const Call& k) {
       of(k.e(0)).lockState = k.i(2);
       ++of(k.e(0)).lockCalls;
     }},
    {0xE0EF4FFB6A7C23C7ull, true, false, [](const Call& k) { of(k.e(0)).immobilizerA = k.b(2); }},
    {0xEF7185CF3B34C7C6ull, true, false, [](const Call& k) { of(k.e(0)).immobilizerB = k.b(2); }},
    {0x27AF2B2CB362AC7Bull, true, false,  // refuel
     [](const Call& k) {
       Vehicle& v = of(k.e(0));
       // The argument is a share of the tank, not an amount: 0.5 with a capacity of 60 gives a
       // level of 30.
       v.fuelLevel = v.fuelCapacity * k.f(2);
       ++v.refuels;
     }},
    {0x6B5AE56CDDA2D72Aull, true, false,  // infinite fuel
     [](const Call& k) {
       of(k.e(0)).infiniteFuel = k.f(2);
       ++of(k.e(0)).infiniteCalls;
     }},
    {0x9D3825FF88C2ACF0ull, true, false,  // the fuel gauge: capacity, level
     [](const Call& k) {
       const Vehicle& v = of(k.e(0));
       if (void* a = k.ptr(2)) memcpy(a, &v.fuelCapacity, 4);
       if (void* b = k.ptr(3)) memcpy(b, &v.fuelLevel, 4);
     }},
};
}  // namespace

bool dimensions(uint64_t model, float* lo, float* hi) {
  const Dimensions* d = dimensionsOf(model);
  // For an unknown model lo and hi are left as they were, so use them only after a true result.
  // Each receives three floats.
  if (!d) return false;
  memcpy(lo, d->lo, 12);
  memcpy(hi, d->hi, 12);
  return true;
}

float restZ(uint64_t model, float x, float y) {
  float g = 0;
  // Without ground the resting height is far below everything, so a vehicle there counts as
  // airborne and, with physics on, keeps falling.
  if (!worldtable::groundHeight(x, y, &g)) return -1e9f;
  return g + origin(model);
}
// Prefers the ground found below z, so that a vehicle under another surface rests on its own
// level. If there is none below, it falls back to the ground height at that point.
float restZ(uint64_t model, float x, float y, float z) {
  float g = 0;
  if (!worldtable::groundBelow(x, y, z, &g)) return restZ(model, x, y);
  return g + origin(model);
}

// "vehicle-riders": the peds seated in a vehicle being deleted go with it (the
// player and the story peds never do).
static void takeRiders(const Entity& vehicle) {
  // Works on a copy of the state, so riders are removed after the entities::with callback has
  // ended. Empty seats are zero handles and are skipped.
  entities::State s{};
  if (!isVehicle(vehicle, &s)) return;
  for (const Entity& who : s.seats)
    if ((who.a || who.b) && !entities::isPlayer(who)) entities::remove(who);
}
// The ped does not say where it sits, so every entity's seats are searched. The seat is taken by
// reference, which is what makes the zeroing reach the table.
static void unseat(const Entity& ped) {
  for (const Entity& v : entities::all())
    entities::with(v, [&](entities::State& s) {
      for (Entity& x : s.seats)
        if (x.a == ped.a && x.b == ped.b) x = {0, 0};
    });
}

bool native(uint64_t id, NativeContext* ctx) {
  if (id == 0x61E3F9C208A4F29Dull) {  // SET_PED_INTO_VEHICLE: nothing happens while refused
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // True claims the call without doing anything, so the ped stays where it is; false leaves the
    // seating to the next handler.
    return settings.refuseSeat;
  }
  if (id == 0x73B58F071DF56F62ull || id == 0x42E65B68B32C7387ull) {  // DELETE_VEHICLE, DELETE_ENTITY
    const Call k{ctx};
    const auto* e = (const Entity*)k.ptr(0);
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!e || !isVehicle(*e)) return false;
    // Refusals are used up one at a time and only by vehicles: with 2 set, two calls are swallowed
    // and the third goes through.
    if (settings.deleteRefusals > 0) {
      --settings.deleteRefusals;
      return true;
    }
    // Must come before the deletion itself, which is left to another handler by returning false:
    // the riders are read from the vehicle's seats.
    if (settings.riders) takeRiders(*e);
    return false;
  }
  if (id == 0x834CDF67555CB075ull) {  // CLEAR_PED_TASKS_IMMEDIATELY: out of the seat (then counted as cleared)
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (settings.riders) unseat(Call{ctx}.e(0));
    return false;
  }
  for (const Row& r : kRows) {
    if (r.id != id) continue;
    const Call k{ctx};
    // False here lets another handler answer the same id for peds and objects.
    if (r.vehicleOnly && !isVehicle(k.e(0))) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Checked under the lock because configure() may change it. With physics off these ids are
    // passed on as if they had no row.
    if (r.physical && !settings.physics) return false;
    r.effect(k);
    return true;
  }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const double d = strtod(value.c_str(), &end);
  // strtod leaves *end at the terminating zero for an empty string too, hence the separate test.
  // The result is judged per key below, so an unknown key returns 0 whatever its value.
  const bool ok = !value.empty() && *end == 0;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // The vehicle with the player in one of its seats takes precedence over world::playerVehicle(),
  // which is used only when no such seat is found.
  Entity car = world::playerVehicle();
  for (const Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) {
      for (const Entity& x : s.seats)
        if (x.a == world::player().a && x.b == world::player().b) car = e;
    });
  if (key == "vehicle-speed") {
    if (!ok) return -1;
    entities::State s{};
    if (!isVehicle(car, &s)) return -1;
    const float h = s.heading * kDegToRad;
    // Same forward direction as the forward-speed native; a negative value drives the vehicle
    // backwards.
    of(car).vel[0] = -std::sin(h) * (float)d, of(car).vel[1] = std::cos(h) * (float)d;
  } else if (key == "vehicle-health") {
    if (!ok) return -1;
    Vehicle& v = of(car);
    v.engine = v.body = v.tank = (float)d;
  } else if (key == "vehicle-tyre-burst") {
    if (!ok || d < 0 || d > 7) return -1;
    of(car).tyres[(int)d] = true;
  } else if (key == "vehicle-water" || key == "no-model-dimensions" || key == "no-road-nodes" ||
             key == "vehicle-seat-refuse" || key == "vehicle-physics" || key == "vehicle-riders") {
    // Switches take exactly 0 or 1. The chain below picks the field to assign, and its last branch
    // is no-model-dimensions, so a new key needs its own line in both the condition and the chain.
    if (!ok || (d != 0 && d != 1)) return -1;
    (key == "vehicle-water"         ? settings.water
     : key == "no-road-nodes"       ? settings.noNodes
     : key == "vehicle-seat-refuse" ? settings.refuseSeat
     : key == "vehicle-physics"     ? settings.physics
     : key == "vehicle-riders"      ? settings.riders
                                    : settings.noDimensions) = d != 0;
  } else if (key == "vehicle-delete-refuse") {
    if (!ok || d < 0) return -1;
    settings.deleteRefusals = (int)d;
  } else if (key == "vehicle-upright") {
    if (!ok) return -1;
    settings.upright = (float)d;
  } else if (key == "vehicle-dt") {
    // Zero must stay out: the drift speed is divided by dt, and neither the game timer nor a fall
    // would advance.
    if (!ok || d <= 0) return -1;
    settings.dt = (float)d;
  } else {
    return 0;
  }
  return 1;
}

// Vertical physics: gravity above the resting height, the ground below it;
// the sinker drops 5 m once.
void frame(int64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Entity& e : entities::all()) {
    entities::with(e, [&](entities::State& s) {
      if (s.kind != entities::kVehicle) return;
      // Touching the map here gives each vehicle a row from its first frame on, so dump() lists
      // vehicles no native has asked about.
      Vehicle& v = vehicles[e.a];
      // Happens with physics off and for frozen vehicles as well, since it comes before that test.
      // The flag sits in the vehicle's row, so reset() arms the drop again.
      if (s.model == kSinkerModel && !v.sunk) {
        v.sunk = true;
        s.pos[2] -= 5.0f;
        return;
      }
      // Only the movement below depends on physics.
      if (s.frozen || !settings.physics) return;
      const float rest = restZ(s.model, s.pos[0], s.pos[1], s.pos[2]);
      const bool air = s.pos[2] > rest + 0.05f;
      // This also leaves a vehicle that is below its resting height where it is, so the sinker is
      // not lifted straight back up. An upward velocity passes the test, which lets a push start a
      // jump from the ground.
      if (!air && v.vel[2] <= 0) return;  // standing: nothing moves it vertically
      // Moves with the old velocity, then applies gravity. At 3 m/s up and 1/30 s the vehicle
      // rises 0.1 m and slows to 3 - 0.327 = 2.673 m/s. The stored x and y velocity do not move it
      // here.
      s.pos[2] += v.vel[2] * settings.dt;
      v.vel[2] -= kGravity * settings.dt;
      // A step that would end in the ground stops on it, and the vertical speed is cleared so that
      // it does not build up.
      if (s.pos[2] <= rest) {
        s.pos[2] = rest;
        v.vel[2] = 0;
      }
    });
  }
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settings = Settings{};
  vehicles.clear();
}

// Returns a copy; a vehicle without a row gives the defaults, and asking does not create one.
Vehicle state(const world::Entity& e) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = vehicles.find(e.a);
  return it == vehicles.end() ? Vehicle{} : it->second;
}
void setState(const world::Entity& e, const Vehicle& v) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Replaces the whole row, counters and the sunk flag included. To change one value, take
  // state(), edit it and pass it back.
  vehicles[e.a] = v;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Rows come in key order, so dumps with the same handles list them in the same order. Numbers in
  // brackets are call counts.
  for (const auto& [a, v] : vehicles)
    fprintf(f,
            "vehicle-state %016llX vel %.2f %.2f %.2f health %.0f %.0f %.0f dirt %.1f power %.2f top-speed %.1f "
            "(%d) fixes %d damageable %d tyres-burstable %d pushes %d push-z %.2f lock %d (%d) immobilizer %d %d "
            "fuel %.1f/%.1f refuels %d infinite-fuel %.1f (%d) tyre-fixes %d\n",
            (unsigned long long)a, v.vel[0], v.vel[1], v.vel[2], v.engine, v.body, v.tank, v.dirt, v.power,
            v.topSpeed, v.topSpeedCalls, v.fixes, v.visiblyDamageable, v.tyresCanBurst, v.pushes, v.pushZ,
            v.lockState, v.lockCalls, v.immobilizerA, v.immobilizerB, v.fuelLevel, v.fuelCapacity, v.refuels,
            v.infiniteFuel, v.infiniteCalls, v.tyreFixes);
}
}  // namespace worldvehicles
