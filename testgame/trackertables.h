// The game's preset tables as tracker removal knows them: presets that fit a
// tracker, tracker-free presets (both sorted) and tracker-free presets by
// model name hash. The stand-in's own copy of the menu's synthetic set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tgtrackers {
struct ModelPreset {
  uint32_t model;
  uint32_t preset;
};
extern const uint32_t kTrackerPresets[5];
extern const uint32_t kTrackerFreePresets[7];
extern const ModelPreset kByModel[5];
bool isTrackerPreset(uint32_t preset);
bool isTrackerFree(uint32_t preset);
}  // namespace tgtrackers
