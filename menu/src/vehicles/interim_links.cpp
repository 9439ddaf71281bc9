// Off states of the vehicle features not in the menu yet; each goes when its
// area lands.
#include "core/log.h"
#include "vehicles/autodrive.h"
#include "vehicles/vehicles.h"

namespace vehicles {
// Replaced by the vehicle page's Brake Power.
void holdBrakePower(const game::Entity&) {}
void resetBrakePower() {}
}  // namespace vehicles

// Replaced by Auto Drive.
namespace autodrive {
void tick(double) {}
}  // namespace autodrive
