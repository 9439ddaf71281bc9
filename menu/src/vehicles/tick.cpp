// The vehicles' step: the other vehicle features' ticks, the spawn watch and
// pruning, Vehicle Jump, and the held Performance and Protection options.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/handon.h"
#include "core/log.h"
#include "core/world.h"
#include "places/teleport.h"
#include "player/noclip.h"
#include "ui/hotkeys.h"
#include "vehicles/autodrive.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/options.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"
#include "vehicles/vjump.h"

namespace vehicles {
namespace {
constexpr int kJumpHotkey = 8;  // vehicle_jump_key
constexpr uint64_t kCheatPower = 0xAD41E5E73182066Bull;
constexpr uint64_t kTopSpeed = 0x8B353295CA526C73ull;
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kVisiblyDamaged = 0x17EEABE3B407ECE5ull;
constexpr uint64_t kTyresBurst = 0xCAEF901A142F5B16ull;
constexpr uint64_t kEngineHealth = 0xBC4DDF7E6F240053ull;
constexpr uint64_t kBodyHealth = 0x81CC3E91BDEEC47Aull;
constexpr uint64_t kTankHealth = 0x92AF6741E1A564CAull;
constexpr uint64_t kTyreBurst = 0x0522993D57192214ull;
constexpr uint64_t kSpeed = 0x5ACC207E04945AEFull;
constexpr uint64_t kFixed = 0x562E51A9867EED7Dull;
constexpr uint64_t kSetEngine = 0x74B9AB107423A466ull;
constexpr uint64_t kSetBody = 0x0D73985FAA33551Bull;
constexpr uint64_t kSetTank = 0x1C4136B3954D6E71ull;
constexpr uint64_t kDirt = 0x116EA2F58A73CB9Full;
constexpr uint64_t kGameTimer = 0x582C0998B0981713ull;
constexpr uint64_t kSeatPed = 0x8F49AC9944BF22DDull;
constexpr uint64_t kInAir = 0xB68DFF497791C813ull;
constexpr uint64_t kUpright = 0xAE9F3C41A9C67419ull;
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAull;
constexpr uint64_t kForce = 0xACCB24C8CE258313ull;

double g_nextHalf = 0;
double g_nextPrune = 0;
game::Entity g_topSpeedOn;
int32_t g_gripTime = -1;

// Each car the held options were written to, with what they left on it: a
// car the player left keeps it until it is put back. The car the copy before
// a reload left them on is one of them (state.ini's held_cars).
struct Touched {
  game::Entity vehicle;
  int power = 0;  // the Engine Power index held (0: none)
  bool guarded = false;
  int boosted = 0;  // the Top Speed Boost held, in percent (0: none)
};
constexpr size_t kTouchedMost = 64;
std::vector<Touched> g_touched;
bool g_carriedRead = false;

template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
float readF(uint64_t id, const game::Entity& v) { return game::readFloat(run(id, v)); }
bool isDriving(const game::Entity& v) { return game::readEntity(run(kSeatPed, v, (int32_t)-1)) == game::playerPed(); }

void putBack(const Touched& t) {
  if (!game::entityExists(t.vehicle)) return;
  if (t.power) run(kCheatPower, t.vehicle, 1.0f);
  if (t.guarded) {
    run(kInvincible, t.vehicle, false);
    run(kVisiblyDamaged, t.vehicle, true);
    run(kTyresBurst, t.vehicle, true);
  }
  if (t.boosted) run(kTopSpeed, t.vehicle, 0.0f);
}

Touched& touched(const game::Entity& v) {
  for (Touched& t : g_touched)
    if (t.vehicle == v) return t;
  if (g_touched.size() >= kTouchedMost) {
    std::erase_if(g_touched, [](const Touched& t) { return !game::entityExists(t.vehicle); });
    // Still full: the car touched longest ago is put back now.
    if (g_touched.size() >= kTouchedMost) {
      putBack(g_touched.front());
      g_touched.erase(g_touched.begin());
    }
  }
  g_touched.push_back({v});
  return g_touched.back();
}

// The cars the copy before this one left the options on, this copy's from
// its first step on (read once, and taken out of the file). A record of
// another run of the game names nothing of ours; a car gone, or another model
// under its handle, is left alone.
void takeCarried() {
  if (g_carriedRead) return;
  g_carriedRead = true;
  const std::string text = handon::take("held_cars");
  if (text.empty()) return;
  int taken = 0;
  for (size_t from = 0; from < text.size();) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string entry = text.substr(from, comma - from);
    from = comma + 1;
    // "entity model power guarded boosted"
    char handle[40] = {};
    uint64_t model = 0;
    int power = 0, guarded = 0, boosted = 0;
    game::Entity v;
    if (sscanf(entry.c_str(), "%39s %" SCNx64 " %d %d %d", handle, &model, &power, &guarded, &boosted) != 5 ||
        !game::readEntityText(handle, true, &v) || v.zero() || !game::entityExists(v) ||
        game::entityModel(v) != model)
      continue;
    Touched& t = touched(v);
    t.power = power > 0 ? power : 0;
    t.guarded = guarded != 0;
    t.boosted = boosted > 0 ? boosted : 0;
    ++taken;
  }
  if (taken) util::log("vehicles: %d car%s the copy before left the options on, now this copy's", taken, taken == 1 ? "" : "s");
}

void writeCarried(const std::vector<Touched>& cars) {
  std::string text;
  for (const Touched& t : cars) {
    if (!game::entityExists(t.vehicle)) continue;
    // Not util::format: a file's text is never translated.
    char entry[96];
    snprintf(entry, sizeof entry, "%s%s %" PRIx64 " %d %d %d", text.empty() ? "" : ",",
             game::entityFileText(t.vehicle).c_str(), game::entityModel(t.vehicle), t.power, t.guarded ? 1 : 0,
             t.boosted);
    text += entry;
  }
  handon::write("held_cars", text);
}

void autoRepair(const game::Entity& v) {
  bool burst = false;
  for (int32_t i = 0; i < 8 && !burst; ++i) burst = game::readBool(run(kTyreBurst, v, i, false));
  const float m = std::fmin(readF(kEngineHealth, v), std::fmin(readF(kBodyHealth, v), readF(kTankHealth, v)));
  if (burst || m < 975.0f || (m < 999.0f && readF(kSpeed, v) > 1.0f)) repair(v);
}
}  // namespace

void repair(const game::Entity& v) {
  run(kFixed, v);
  run(kSetEngine, v, 1000.0f);
  run(kSetBody, v, 1000.0f);
  run(kSetTank, v, 1000.0f);
  run(kDirt, v, 0.0f);
}

void gripTick(const game::Entity& v) {
  const float g = std::fmax(1.0f, std::fmin(5.0f, options().grip));
  if (g <= 1.01f) {
    g_gripTime = -1;
    return;
  }
  const int32_t t = game::readInt(run(kGameTimer));
  const int32_t previous = g_gripTime, dt = t - previous;
  g_gripTime = t;
  if (previous == -1 || dt < 1 || dt > 250) return;
  if (game::readEntity(run(kSeatPed, v, (int32_t)-1)) != game::playerPed()) return;
  if (noclip::isActive() || teleport::isBusy()) return;
  const float s = std::fmin(readF(kSpeed, v) / 20.0f, 1.0f);
  if (s * 20.0f < 1.0f) return;
  if (game::readBool(run(kInAir, v)) || readF(kUpright, v) < 0.35f || game::readBool(run(kInWater, v))) return;
  if (!isRoadVehicle(game::entityModel(v))) return;
  const float f = -(g - 1.0f) * 9.81f * s * s * std::fmin(dt / 1000.0f, 0.1f);
  run(kForce, v, (int32_t)1, game::makeVector3(0, 0, f), false, true, true, false);
}

void tick(double now) {
  takeCarried();
  trackers::tick(now);
  nokey::tick(now);
  fuel::tick(now);
  autodrive::tick(now);
  vehiclemods::tick(now);
  modshop::tick(now);
  sinkWatch(now);
  if (now >= g_nextPrune && !spawnJobQueued()) {
    g_nextPrune = now + 2.0;
    pruneSpawned();
  }
  vjump::tick(now);
  if (ui::hotkeyPressed(kJumpHotkey)) {
    std::string message;
    if (vjump::start(now, &message) == 3) util::notify("%s", message.c_str());
  }
  const game::Entity v = game::playerVehicle();
  if (v.zero()) {
    g_gripTime = -1;
    resetBrakePower();
    return;
  }
  const VehicleOptions& o = options();
  // Engine Power and Top Speed Boost are the driver's: a car the player rides
  // in is the game's.
  const bool drives = isDriving(v);
  if (o.enginePower > 0 && drives) {
    run(kCheatPower, v, enginePowerMultiplier(o.enginePower));
    touched(v).power = o.enginePower;
  }
  gripTick(v);
  holdBrakePower(v);
  if (now < g_nextHalf) return;
  g_nextHalf = now + 0.5;
  if (o.indestructible) {
    run(kInvincible, v, true);
    run(kVisiblyDamaged, v, false);
    run(kTyresBurst, v, false);
    touched(v).guarded = true;
  }
  if (o.autoRepair) autoRepair(v);
  if (o.topSpeedBoost >= 1 && drives && v != g_topSpeedOn) {
    run(kTopSpeed, v, (float)o.topSpeedBoost);
    touched(v).boosted = o.topSpeedBoost;
    g_topSpeedOn = v;
  }
}

void topSpeedChanged() {
  const int boost = options().topSpeedBoost;
  if (boost == 0) return putBackCars(false, false, true);
  const game::Entity v = game::playerVehicle();
  // On foot or a passenger: the car the player drives next takes the new boost.
  if (v.zero() || !isDriving(v)) {
    g_topSpeedOn = {};
    return;
  }
  run(kTopSpeed, v, (float)boost);
  touched(v).boosted = boost;
  g_topSpeedOn = v;
}

void putBackCars(bool power, bool guarded, bool boosted) {
  takeCarried();
  // The current car as the rows undo it, whether or not a step reached it.
  // A car the player rides in only as far as the steps reached it.
  const game::Entity v = game::playerVehicle();
  if (!v.zero() && (power || guarded || boosted)) {
    const bool drives = isDriving(v);
    Touched& t = touched(v);
    if (power && drives && !t.power) t.power = 1;
    t.guarded = t.guarded || guarded;
    if (boosted && drives && !t.boosted) t.boosted = 1;
  }
  for (Touched& t : g_touched) {
    putBack({t.vehicle, power ? t.power : 0, t.guarded && guarded, boosted ? t.boosted : 0});
    if (power) t.power = 0;
    if (guarded) t.guarded = false;
    if (boosted) t.boosted = 0;
  }
  std::erase_if(g_touched, [](const Touched& t) { return !t.power && !t.guarded && !t.boosted; });
  if (boosted) g_topSpeedOn = {};
}

void giveBackCars(bool (*nextCopyValue)(const void* option, double* value)) {
  takeCarried();
  // The next copy holds its restored options on the current car again a few
  // seconds after it starts: until then the car keeps what it holds that the
  // next copy restores, and is the next copy's (state.ini's held_cars).
  const VehicleOptions& o = options();
  const auto restores = [&](const void* option, int held) {
    double next = 0;
    return held > 0 && nextCopyValue && nextCopyValue(option, &next) && next == held;
  };
  const game::Entity current = game::playerVehicle();
  std::vector<Touched> carried;
  bool tyresKept = false;
  for (const Touched& t : g_touched) {
    Touched kept{t.vehicle};
    if (!current.zero() && t.vehicle == current) {
      if (restores(&o.enginePower, t.power)) kept.power = t.power;
      kept.guarded = tyresKept = restores(&o.indestructible, t.guarded ? 1 : 0);
      if (restores(&o.topSpeedBoost, t.boosted)) kept.boosted = t.boosted;
    }
    putBack({t.vehicle, kept.power ? 0 : t.power, t.guarded && !kept.guarded, kept.boosted ? 0 : t.boosted});
    if (kept.power || kept.guarded || kept.boosted) carried.push_back(kept);
  }
  g_touched.clear();
  g_topSpeedOn = {};
  if (!nextCopyValue) return;
  writeCarried(carried);
  // Held on the car by their own steps, which hold them again once the next
  // copy's restore has switched them on: given back here. Tyres an
  // Indestructible car keeps stay whole.
  fuel::setInfinite(fuel::infiniteVehicle(), 0.0f);
  vehiclemods::releaseNitrousVehicle();
  if (modshop::bulletproofTires && !tyresKept && game::entityExists(current)) run(kTyresBurst, current, true);
}

void turnOff() {
  VehicleOptions& o = options();
  const bool power = o.enginePower > 0, guarded = o.indestructible, boosted = o.topSpeedBoost >= 1;
  o.enginePower = 0;
  o.topSpeedBoost = 0;
  o.grip = 1.0f;
  o.brakePower = 0;
  o.indestructible = false;
  o.autoRepair = false;
  g_gripTime = -1;
  resetBrakePower();
  fuel::turnOff();
  vehiclemods::settings().unlimitedNitrous = false;
  vehiclemods::releaseNitrousVehicle();
  if (modshop::bulletproofTires) modshop::bulletproofTiresOff();
  // The current car for the options that were on, then every car they
  // were held on, the ones the player left too.
  putBackCars(power, guarded, boosted);
  giveBackCars();
}

void resetTickForTests() {
  g_nextHalf = 0;
  g_nextPrune = 0;
  g_topSpeedOn = {};
  g_gripTime = -1;
  g_touched.clear();
  g_carriedRead = false;
}
}  // namespace vehicles
