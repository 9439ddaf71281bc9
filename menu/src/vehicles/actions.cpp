// The vehicle actions behind the Vehicle page's rows, their value texts, the
// preset step and the per-frame Brake Power hold.
#include <cmath>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "places/teleport.h"
#include "player/noclip.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/pads.h"
#include "vehicles/autodrive.h"
#include "vehicles/fuel.h"
#include "vehicles/nokey.h"
#include "vehicles/options.h"
#include "vehicles/presets.h"
#include "vehicles/siren.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vehicles.h"
#include "vehicles/vjump.h"

namespace vehicles {

namespace {
constexpr uint64_t kGetRotation = 0x3CD34B701F635079ull;
constexpr uint64_t kSetRotation = 0x0121BBE16337CEB2ull;
constexpr uint64_t kSpeed = 0x5ACC207E04945AEFull;
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50Bull;
constexpr uint64_t kFixTyre = 0xE96DF8FD94B93678ull;
constexpr uint64_t kGameTimer = 0x582C0998B0981713ull;
constexpr uint64_t kSeatPed = 0x8F49AC9944BF22DDull;
constexpr uint64_t kInAir = 0xB68DFF497791C813ull;
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAull;
constexpr uint64_t kSpeedVector = 0x95BE623A0D24F67Eull;
constexpr uint64_t kForwardVector = 0xA44F6468DBED263Full;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr int kKeyS = 0x53;
// Indexed by the brakePower option. 1 adds nothing, and the closing 0 means a dead stop in
// brakedSpeed.
const float kBrakes[] = {1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 0.0f};

// A row's text with the vehicle it was worked out for; until starts at -1 so the first read
// computes it.
struct TextCache {
  std::string text;
  game::Entity vehicle;
  double until = -1;
};
TextCache g_fuel, g_tracker;
std::string g_presetStep;
// Game time at the last holdBrakePower call, or -1 when there is none to measure from.
int32_t g_brakeTimer = -1;

template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}

// The vehicle the player uses, or the notice and a zero handle.
game::Entity vehicleOrNotice() {
  const game::Entity v = game::playerVehicle();
  if (v.zero()) util::notify("Get in a vehicle first");
  return v;
}

// The model's title, or the translated fallback for a model that isn't in the list.
std::string titleOf(const game::Entity& v, const char* fallback) {
  const models::Model* m = models::find(models::kVehicles, game::entityModel(v));
  return m ? models::vehicleTitle(*m) : i18n::tr(fallback);
}

// Computes at most every half second, since rows may ask for their text each frame, but at once
// when the player changes vehicle.
std::string cached(TextCache& c, std::string (*compute)(const game::Entity&)) {
  const game::Entity v = game::playerVehicle();
  const double now = util::now();
  if (now > c.until || v != c.vehicle) {
    c.text = compute(v);
    c.vehicle = v;
    c.until = now + 0.5;
  }
  return c.text;
}
}  // namespace

void repairNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  repair(v);
  util::notify("Vehicle repaired");
}

void flipUpright() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  const game::Vector3 r = game::readVector(run(kGetRotation, v, (int32_t)2));
  // Keeps only the heading and levels the other two angles. Reading and writing use the same
  // rotation order, 2, or the heading could come out different.
  run(kSetRotation, v, game::makeVector3(0, 0, r.z), (int32_t)2, true);
}

void speedBoost() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  const float speed = game::readFloat(run(kSpeed, v));
  // Adds to the current speed, so 20 becomes 35. The speed read has no direction, so a reversing
  // vehicle is thrown forward too.
  run(kForwardSpeed, v, speed + 15.0f, false);
}

void stopNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  run(kForwardSpeed, v, 0.0f, false);
}

// Changes the options themselves, so they stay on after this press. The top speed is set here
// directly, so topSpeedChanged has to be called to act on it.
void maxPerformance() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  VehicleOptions& o = options();
  o.enginePower = 4;
  o.topSpeedBoost = 40;
  o.indestructible = true;
  repair(v);
  topSpeedChanged();
  util::notify("Max performance");
}

void deleteCurrent() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  deleteVehicle(v, titleOf(v, "the vehicle"));
}

void refuelNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  if (fuel::refill(v))
    util::notify("Refuelled");
  else
    util::notify("Refuel needs a native this game build doesn't have");
}

void unlockNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  if (!nokey::available()) {
    util::notify("Unlock needs natives this game build doesn't have");
    return;
  }
  nokey::unlock(v);
  util::notify("Unlocked: no key needed");
}

void fixTyres() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  // Runs through wheel indices 0 to 7 without asking which of them the vehicle has.
  for (int32_t wheel = 0; wheel < 8; ++wheel) run(kFixTyre, v, wheel);
}

void removeTrackerNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  trackers::watchVehicle(v, true, std::string(), true);
}

void sirenNow() {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  siren::add(v);
}

void jumpNow() {
  std::string text;
  // Only result 3 comes with a text to show; other results pass silently.
  if (vjump::start(util::now(), &text) == 3) util::notify("%s", text.c_str());
}

void stepPreset(int step) {
  const game::Entity v = vehicleOrNotice();
  if (v.zero()) return;
  if (!presets::available()) {
    util::notify("Presets need natives this game build doesn't have");
    return;
  }
  const std::vector<uint32_t> list = presets::vehiclePresets(v);
  const std::string name = titleOf(v, "This vehicle");
  if (list.empty()) {
    g_presetStep.clear();
    util::notify("%s: the game lists no presets for it", name.c_str());
    return;
  }
  const int count = (int)list.size();
  // 0 means no preset is known for this vehicle, so the search below must not match on it.
  const uint32_t current = appliedPreset(v);
  int position = -1;
  for (int i = 0; i < count; ++i)
    if (current != 0 && list[(size_t)i] == current) position = i;
  // Wraps at both ends; adding count keeps a step of -1 from going negative. With 5 presets,
  // position 4 and step 1 give 0, and position 0 and step -1 give 4. With no current preset, a
  // forward step starts at the first and a backward one at the last.
  const int index = position >= 0 ? (step + count + position) % count : step <= 0 ? count - 1 : 0;
  const uint32_t preset = list[(size_t)index];
  // Presets that keep the body are applied in a job, which copies v and preset because it can run
  // after this function has returned. The others are applied on the spot.
  if (presets::keepsBody(preset))
    jobs::enqueue(i18n::tr("Applying a preset").c_str(), [v, preset] { presets::apply(v, preset); });
  else
    presets::applyPlain(v, preset);
  presetPutOn(v, preset, name);
  g_presetStep = util::format("%d of %d", index + 1, count);
  util::log("presets: %s preset 0x%08X (%d of %d)", name.c_str(), (unsigned)preset, index + 1, count);
  util::notify("%s: preset %s", name.c_str(), g_presetStep.c_str());
}

void enginePowerChanged() {
  // Only switching back to 0 needs cars put back.
  if (options().enginePower == 0) putBackCars(true, false, false);
}

void indestructibleChanged() {
  if (!options().indestructible) putBackCars(false, true, false);
}

std::string fuelText() { return cached(g_fuel, fuel::gaugeText); }
std::string trackerText() { return cached(g_tracker, trackers::statusText); }
std::string presetStepText() { return g_presetStep; }
std::string autoDriveLinkText() { return autodrive::isActive() ? i18n::tr("Driving") : std::string(); }
std::string protectionLinkText() { return options().indestructible ? i18n::tr("Indestructible") : std::string(); }

// An index outside the table counts as normal brakes.
float brakeMultiplier(int index) { return index >= 0 && index < 6 ? kBrakes[index] : 1.0f; }

// Takes off 8 m/s per second for each step of m above 1, never going below 0. Speed 20 over 50 ms
// at m = 3 gives 20 - 0.05 * 2 * 8 = 19.2. Time is capped at 0.1 s so that a slow frame can't
// brake in one big jerk.
float brakedSpeed(float speed, int dtMs, float m) {
  if (m <= 0) return 0;
  return std::fmax(0.0f, speed - std::fmin(dtMs / 1000.0f, 0.1f) * (m - 1.0f) * 8.0f);
}

// Adds braking on top of the game's own by scaling the velocity down each frame while the brake is
// held.
void holdBrakePower(const game::Entity& v) {
  const int index = options().brakePower;
  if (index <= 0) {
    g_brakeTimer = -1;
    return;
  }
  const int32_t t = game::readInt(run(kGameTimer));
  const int32_t previous = g_brakeTimer, dt = t - previous;
  // Stored before the checks below, so when braking starts the first step covers one frame and not
  // the whole time since the last braking.
  g_brakeTimer = t;
  // The first call only sets the timer. A stopped clock or a gap over 250 ms is skipped.
  if (previous < 0 || dt < 1 || dt > 250) return;
  if (ui::isTyping()) return;
  // Seat -1 is the driver's, so a passenger can't brake the car.
  if (game::readEntity(run(kSeatPed, v, (int32_t)-1)) != game::playerPed()) return;
  if (noclip::isActive() || teleport::isBusy()) return;
  pads::PadState pad{};
  const bool trigger = util::readPadState(pad) && pad.leftTrigger > 64;
  if (!trigger && !ui::keyDown(kKeyS)) return;
  if (game::readBool(run(kInAir, v)) || game::readBool(run(kInWater, v))) return;
  if (!isRoadVehicle(game::entityModel(v))) return;
  const game::Vector3 vel = game::readVector(run(kSpeedVector, v, false));
  const game::Vector3 f = game::readVector(run(kForwardVector, v));
  const float s = std::sqrt(vel.x * vel.x + vel.y * vel.y);
  // The dot product is the speed along the vehicle's nose. Below 1 it is nearly still, sliding
  // sideways or reversing, where the same control means reverse and must not be slowed. It also
  // keeps the division below away from zero.
  if (f.x * vel.x + f.y * vel.y < 1.0f || s < 1.0f) return;
  const float k = brakedSpeed(s, dt, brakeMultiplier(index)) / s;
  // Only the horizontal part is scaled; z stays as it was, so falling and slopes aren't affected.
  run(kSetVelocity, v, game::makeVector3(vel.x * k, vel.y * k, vel.z));
}

void resetBrakePower() { g_brakeTimer = -1; }

void resetActionsForTests() {
  g_fuel = TextCache{};
  g_tracker = TextCache{};
  g_presetStep.clear();
  g_brakeTimer = -1;
}

}  // namespace vehicles
