// Off states of the vehicle features not in the menu yet; each goes when its
// area lands.
#include "core/log.h"
#include "vehicles/autodrive.h"
#include "vehicles/fuel.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/nokey.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicles.h"

namespace vehicles {
// Replaced by the vehicle page's Brake Power.
void holdBrakePower(const game::Entity&) {}
void resetBrakePower() {}
}  // namespace vehicles

namespace trackers {
// Replaced by tracker removal.
bool& noTrackers() {
  static bool on = true;
  return on;
}
void tick(double) {}
void watchVehicle(const game::Entity&, bool, const std::string&, bool) {}
}  // namespace trackers

namespace nokey {
// Replaced by No Key Needed.
bool& option() {
  static bool on = true;
  return on;
}
void tick(double) {}
void queue(const game::Entity&) {}
}  // namespace nokey

// Replaced by Fuel, Auto Drive and the Vehicle Modifications page.
namespace fuel {
void tick(double) {}
}  // namespace fuel
namespace autodrive {
void tick(double) {}
}  // namespace autodrive
namespace vehiclemods {
void tick(double) {}
}  // namespace vehiclemods
