/*
 * Holds the one shared copy of the spawner and vehicle settings, handed out by reference, and
 * turns an engine power index into its multiplier.
 */
#include "vehicles/options.h"

namespace vehicles {
namespace {
SpawnerSettings g_spawner;
VehicleOptions g_options;
const float kMultipliers[] = {1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 10.0f, 25.0f, 50.0f};
}  // namespace

SpawnerSettings& spawner() { return g_spawner; }
VehicleOptions& options() { return g_options; }
float enginePowerMultiplier(int index) { return index >= 0 && index < 8 ? kMultipliers[index] : 1.0f; }
}  // namespace vehicles
