// The stand-in's vehicles beyond the entity table: model sizes, road nodes,
// speed and the vertical physics of jumps and pushes, health, tyres, dirt,
// power and protection, and the game timer.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/world.h"

struct NativeContext;

namespace worldvehicles {
// Synthetic vehicle models: one barely lifts, one sinks 5 m on its first frame.
constexpr uint64_t kHeavyModel = 0x2224, kSinkerModel = 0x2225;
// True when the native is one of these for a vehicle (its results are set).
bool native(uint64_t id, NativeContext* ctx);
// "--story KEY VALUE": 1 taken, -1 bad value, 0 not one of these.
// vehicle-physics 0|1 (gravity and vertical velocity; off by default), vehicle-speed M (the player's vehicle's speed, m/s, along its heading),
// vehicle-health H (engine, body and tank), vehicle-tyre-burst N (tyre N burst),
// vehicle-water 0|1, vehicle-seat-refuse 0|1 (SET_PED_INTO_VEHICLE does nothing), vehicle-upright F, vehicle-dt SECONDS (a frame; the game
// timer counts frames of it), no-model-dimensions 1, no-road-nodes 1,
// vehicle-delete-refuse N (the next N delete calls on vehicles do nothing),
// vehicle-riders 0|1 (a deleted vehicle takes the peds seated in it, never the
// player or a story ped; CLEAR_PED_TASKS_IMMEDIATELY takes a ped out of its seat).
int configure(const std::string& key, const std::string& value);
void frame(int64_t f);
void reset();
void dump(FILE* f);

struct Vehicle {
  float vel[3] = {0, 0, 0};
  float engine = 1000, body = 1000, tank = 1000, dirt = 5;
  bool tyres[8] = {};
  float power = 1, topSpeed = 0;
  int topSpeedCalls = 0, fixes = 0, tyreFixes = 0;
  bool visiblyDamageable = true, tyresCanBurst = true;
  float pushZ = 0;  // the vertical velocity changes applied, summed
  int pushes = 0;
  bool sunk = false;
  // Keys and fuel: lock state (0 as the game made it), the two immobilizer
  // flags, the gauge's pair (level b of capacity a), refills and the
  // infinite-fuel value (-1 never set) with its calls.
  int lockState = 0, lockCalls = 0;
  bool immobilizerA = true, immobilizerB = true;
  float fuelCapacity = 60, fuelLevel = 45;
  int refuels = 0;
  float infiniteFuel = -1;
  int infiniteCalls = 0;
};
// Tests: a copy of a vehicle's state (defaults when none was kept).
Vehicle state(const world::Entity& vehicle);
void setState(const world::Entity& vehicle, const Vehicle& v);
// A vehicle model's box from the table (min and max corners).
bool dimensions(uint64_t model, float* lo, float* hi);
// The resting height of a vehicle's origin at x, y.
float restZ(uint64_t model, float x, float y);
// On the first ground under an origin at z (under a roof, the street); with
// none under it, as above.
float restZ(uint64_t model, float x, float y, float z);
}  // namespace worldvehicles
