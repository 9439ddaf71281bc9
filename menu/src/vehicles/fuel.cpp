// Fuel: the gauge, a one-shot refill and Infinite Fuel, which follows the
// vehicle the player is in and is taken back from the one left.
#include "vehicles/fuel.h"

#include <cmath>

#include "core/format.h"
#include "core/log.h"
#include "core/world.h"

namespace fuel {

namespace {
constexpr uint64_t kRefill = 0x27AF2B2CB362AC7Bull, kInfinite = 0x6B5AE56CDDA2D72Aull,
                   kGauge = 0x9D3825FF88C2ACF0ull;
bool g_option = false;
game::Entity g_vehicle;
double g_nextCheck = 0, g_renewAt = 0;
}  // namespace

bool& option() { return g_option; }
game::Entity infiniteVehicle() { return g_vehicle; }

bool refill(const game::Entity& vehicle) {
  // Without the vehicle or the native nothing is called, and false tells the caller so.
  if (!game::entityExists(vehicle) || !game::hasNative(kRefill)) return false;
  game::begin(kRefill);
  game::pushAll(vehicle, 1.0f);
  game::call();
  return true;
}

void setInfinite(const game::Entity& vehicle, float value) {
  if (!game::entityExists(vehicle) || !game::hasNative(kInfinite)) return;
  game::begin(kInfinite);
  game::pushAll(vehicle, value);
  game::call();
}

std::string gaugeText(const game::Entity& vehicle) {
  if (!game::entityExists(vehicle)) return std::string();
  if (!game::hasNative(kGauge)) return "?";
  float a = 0, b = 0;
  game::begin(kGauge);
  game::pushAll(vehicle);
  game::push(&a);
  game::push(&b);
  game::call();
  // The negated comparisons also catch NaN, and a must be above zero because it is the divisor
  // below.
  if (!(a > 0) || !(b >= 0)) return "?";
  // Clamped as a float first: an absurd reading never reaches the conversion.
  const float share = b / a * 100.0f + 0.5f;
  // Two infinite readings pass the test above and give NaN here; fmax would turn that into a false
  // 0%.
  if (std::isnan(share)) return "?";
  return util::format("%d%%", (int)std::fmin(std::fmax(share, 0.0f), 100.0f));
}

void tick(double now) {
  // With the option off this still runs while a vehicle is held, so that the block below can give
  // it back.
  if (!g_option && g_vehicle.zero()) return;
  if (now < g_nextCheck) return;
  g_nextCheck = now + 0.5;
  const game::Entity vehicle = game::playerVehicle();
  // The held vehicle is given back before a new one is taken. On foot the player's vehicle differs
  // from it too, so leaving is enough.
  if (!g_vehicle.zero() && (!g_option || vehicle != g_vehicle)) {
    setInfinite(g_vehicle, 0.0f);
    g_vehicle = {};
  }
  if (!g_option || vehicle.zero() || !game::hasNative(kRefill) || !game::hasNative(kInfinite)) return;
  // The same vehicle is renewed every 5 seconds; a new one doesn't wait for that.
  if (vehicle == g_vehicle && now < g_renewAt) return;
  setInfinite(vehicle, 1.0f);
  if (vehicle != g_vehicle) util::log("fuel: infinite fuel on the vehicle you're in");
  g_vehicle = vehicle;
  g_renewAt = now + 5.0;
}

// Gives the vehicle back at once instead of at the next half-second check.
void turnOff() {
  g_option = false;
  if (!g_vehicle.zero()) setInfinite(g_vehicle, 0.0f);
  g_vehicle = {};
}

void resetForTests() {
  g_option = false;
  g_vehicle = {};
  g_nextCheck = g_renewAt = 0;
}

}  // namespace fuel
