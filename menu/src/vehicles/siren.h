// Police Siren: the siren parts fitted to a vehicle.
#pragma once

#include "core/native.h"

namespace siren {
// Starts fitting the siren to the vehicle (the caller checked there is one).
void add(const game::Entity& vehicle);
}  // namespace siren
