// Off states of the vehicle features not in the menu yet; each goes when its
// area lands.
#include "core/log.h"
#include "vehicles/modshop.h"
#include "vehicles/savedveh.h"
#include "vehicles/siren.h"
#include "vehicles/trackers.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"

namespace trackers {
// Replaced by tracker removal.
bool& noTrackers() {
  static bool on = true;
  return on;
}
void tick(double) {}
void watchVehicle(const game::Entity&, bool, const std::string&, bool) {}
std::string statusText(const game::Entity&) { return std::string(); }
bool isTrackerPreset(uint32_t) { return false; }
}  // namespace trackers

// Replaced by the police siren.
namespace siren {
void add(const game::Entity&) { util::log("siren: not in this build"); }
}  // namespace siren

// Replaced by the Vehicle Modifications page.
namespace vehiclemods {
int32_t registerPage(const std::function<void(ui::Menu&)>&) { return -1; }
void tick(double) {}
}  // namespace vehiclemods

// Replaced by the Mod Shop pages and Saved Vehicles.
namespace modshop {
int32_t registerPages() { return -1; }
int32_t registerWheelsPage() { return -1; }
}  // namespace modshop
namespace savedveh {
int32_t registerPages() { return -1; }
std::string usedText() { return std::string(); }
}  // namespace savedveh
