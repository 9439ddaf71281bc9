// Tracker removal: watched vehicles whose tracker is taken off, confirmed,
// retried and, where the game keeps it on, replaced by a tracker-free preset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace trackers {

constexpr uint32_t kSlot = 0x8C570222;
constexpr uint32_t kItems[5] = {0x8BC8BE8D, 0x3A402C7E, 0xBCD8A25F, 0x6CFDDD3E, 0x2147F71C};

struct Watch {
  game::Entity vehicle;
  bool keepPreset = false;
  bool manual = false;
  std::string name;
  int phase = 0;  // 0 new, 1 remove call sent, 2 confirmed off
  double nextTime = 0;
  int tries = 0, presetTries = 0, offChecks = 0;
  bool foundByScan = false, announced = false;
};
struct SlotRead {
  bool known = false, scanned = false;
  uint32_t item = 0;
};

// No Trackers (on by default).
bool& noTrackers();
void tick(double now);
void watchVehicle(const game::Entity& vehicle, bool keepPreset, const std::string& name, bool manual);
std::string statusText(const game::Entity& vehicle);
bool isTrackerPreset(uint32_t preset);

SlotRead readSlot(const game::Entity& vehicle);
void sendRemove(const game::Entity& vehicle, uint32_t item);
uint32_t pickTrackerFreePreset(const game::Entity& vehicle, uint32_t seed);
uint32_t seedOf(const game::Entity& vehicle);
bool kitHasTrackerPreset(const game::Entity& vehicle);
std::string modelName(const game::Entity& vehicle);
void logEntry(const Watch& entry, const char* message);

const std::vector<Watch>& watched();
// Tests: the list empty, No Trackers on.
void resetForTests();

}  // namespace trackers
