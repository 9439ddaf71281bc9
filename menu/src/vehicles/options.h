// The vehicle options the pages bind their rows to, with their defaults.
#pragma once

namespace vehicles {
// Vehicle Spawner page.
struct SpawnerSettings {
  bool spawnInside = true;
  bool despawnPrevious = true;
  int spawnLimit = 20;  // 2 to 50, with Despawn Previous off
  int placement = 0;    // 0 Beside You, 1 On the Road
  bool showRejected = false;  // list models the game rejected
};
// Vehicle page: Performance, Protection & Repair, Vehicle Jump.
struct VehicleOptions {
  int enginePower = 0;     // index into the multipliers, 0 stock
  int topSpeedBoost = 0;   // percent, 0 to 100
  float grip = 1.0f;       // 1 to 5
  int brakePower = 0;      // 0 off
  bool indestructible = false;
  bool autoRepair = false;
  float jumpHeight = 3.0f;  // metres, 1 to 10
};
SpawnerSettings& spawner();
VehicleOptions& options();
// Engine Power's multiplier of a list index (1.0 outside the list).
float enginePowerMultiplier(int index);
}  // namespace vehicles
