// Body Shape on the played character: the game's body control block of a
// ped, the wanted control values, the ped's scale and the per-frame tick.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "body/bodyshape.h"

namespace bodyshape {

struct ControlValue {
  uint32_t hash;
  float value;
  bool valid;
};

void tick(double now);
void* controlBlock(void* ped);
void readControls(void* block, std::vector<ControlValue>* out);
bool setControl(void* block, uint32_t hash, float value);
void applyBody(void* ped, int character, double now);
std::map<uint32_t, float> wantedControls(const Character& record, const std::set<uint32_t>& present);
bool writeScale(void* ped, float scaleMinusOne);
void putOwnBodyBack();
std::set<uint32_t> presentControls();

// The controls currently changed from the game's own value, with the value written.
const std::map<uint32_t, float>& written();
bool isOff();
bool sizeApplied();
// Set to 1 by a pose handler that faulted; the tick reports it once (then 2).
std::atomic<int>& poseFaultState();

// Tests: the game's ped object the tick works on (null: the player's).
void setPedObjectForTests(void* ped);
void resetControlsForTests();

}  // namespace bodyshape
