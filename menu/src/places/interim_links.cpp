// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include "vehicles/vehicles.h"

namespace vehicles {
// Replaced when the vehicle spawner lands.
float originHeight(const game::Entity&) { return 1.0f; }
}  // namespace vehicles
