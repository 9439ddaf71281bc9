/*
 * Simulates driving tasks: the task natives record what a ped was told to do, and frame() moves
 * each task's vehicle one step towards it. Movement is plain geometry, with a straight line at the
 * task's speed, a fixed time step and no collisions. Position and heading are written to the
 * entity table and velocity to worldvehicles, so other readers of those see the car move. Some
 * natives are handled here but still return false, so that another handler gets them too. Settings
 * can stall cars or fake the speed reading.
 */
#include "testgame/world_driving.h"

#include <cmath>
#include <map>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/world_vehicles.h"
#include "testgame/worldtable.h"

namespace worlddriving {
namespace {
using callargs::Call;
using world::Entity;

constexpr float kDegToRad = 0.017453292f;

struct Settings {
  bool reading = false;
  float readingValue = 0;
  int stall = 0;
  // Seconds of travel for each frame() call: at speed 10 the default moves a vehicle 0.5 m a
  // frame.
  float dt = 0.05f;
};
std::recursive_mutex mutex;
Settings settings;
std::map<uint64_t, Task> tasks;       // by the ped's first word
std::map<uint64_t, bool> backedOut;   // stalled cars that backed up

// Falls back to 0 where the table has no ground height.
float ground(float x, float y) {
  float g = 0;
  return worldtable::groundHeight(x, y, &g) ? g : 0.0f;
}
bool isVehicle(const Entity& e) {
  bool v = false;
  entities::with(e, [&](entities::State& s) { v = s.kind == entities::kVehicle; });
  return v;
}
// The ped is in words 0 and 1 and the vehicle in words 2 and 3. Word 0 can therefore never hold a
// target, which is why targetAt 0 can mean there is none.
void give(const Call& k, TaskKind kind, uint32_t targetAt, uint32_t speedAt, float lift) {
  Task& t = tasks[k.w(0)];
  // A new order replaces the whole task, including its driving style, but the count of orders
  // carries over.
  const int issued = t.issued;
  t = Task{};
  t.kind = kind;
  t.ped = k.e(0);
  t.vehicle = k.e(2);
  t.issued = issued + 1;
  if (targetAt) {
    float p[4];
    k.v(targetAt, p);
    t.target[0] = p[0], t.target[1] = p[1], t.target[2] = p[2] + lift;
  }
  t.speed = k.f(speedAt);
}
// Velocity and position of the vehicle for one frame at speed m along (dx, dy, dz).
void move(const Entity& v, float dx, float dy, float dz, float m) {
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  worldvehicles::Vehicle st = worldvehicles::state(v);
  // Covers arrival and a speed of zero or less, and keeps the division below from dividing by
  // zero. The vehicle is stopped but keeps its place and heading.
  if (len < 1e-4f || m <= 0) {
    st.vel[0] = st.vel[1] = st.vel[2] = 0;
    worldvehicles::setState(v, st);
    return;
  }
  // Never steps past the target: at speed 10 the step is 0.5 m, but with 0.2 m left it is 0.2.
  const float step = std::fmin(len, m * settings.dt);
  const float ux = dx / len, uy = dy / len, uz = dz / len;
  st.vel[0] = ux * m, st.vel[1] = uy * m, st.vel[2] = 0;
  worldvehicles::setState(v, st);
  entities::with(v, [&](entities::State& s) {
    s.pos[0] += ux * step, s.pos[1] += uy * step, s.pos[2] += uz * step;
    // Heading 0 faces +y and grows counterclockwise: moving along +x gives atan2(-1, 0), or -90,
    // which becomes 270. A purely vertical move has no direction on the map, so the old heading
    // stays.
    if (std::fabs(ux) + std::fabs(uy) > 1e-3f) s.heading = std::fmod(std::atan2(-ux, uy) / kDegToRad + 360.0f, 360.0f);
  });
}
void onGround(const Entity& v) {
  entities::with(v, [](entities::State& x) {
    // A rest height at or below -1e8 counts as none, and the vehicle then keeps its height.
    const float rest = worldvehicles::restZ(x.model, x.pos[0], x.pos[1]);
    if (rest > -1e8f) x.pos[2] = rest;
  });
}
void drive(Task& t) {
  entities::State s{};
  // Works on a copy of the state from before the move. A vehicle that is gone is skipped, but its
  // task stays.
  if (!entities::with(t.vehicle, [&](entities::State& x) { s = x; })) return;
  const float rest = worldvehicles::restZ(s.model, s.pos[0], s.pos[1]);
  const float ground0 = rest > -1e8f ? rest : s.pos[2];
  switch (t.kind) {
    case kToCoord:
    case kBoat: {
      // Setting 2 stalls for good; setting 1 stalls until this vehicle has been given a negative
      // forward speed.
      const bool stalled = settings.stall == 2 || (settings.stall == 1 && !backedOut[t.vehicle.a]);
      if (stalled) return move(t.vehicle, 0, 0, 0, 0);
      // Moves level, then onGround() sets the height for the new spot, so the target's z plays no
      // part.
      move(t.vehicle, t.target[0] - s.pos[0], t.target[1] - s.pos[1], 0, t.speed);
      return onGround(t.vehicle);
    }
    case kWander: {  // a loop: straight on, turning 1 degree a frame
      // move() writes this direction back as the heading, so the next frame turns from there. A
      // full circle takes 360 frames, which at speed 10 and the default step is about 180 m
      // around.
      const float h = (s.heading + 1.0f) * kDegToRad;
      move(t.vehicle, -std::sin(h), std::cos(h), 0, t.speed);
      return;
    }
    case kHeli:
    case kPlane:
      return move(t.vehicle, t.target[0] - s.pos[0], t.target[1] - s.pos[1], t.target[2] - s.pos[2], t.speed);
    case kHeliLand: {
      const float dx = t.target[0] - s.pos[0], dy = t.target[1] - s.pos[1];
      const float flat = std::sqrt(dx * dx + dy * dy);
      // Landing has two stages at fixed speeds, whatever the task's speed: level at 10 until
      // within 1 m of the target, then straight down at 3. From 1 m up with the default step that
      // is 0.15 m a frame, down in seven frames.
      if (flat > 1.0f) return move(t.vehicle, dx, dy, 0, 10.0f);
      const float h = s.pos[2] - ground0;
      if (h <= 0.01f) return move(t.vehicle, 0, 0, 0, 0);
      return move(t.vehicle, 0, 0, -h, 3.0f);
    }
    case kNone:
      return;
  }
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  const Call k{ctx};
  std::lock_guard<std::recursive_mutex> lock(mutex);
  switch (id) {
    case 0x9A6288581D5D55D0ull: give(k, kToCoord, 4, 6, 0); return true;  // TASK_VEHICLE_DRIVE_TO_COORD
    case 0x62CC82FFB7FEBD6Aull: give(k, kWander, 0, 4, 0); return true;   // TASK_VEHICLE_DRIVE_WANDER
    case 0xED8319C0EA379FECull: give(k, kBoat, 8, 11, 0); return true;    // TASK_BOAT_MISSION
    case 0x785D414B252FD61Eull:                                           // TASK_HELI_MISSION: 4 flies, 20 lands
      // Flying aims 40 m above the given point, while landing uses the point itself.
      give(k, k.i(10) == 20 ? kHeliLand : kHeli, 8, 11, k.i(10) == 20 ? 0.0f : 40.0f);
      return true;
    case 0xAB17C477DC8FC32Eull: give(k, kPlane, 8, 11, 0); return true;  // TASK_PLANE_MISSION
    case 0x82CE26F7A3647B42ull: {                                         // SET_DRIVE_TASK_CRUISE_SPEED
      auto it = tasks.find(k.w(0));
      // A ped without a task is ignored, but the call still counts as handled.
      if (it != tasks.end()) it->second.speed = k.f(2);
      return true;
    }
    case 0x827750982531E41Cull: {  // SET_DRIVE_TASK_DRIVING_STYLE
      auto it = tasks.find(k.w(0));
      if (it != tasks.end()) it->second.style = k.i(2);
      return true;
    }
    case 0xE9500D321E10C3EDull: {  // CLEAR_PED_TASKS: the drive ends; the ped's own handler counts it
      auto it = tasks.find(k.w(0));
      // The entry is kept, so the order count survives and the dump still shows the last target.
      if (it != tasks.end()) it->second.kind = kNone;
      return false;
    }
    case 0x60ED09180606D50Bull:  // SET_VEHICLE_FORWARD_SPEED: backing up frees a stalled car
      // Keyed by the vehicle's first word, as drive() looks it up. Returning false leaves the
      // speed change itself to another handler.
      if (k.f(2) < 0) backedOut[k.w(0)] = true;
      return false;
    case 0x5F709C16F2C4A451ull: {  // GET_ENTITY_HEIGHT_ABOVE_GROUND
      entities::State s{};
      if (!entities::with(k.e(0), [&](entities::State& x) { s = x; })) return false;
      const float rest = worldvehicles::restZ(s.model, s.pos[0], s.pos[1]);
      // Measured from the height at which this model rests, so a parked vehicle reads 0; without a
      // rest height it is measured from the bare ground.
      k.putFloat(rest > -1e8f ? s.pos[2] - rest : s.pos[2] - ground(s.pos[0], s.pos[1]));
      return true;
    }
    case 0x5ACC207E04945AEFull:  // GET_ENTITY_SPEED: the reading the scenario asks for
      // Entities other than vehicles, and runs without a set reading, are left to the next
      // handler.
      if (!settings.reading || !isVehicle(k.e(0))) return false;
      k.putFloat(settings.readingValue);
      return true;
    default:
      return false;
  }
}

int configure(const std::string& key, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  char* end = nullptr;
  const double d = strtod(value.c_str(), &end);
  // Worked out before the key is known; "off" and "nan" are matched as words before this is looked
  // at.
  const bool ok = !value.empty() && *end == 0;
  if (key == "speed-reading") {
    if (value == "off") {
      settings.reading = false;
    } else if (value == "nan") {
      settings.reading = true, settings.readingValue = std::nanf("");
    } else {
      if (!ok) return -1;
      settings.reading = true, settings.readingValue = (float)d;
    }
  } else if (key == "drive-stall") {
    if (!ok || d < 0 || d > 2) return -1;
    // The fraction is cut off, so 1.5 acts as 1. Cars freed under the earlier setting are
    // forgotten and stall afresh.
    settings.stall = (int)d;
    backedOut.clear();
  } else if (key == "drive-dt") {
    if (!ok || d <= 0) return -1;
    settings.dt = (float)d;
  } else {
    return 0;
  }
  return 1;
}

void frame() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto& [a, t] : tasks)
    if (t.kind != kNone) drive(t);
}

void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settings = Settings{};
  tasks.clear();
  backedOut.clear();
}

Task task(const world::Entity& ped) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = tasks.find(ped.a);
  return it == tasks.end() ? Task{} : it->second;
}

void dump(FILE* f) {
  // Indexed by the task kind, so the names must stay in the order of TaskKind's values.
  static const char* const kNames[] = {"none", "to-coord", "wander", "boat", "heli", "heli-land", "plane"};
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const auto& [a, t] : tasks) {
    entities::State s{};
    // When the vehicle is gone, s stays zeroed and the line prints position 0 0 0 with the gone
    // mark.
    const bool there = entities::with(t.vehicle, [&](entities::State& x) { s = x; });
    const worldvehicles::Vehicle v = worldvehicles::state(t.vehicle);
    fprintf(f,
            "drive-task %016llX %s (%d) target %.1f %.1f %.1f speed %.2f style %d vehicle-at %.1f %.1f %.1f "
            "vehicle-speed %.2f%s\n",
            (unsigned long long)a, kNames[t.kind], t.issued, t.target[0], t.target[1], t.target[2], t.speed, t.style,
            s.pos[0], s.pos[1], s.pos[2], std::sqrt(v.vel[0] * v.vel[0] + v.vel[1] * v.vel[1] + v.vel[2] * v.vel[2]),
            there ? "" : " (gone)");
  }
}
}  // namespace worlddriving
