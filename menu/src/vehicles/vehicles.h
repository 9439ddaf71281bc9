// What other areas use of the vehicles: spawning, placement, the spawned
// list and the per-frame step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/native.h"

namespace models {
struct Model;
}

namespace vehicles {
// Metres by which the model's origin lies above its bottom (1.0 when the
// game gives no usable dimensions).
float originHeight(const game::Entity& vehicle);

// Placement.
struct ModelExtents {
  float halfLength, halfWidth, originHeight;
};
// A footprint: heading in radians, forward (-sin, cos), right (cos, sin).
struct Box {
  float x, y, z, heading, halfLength, halfWidth;
};
struct SpawnSpot {
  game::Vector3 position{};
  float heading = 0;  // degrees, as the game takes it
  float groundZ = 0;
  bool groundFound = false;
};
ModelExtents modelExtents(uint64_t model);
// A spot whose surface lies within 2.5 m of the player's level; water counts
// only for a boat. False when none is clear. The vehicles leaving (removed
// once the spot is found) take no room.
bool findSpawnSpot(const ModelExtents& model, bool moving, SpawnSpot& spot, bool boat = false,
                   const std::vector<game::Entity>& leaving = {});
std::vector<Box> occupiedBoxes(const std::vector<game::Entity>& leaving = {});
bool boxesOverlap(const Box& a, const Box& b, float margin);
// heading in degrees (the game's); the slots' headings are degrees too.
std::vector<SpawnSpot> roadSlots(const game::Vector3& origin, float heading, const ModelExtents& model);
// Candidate offsets (right, forward) of Beside You, in the order tried.
struct Offset {
  float right, forward;
};
std::vector<Offset> besideOffsets(const ModelExtents& origin, const ModelExtents& model, bool moving);

// Spawning.
using Done = std::function<void(const game::Entity&)>;
struct SpawnRequest {
  uint64_t model = 0;
  std::string name, version;
  Done done;
};
void queueSpawn(uint64_t model, const std::string& name, const std::string& version, Done&& done);
void queueSpawnWith(uint64_t model, const std::string& name, const std::string& version, Done done);
void spawnByModel(uint64_t model, const std::string& name);
void spawnNow(uint64_t model, const std::string& name, const std::string& version, const Done& done);
void runSpawnQueue();
void pruneSpawned();
std::vector<game::Entity> removeOld(const std::vector<game::Entity>& list);
// Takes everyone out of a vehicle about to be removed; false, and nobody
// moved, when a story character other than the player or a mission's ped
// (not the menu's) sits in it: then the vehicle stays.
bool emptyForRemoval(const game::Entity& vehicle, bool* playerIn = nullptr);
// The same question asked without moving anyone: someone who stays sits in it.
bool carriesSomeoneKept(const game::Entity& vehicle);
void deleteVehicle(const game::Entity& vehicle, std::string name);
void deleteVehicleJob(game::Entity vehicle, const std::string& name);
// A captured version put on a new vehicle; the name to show.
std::string applyVersion(const game::Entity& vehicle, uint64_t model, const std::string& version,
                         const std::string& name);
bool isRoadVehicle(uint64_t model);
std::string modelInfoText(const models::Model& entry);
void askSearch(int page);
const std::vector<game::Entity>& spawned();
game::Entity lastSpawned();
const std::string& lastSpawnedName();
size_t waitingSpawns();
bool spawnJobQueued();
// The sink watch, one frame.
void sinkWatch(double now);
// The undo chain's step: the car the player sat in, frozen by a spawn whose
// job a reload deleted mid-wait, is let go.
void shutdownSpawn();

// The vehicles' step of the UI script.
void tick(double now);
// Turn Everything Off: the Performance and Protection & Repair options off
// (Engine Power stock, no Top Speed Boost, Grip 1.0, no Brake Power, not
// Indestructible, no Auto Repair), Infinite Fuel and Unlimited Nitrous off,
// and what they left on the vehicle undone: on the current one and on every
// car the player left while they were held.
void turnOff();
// The options' rows switched off: what the named options left on the current
// car and on every car they were held on is put back.
void putBackCars(bool power, bool guarded, bool boosted);
// The undo chain at a reload: every car the options were held on put back,
// but the current car keeps what it holds that the next copy restores to the
// same value (nextCopyValue, given the option's value), so it is held all
// through the reload; that car is written to state.ini, where the next copy
// takes it as its own at its first step. Infinite Fuel, Unlimited Nitrous and
// Bulletproof Tires are given back (their steps hold them again once the next
// copy has restored them). Without nextCopyValue (Turn Everything Off): every
// car put back, nothing written.
void giveBackCars(bool (*nextCopyValue)(const void* option, double* value) = nullptr);
// SET_VEHICLE_FIXED, full engine, body and tank health, no dirt.
void repair(const game::Entity& vehicle);
void gripTick(const game::Entity& vehicle);
// Brake Power, every frame in a vehicle; its timer forgotten on foot.
void holdBrakePower(const game::Entity& vehicle);
void resetBrakePower();

// Tests: every list, cache and option back to the start.
void resetForTests();
}  // namespace vehicles
