// Tracker removal of spawned vehicles.
#pragma once

#include <string>

#include "core/native.h"

namespace trackers {
// No Trackers (on by default).
bool& noTrackers();
void tick(double now);
void watchVehicle(const game::Entity& vehicle, bool keepPreset, const std::string& name, bool manual);
}  // namespace trackers
