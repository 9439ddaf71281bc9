// The preset tables of tracker removal: presets whose parts carry a tracker,
// presets without one (both sorted), and tracker-free presets by model (the
// joaat hash of the model's catalogue name), grouped by model. A small
// synthetic set in the game's form, shared with the stand-in game.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trackers {
struct ModelPreset {
  uint32_t model;
  uint32_t preset;
};
const uint32_t* trackerPresets(size_t* count);
const uint32_t* trackerFreePresets(size_t* count);
const ModelPreset* trackerFreeByModel(size_t* count);
}  // namespace trackers
