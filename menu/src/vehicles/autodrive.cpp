// Auto Drive: starting a drive, the game task for each kind of vehicle, and
// the per-frame watch that gives the wheel back, follows the waypoint, stops
// or lands at the end and gets a stuck car going again.
#include "vehicles/autodrive.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "services/settings.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/nav.h"
#include "ui/pads.h"

namespace autodrive {

// The order is part of the saved format: auto_drive_style in settings.ini stores an index into
// this table, and registerPage fills the Driving Style row from it. Moving an entry changes what a
// saved number selects. Off-Road has roadPoint false, so its cars keep the exact destination
// instead of a nearby road.
const Style kStyles[kStyleCount] = {
    {"Calm (obeys traffic)", 0x000C00AB, 0.0f, true},
    {"Fast (avoids traffic)", 0x000C0024, 0.5f, true},
    {"Aggressive (rushed)", 0x402C0325, 1.0f, true},
    {"Off-Road (shortest way)", 0x006C0324, 1.0f, false},
};

namespace {
constexpr int kHotkey = 7;  // auto_drive_key
constexpr uint64_t kSeatPed = 0x8F49AC9944BF22DDull;
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;
constexpr uint64_t kAbility = 0xFBD03A3C4E6A0057ull;
constexpr uint64_t kAggressiveness = 0x35EFB1C358CE09F7ull;
constexpr uint64_t kEngineOn = 0x3465D18749B305EBull;
constexpr uint64_t kWander = 0x62CC82FFB7FEBD6Aull;
constexpr uint64_t kCruiseSpeed = 0x82CE26F7A3647B42ull;
constexpr uint64_t kToCoord = 0x9A6288581D5D55D0ull;
constexpr uint64_t kDrivingStyle = 0x827750982531E41Cull;
constexpr uint64_t kBoatMission = 0xED8319C0EA379FECull;
constexpr uint64_t kHeliMission = 0x785D414B252FD61Eull;
constexpr uint64_t kPlaneMission = 0xAB17C477DC8FC32Eull;
constexpr uint64_t kRoadNode = 0x34DBCCABDC3002B3ull;
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kSpeed = 0x5ACC207E04945AEFull;
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50Bull;
constexpr uint64_t kHeightAboveGround = 0x5F709C16F2C4A451ull;
constexpr uint64_t kWaypointActive = 0x3954A11BDFD4E440ull;
constexpr uint64_t kWaypointCoords = 0x3C0878C4D64CF2F8ull;
// Virtual-key codes polled by takingOver. One of them held down is enough to end a drive, once the
// first second has passed and the menu is closed.
const int kTakeOverKeys[] = {87, 65, 83, 68, 32, 38, 40, 37, 39};

Drive g_drive;
int32_t g_speed = 90;
// The values last known to match settings.ini. saveSettings returns early while they equal the
// live ones; -1 lies outside both valid ranges.
int g_savedSpeed = -1, g_savedStyle = -1;
std::string g_destinationName;
// When the vehicle came to a standstill, in tick's clock; negative means no standstill is being
// timed.
double g_stillSince = -1;
// The ped the drive was given to: after a character switch, the one left.
game::Entity g_driver;

// Arguments reach pushAll with the types they have at the call, so the int32_t casts and f
// suffixes at the call sites decide what is pushed. Dropping one changes the argument's type.
template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
// Height is left out, so a helicopter 100 m above its destination counts as being there, and a
// road point is judged only by its place on the map.
float distance2d(const game::Vector3& a, const game::Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool aircraft(int kind) { return kind == kHelicopter || kind == kPlane; }
// The list row writes g_drive.style through a pointer, so the index is clamped here before it is
// used on kStyles.
int styleIndex() { return std::clamp(g_drive.style, 0, kStyleCount - 1); }
game::Entity driverOf(const game::Entity& vehicle) { return game::readEntity(run(kSeatPed, vehicle, (int32_t)-1)); }
bool finite(float f) { return std::isfinite(f); }
// With no key bound, the text falls back to the name of the menu row that stops the drive, so the
// start message still names a way out.
std::string hotkeyText() {
  const std::string name = ui::hotkeyKeyName(ui::hotkeyKey(kHotkey));
  return name.empty() ? i18n::tr("Stop Auto Drive") : name;
}
// Keys are tried first, then the pad. Stick and trigger thresholds keep a slightly drifting stick
// from ending the drive, and a failed pad read counts as no input.
bool takingOver() {
  for (int vk : kTakeOverKeys)
    if (ui::keyDown(vk)) return true;
  pads::PadState pad{};
  if (!util::readPadState(pad)) return false;
  return std::abs((int)pad.leftX) > 16000 || std::abs((int)pad.leftY) > 16000 || pad.leftTrigger > 60 ||
         pad.rightTrigger > 60;
}
// Ends the drive: the tasks of the ped it was given to cleared (not those of
// a character switched to since), the vehicle forgotten.
void end() {
  // Only state, driver and vehicle are dropped. The style and settingsLoaded sit in the same
  // struct and must survive, so the whole struct can't simply be replaced here.
  g_drive.state = kOff;
  if (game::entityExists(g_driver)) run(kClearTasks, g_driver, false, false);
  g_driver = game::Entity{};
  g_drive.vehicle = game::Entity{};
}
void stuckWatch(const game::Entity& ped, const game::Entity& vehicle, float speedNow, double now);
}  // namespace

Drive& drive() { return g_drive; }
int32_t& speed() { return g_speed; }
const std::string& destinationName() { return g_destinationName; }
double stillSince() { return g_stillSince; }
// Backing up, stopping and landing count as active too, so the hotkey pressed during a landing
// stops the drive instead of starting another.
bool isActive() { return g_drive.state != kOff; }

const char* kindName(int kind) {
  switch (kind) {
    case kBoat: return "Boat";
    case kHelicopter: return "Helicopter";
    case kPlane: return "Plane";
    default: return "Car";
  }
}

// The vehicle list's category decides first. A model missing from it, or in another category, is
// only tested for being a boat, so an unlisted aircraft is handled as a car.
int vehicleKind(const game::Entity& vehicle) {
  const uint64_t model = game::entityModel(vehicle);
  if (const models::Model* m = models::find(models::kVehicles, model)) {
    if (m->category == "Helicopters") return kHelicopter;
    if (m->category == "Planes") return kPlane;
    if (m->category == "Boats") return kBoat;
  }
  return game::isBoatModel(model) ? kBoat : kCar;
}

// The 40 km/h cap comes before the plane minimum, so the minimum wins. A setting of 90 gives 25
// m/s, about 11.1 once slowed, and about 69.4 for a plane (250 km/h).
float targetSpeed() {
  int kmh = g_speed;
  if (g_drive.slowed) kmh = std::min(kmh, 40);
  if (g_drive.kind == kPlane) kmh = std::max(kmh, 250);
  return (float)kmh / 3.6f;
}

// The out value is written even when the result is false, so callers must check the result first.
// Height is not checked for being finite.
bool waypoint(game::Vector3& out) {
  const bool active = game::readBool(run(kWaypointActive));
  out = game::readVector(run(kWaypointCoords));
  return active && finite(out.x) && finite(out.y);
}

// Measures from each vehicle's origin to the point, not from its bodywork. The player's own
// vehicle is skipped, as it could otherwise block its own probe points.
bool vehicleNear(const game::Vector3& point) {
  const game::Entity mine = game::playerVehicle();
  for (const game::Entity& v : game::nearbyVehicles(25.0f, 24))
    if (v != mine && game::distance(game::entityCoords(v), point) < 4.5f) return true;
  return false;
}

// Keeps two points: target is what was asked for and is compared with the waypoint later, driveTo
// is where the task really goes. They differ only for cars whose style uses road points. The kind
// must be set before this call.
void setDestination(const game::Vector3& target, const game::Vector3& vehiclePosition) {
  g_drive.target = target;
  g_drive.driveTo = target;
  if (g_drive.kind == kCar && kStyles[styleIndex()].roadPoint && game::hasNative(kRoadNode)) {
    bool found = false;
    float best = 0;
    game::Vector3 bestAt{};
    // The road lookup takes a height, so it is tried at the destination's and at the vehicle's.
    // The node nearest on the map wins, and a tie keeps the first.
    for (float z : {target.z, vehiclePosition.z}) {
      game::Vector3 node{};
      float heading = 0;
      const bool ok = game::readBool(
          run(kRoadNode, game::makeVector3(target.x, target.y, z), (const void*)&node, (const void*)&heading,
              (int32_t)1, 3.0f, false));
      if (!ok || !finite(node.x) || !finite(node.y) || !finite(node.z)) continue;
      const float d = distance2d(node, target);
      // With nodes at 45 m and 30 m the second is taken. If the only node is 130 m away it is
      // dropped and the car heads for the target itself.
      if (d < 120.0f && (!found || d < best)) found = true, best = d, bestAt = game::makeVector3(node.x, node.y, node.z);
    }
    if (found) g_drive.driveTo = bestAt;
  }
  // A new destination lifts the 40 km/h cap. This must happen before issueTask, which reads
  // targetSpeed.
  g_drive.slowed = false;
}

// Builds the task from the current kind, mode, style, driveTo and slowed flag, so those must be up
// to date first. It leaves the state alone and is called again after backing up, a moved waypoint,
// a standstill or a changed setting.
void issueTask(const game::Entity& ped, const game::Entity& vehicle) {
  const Style& style = kStyles[styleIndex()];
  const float mps = targetSpeed();
  const game::Vector3 none = game::makeVector3(0, 0, 0);
  const game::Entity nobody;
  if (game::hasNative(kAbility)) run(kAbility, ped, 1.0f);
  if (game::hasNative(kAggressiveness)) run(kAggressiveness, ped, style.aggressiveness);
  if (g_drive.kind != kCar) run(kEngineOn, vehicle, true, true, false);
  // Cruising returns before driveTo is read, because start doesn't set a destination in this mode.
  if (g_drive.mode == kCruise) {
    run(kWander, ped, vehicle, mps, style.flags, false);
    run(kCruiseSpeed, ped, mps);
    util::log("autodrive: cruising around at %.0f km/h, style %s (%d)", mps * 3.6, style.name, (int)style.flags);
    return;
  }
  const game::Vector3& to = g_drive.driveTo;
  switch (g_drive.kind) {
    case kBoat:
      run(kBoatMission, ped, vehicle, nobody, nobody, to, (int32_t)4, mps, style.flags, 7.5f, (int32_t)0);
      break;
    case kHelicopter:
      run(kHeliMission, ped, vehicle, nobody, nobody, to, (int32_t)4, mps, 20.0f, -1.0f, (int32_t)150, 40.0f,
          (int32_t)0, none, none);
      break;
    case kPlane:
      // The plane aims 150 m above the destination: a target at height 30 is flown at 180. Arrival
      // is judged on the map only, so the extra height doesn't delay it.
      run(kPlaneMission, ped, vehicle, nobody, nobody, game::makeVector3(to.x, to.y, to.z + 150.0f), (int32_t)4, mps,
          50.0f, -1.0f, (int32_t)300, none, none);
      break;
    default:
      run(kToCoord, ped, vehicle, to, mps, (int32_t)1, (int32_t)0, style.flags, 7.5f, -1.0f);
      run(kDrivingStyle, ped, style.flags);
      run(kCruiseSpeed, ped, mps);
      break;
  }
  util::log("autodrive: %s to %.0f, %.0f, %.0f (target %.0f, %.0f) at %.0f km/h, style %s (%d)", kindName(g_drive.kind),
            to.x, to.y, to.z, g_drive.target.x, g_drive.target.y, mps * 3.6, style.name, (int)style.flags);
}

// Every refusal comes before the running drive's tasks are cleared. The destination is ignored
// when cruising.
void start(int mode, const game::Vector3& destination, const std::string& name) {
  loadSettings();
  const game::Entity ped = game::playerPed();
  const game::Entity vehicle = game::playerVehicle();
  // Comparing the driver with the player's ped also turns away a passenger.
  if (vehicle.zero() || !game::entityExists(vehicle) || driverOf(vehicle) != ped) {
    util::notify("Get in the driver's seat first");
    return;
  }
  const int kind = vehicleKind(vehicle);
  g_drive.kind = kind;
  if (mode == kCruise && kind != kCar) {
    util::notify("Cruise Around works in cars only");
    return;
  }
  // Zero means a car, which needs no mission native and skips the check.
  const uint64_t needed = kind == kHelicopter ? kHeliMission : kind == kPlane ? kPlaneMission : kind == kBoat ? kBoatMission : 0;
  if (needed && !game::hasNative(needed)) {
    util::notify("%s: not available in this game build", i18n::tr(kindName(kind)).c_str());
    return;
  }
  if (mode == kCruise && !game::hasNative(kWander)) {
    util::notify("%s: not available in this game build", i18n::tr("Cruise Around").c_str());
    return;
  }
  const game::Vector3 at = game::entityCoords(vehicle);
  // The same limits as the arrival test in tick; a shorter trip would end at its first check.
  if (mode != kCruise && distance2d(at, destination) < (aircraft(kind) ? 60.0f : 15.0f)) {
    util::notify("You're already there");
    return;
  }
  // Must run before g_driver is overwritten: after a character switch the old ped would otherwise
  // keep its driving task with nothing left to clear it.
  if (g_drive.state != kOff && game::entityExists(g_driver)) run(kClearTasks, g_driver, false, false);
  g_driver = ped;
  g_drive.mode = mode;
  g_destinationName = name;
  g_drive.slowed = false;
  if (mode != kCruise) setDestination(destination, at);
  g_drive.vehicle = vehicle;
  g_drive.state = kDriving;
  g_drive.startTime = util::now();
  // Zero makes the next tick run its full checks at once, while startTime opens the one second in
  // which driving keys are ignored.
  g_drive.nextCheck = 0;
  g_stillSince = -1;
  g_drive.retries = 0;
  issueTask(ped, vehicle);
  const std::string key = hotkeyText();
  if (mode == kCruise)
    util::notify("Cruise Around: on (%d km/h). A driving key or %s takes over", (int)g_speed, key.c_str());
  else
    util::notify("Auto Drive: on the way (%d km/h, %.1f km). A driving key or %s takes over",
                 (int)(targetSpeed() * 3.6f + 0.5f), distance2d(at, g_drive.driveTo) / 1000.0, key.c_str());
}

void driveToWaypoint() {
  game::Vector3 w{};
  if (!waypoint(w)) {
    util::notify("No waypoint set: put one on the map first");
    return;
  }
  start(kToWaypoint, w, std::string());
}

void cruise() { start(kCruise, game::makeVector3(0, 0, 0), std::string()); }

// Does nothing when no drive is running, so repeated stops stay silent. The message is translated
// whole, so text with a name in it has to be shown by the caller.
void stopWith(const std::string& message) {
  if (g_drive.state == kOff) return;
  end();
  if (!message.empty()) util::notify("%s", i18n::tr(message).c_str());
}
void stop() { stopWith("Auto Drive stopped"); }
void reset() { stopWith(std::string()); }

// Each kind ends differently. A helicopter gets a landing task and tick waits for touchdown, a
// plane is handed back in the air, and cars and boats lose their task and are braked by tick.
void arrive(const game::Entity& ped, const game::Entity& vehicle, double now) {
  if (g_drive.kind == kHelicopter) {
    const game::Vector3 none = game::makeVector3(0, 0, 0);
    const game::Entity nobody;
    run(kHeliMission, ped, vehicle, nobody, nobody, g_drive.driveTo, (int32_t)20, 10.0f, 10.0f, -1.0f, (int32_t)0,
        0.0f, (int32_t)0, none, none);
    g_drive.state = kLanding;
    g_drive.deadline = now + 40.0;
    util::notify("Auto Drive: landing");
    return;
  }
  if (g_drive.kind == kPlane) {
    stopWith("Auto Drive: you're there: take the controls");
    return;
  }
  run(kClearTasks, ped, false, false);
  g_drive.state = kStopping;
  g_drive.deadline = now + 4.0;
}

// The hotkey and the take-over test run on every call so that they respond at once; the rest waits
// for nextCheck. The time passed in must come from the same clock as util::now, which start stores
// in startTime.
void tick(double now) {
  loadSettings();
  if (ui::hotkeyPressed(kHotkey)) {
    if (isActive())
      stop();
    else
      driveToWaypoint();
  }
  if (g_drive.state == kOff) return;
  // The grace second lets the key or button that started the drive be released. With the menu
  // open, its navigation keys must not count as steering.
  if (now - g_drive.startTime > 1.0 && !ui::isOpen() && takingOver()) {
    stopWith("Auto Drive off: you're driving");
    return;
  }
  if (now < g_drive.nextCheck) return;
  // Stopping and backing up set the speed by hand at every check, so they run at 0.1 s instead of
  // 0.25 s.
  g_drive.nextCheck = now + (g_drive.state == kDriving || g_drive.state == kLanding ? 0.25 : 0.1);
  const game::Entity ped = game::playerPed();
  if (!game::entityExists(ped) || game::readBool(run(kDeadOrDying, ped, true))) {
    reset();
    return;
  }
  const game::Entity vehicle = g_drive.vehicle;
  if (game::playerVehicle() != vehicle || !game::entityExists(vehicle) || driverOf(vehicle) != ped) {
    stopWith("Auto Drive off: you left the driver's seat");
    return;
  }
  const float speedNow = game::readFloat(run(kSpeed, vehicle));
  switch (g_drive.state) {
    case kStopping:
      // Each check keeps three quarters of the speed: 20 m/s falls below 1 after 11 checks, a
      // little over a second. The deadline ends the braking if something keeps pushing the
      // vehicle.
      if (speedNow < 1.0f || now > g_drive.deadline) {
        run(kForwardSpeed, vehicle, 0.0f, false);
        if (!g_destinationName.empty()) {
          const std::string name = g_destinationName;
          reset();
          util::notify("Auto Drive: you've arrived at %s", name.c_str());
        } else {
          stopWith("Auto Drive: you've arrived");
        }
      } else {
        run(kForwardSpeed, vehicle, speedNow * 0.75f, false);
      }
      return;
    case kLanding: {
      const float height = game::readFloat(run(kHeightAboveGround, vehicle, true));
      // A landing that never settles, on a slope or a roof for instance, still ends when its 40
      // seconds are over.
      if ((height < 2.0f && speedNow < 1.0f) || now > g_drive.deadline) stopWith("Auto Drive: you've arrived");
      return;
    }
    case kBackingUp:
      // Reverses for at most 1.5 s at 4 m/s, about 6 m, and stops early if a vehicle is close
      // behind. The task was cleared before backing up, so it has to be given again.
      if (now < g_drive.deadline && !vehicleNear(game::offsetFromEntity(vehicle, 0, -5.5f, 0))) {
        run(kForwardSpeed, vehicle, -4.0f, false);
      } else {
        run(kForwardSpeed, vehicle, 0.0f, false);
        g_stillSince = -1;
        g_drive.state = kDriving;
        issueTask(ped, vehicle);
      }
      return;
    default:
      break;
  }
  const game::Vector3 pos = game::entityCoords(vehicle);
  if (g_drive.mode == kToWaypoint) {
    game::Vector3 w{};
    if (!waypoint(w)) {
      // A waypoint that disappears within 80 m of the end counts as reached; farther out it counts
      // as removed.
      if (std::min(distance2d(pos, g_drive.target), distance2d(pos, g_drive.driveTo)) < 80.0f)
        arrive(ped, vehicle, now);
      else
        stopWith("Auto Drive off: the waypoint was removed");
      return;
    }
    // Moves of 25 m or less are ignored, so small differences in the waypoint's position don't
    // restart the task.
    if (distance2d(w, g_drive.target) > 25.0f) {
      setDestination(w, pos);
      g_stillSince = -1;
      g_drive.retries = 0;
      issueTask(ped, vehicle);
      util::notify("Auto Drive: new waypoint");
      return;
    }
  }
  if (g_drive.mode != kCruise) {
    // The nearer of the two points counts. A road point may lie up to 120 m from the target, and a
    // car waiting there would never arrive if only the target were measured.
    const float d = std::min(distance2d(pos, g_drive.target), distance2d(pos, g_drive.driveTo));
    if (d < (aircraft(g_drive.kind) ? 60.0f : 15.0f)) {
      arrive(ped, vehicle, now);
      return;
    }
    // Done once per destination, and only when the setting is above the cap. Changing the cruise
    // speed alone leaves the running task in place.
    if (!aircraft(g_drive.kind) && !g_drive.slowed && d < 80.0f && g_speed > 40) {
      g_drive.slowed = true;
      run(kCruiseSpeed, ped, targetSpeed());
    }
  }
  stuckWatch(ped, vehicle, speedNow, now);
}

namespace {
void stuckWatch(const game::Entity& ped, const game::Entity& vehicle, float speedNow, double now) {
  // Written as a negation so that a speed that is not a number counts as moving. Retries are
  // cleared only above 5 m/s, so creeping forward between attempts doesn't reset the count.
  if (!(speedNow < 0.5f)) {
    g_stillSince = -1;
    if (speedNow > 5.0f) g_drive.retries = 0;
    return;
  }
  const bool onRoad = !aircraft(g_drive.kind);
  const bool ahead = onRoad && vehicleNear(game::offsetFromEntity(vehicle, 0, 6.5f, 0));
  if (g_stillSince < 0) {
    g_stillSince = now;
    return;
  }
  const double standing = now - g_stillSince;
  // Patience in seconds depends on the likely cause: 45 behind another vehicle, 25 for Calm, which
  // waits at lights, 8 for the other styles and 16 for aircraft.
  const double limit = !onRoad ? 16.0 : ahead ? 45.0 : styleIndex() == 0 ? 25.0 : 8.0;
  if (!(standing > limit)) return;
  g_drive.retries += 1;
  // Five attempts are made; the sixth standstill in a row ends the drive.
  if (g_drive.retries > 5) {
    stopWith("Auto Drive off: the car isn't moving (no road route?)");
    return;
  }
  const bool behind = onRoad && vehicleNear(game::offsetFromEntity(vehicle, 0, -6.5f, 0));
  util::log("autodrive: standing still for %.0f s (%s ahead, %s behind), trying again (%d)", standing,
            ahead ? "a vehicle" : "nothing", behind ? "a vehicle" : "nothing", g_drive.retries);
  // Reversing needs free space at both ends and is never tried in the air. Otherwise the task is
  // given again and the wait starts over.
  if (!onRoad || ahead || behind) {
    g_stillSince = now;
    issueTask(ped, vehicle);
  } else {
    // The task is cleared first so that the driver doesn't work against the reversing.
    run(kClearTasks, ped, false, false);
    g_drive.state = kBackingUp;
    g_drive.deadline = now + 1.5;
  }
}
}  // namespace

void loadSettings() {
  if (g_drive.settingsLoaded) return;
  // Set before reading, so a missing file leaves the defaults and is not tried again on every
  // tick. Values edited by hand are clamped: a speed of 500 becomes 200.
  g_drive.settingsLoaded = true;
  util::Ini ini;
  if (util::readIni(ini, settings::iniPath())) {
    g_speed = std::clamp(util::iniGetInt(ini, "auto_drive_speed", g_speed), 30, 200);
    g_drive.style = std::clamp(util::iniGetInt(ini, "auto_drive_style", g_drive.style), 0, 3);
  }
  g_savedSpeed = g_speed;
  g_savedStyle = g_drive.style;
}

void saveSettings() {
  if (g_speed == g_savedSpeed && g_drive.style == g_savedStyle) return;
  util::Ini ini;
  // The file is read before the two keys are changed, so its other settings are written back along
  // with them.
  util::readIni(ini, settings::iniPath());
  util::iniSetInt(ini, "auto_drive_speed", g_speed);
  util::iniSetInt(ini, "auto_drive_style", g_drive.style);
  // Refused: kept as settings.ini's text and told; the next change tries again.
  if (!util::saveIni(ini, settings::iniPath(), settings::kShortHeader)) return;
  g_savedSpeed = g_speed;
  g_savedStyle = g_drive.style;
  settings::save();
}

void applySettings() {
  saveSettings();
  // Only a plain drive gets a new task. One given while stopping or landing would send the vehicle
  // off again, and backing up issues its own at the end with the new values.
  if (g_drive.state != kDriving) return;
  const game::Entity ped = game::playerPed();
  const game::Entity vehicle = game::playerVehicle();
  if (game::entityExists(ped) && game::entityExists(vehicle) && driverOf(vehicle) == ped) issueTask(ped, vehicle);
}

void resetForTests() {
  g_drive = Drive{};
  g_speed = 90;
  g_savedSpeed = g_savedStyle = -1;
  g_destinationName.clear();
  g_stillSince = -1;
  g_driver = game::Entity{};
}

}  // namespace autodrive
