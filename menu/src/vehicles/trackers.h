// Tracker removal of spawned vehicles.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace trackers {
// No Trackers (on by default).
bool& noTrackers();
void tick(double now);
void watchVehicle(const game::Entity& vehicle, bool keepPreset, const std::string& name, bool manual);
// "Fitted", "None", "?"; empty when the vehicle does not exist.
std::string statusText(const game::Entity& vehicle);
bool isTrackerPreset(uint32_t preset);
}  // namespace trackers
