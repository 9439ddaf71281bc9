// Inside the Visuals: the scan's lists and records and the blip records,
// shared by the Visuals' own sources and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "places/visuals.h"

namespace visuals {

struct PedRecord {
  Entity entity;
  int category = 5;
  bool hostile = false, dead = false, inVehicle = false;
  std::string name;
  float distance = 0.0f;
};
struct VehicleRecord {
  Entity entity;
  int category = 0;
  std::string name;
  float distance = 0.0f;
};
struct Blip {
  Entity entity;
  int blipId = 0;
  uint64_t lookKey = 0;
  bool attached = false, follows = false;
};

std::vector<Entity>& nearbyPeds();
std::vector<Entity>& nearbyVehicles();
std::vector<PedRecord>& peds();
std::vector<PedRecord>& pedBlipCandidates();
std::vector<VehicleRecord>& vehicles();
std::vector<Blip>& blips();

// The four lists and the blip candidates emptied.
void clearLists();

// The scan.
void scan();
void scanRanges(float* pedRange, float* vehicleRange);
void gatherNearby(const Entity& player, const engine::Vector3& pos, float pedRange, float vehicleRange);
void pruneNearby(std::vector<Entity>& list, const engine::Vector3& pos, float range);
double settleStart();

// The minimap blips.
struct WantedBlip {
  Entity entity;
  uint32_t styleHash = 0, spriteHash = 0;
  bool pulse = false, alive = true;
  uint64_t lookKey = 0;
  int look = 0;
};
std::vector<WantedBlip>& wantedBlips();
void updateMinimapBlips(double now);
void removeAllBlips();
void removeLeftoverBlips();
void moveFollowingBlips();
int blipLookOf(const VehicleRecord& vehicle, const Entity& player, double now);
void wantBlip(const Entity& entity, int look, int vehicleCategory);
void writeBlipFile();
void backOff(const Entity& entity, double now);
void markAttachRefused(const Entity& entity);
bool& leftoverChecked();
// Tests: whether the build has the blip natives (null: the engine's check).
void useBlipNativesCheck(bool (*check)());
uint64_t lookKeyOf(uint32_t styleHash, uint32_t spriteHash, bool pulse);

void resetSettingsForTests();
void resetClassesForTests();
void resetScanForTests();
void resetBlipsForTests();

}  // namespace visuals
