// Per-plugin frame time: smoothed average, short-lived peak (free of Windows).
#pragma once
#include <cstdint>

namespace plugins {
struct Times {
  double frame = 0;    // summed during the current frame, ms
  double average = 0;  // smoothed by 1/30 a frame
  double peak = 0;
  uint64_t peakTime = 0;  // GetTickCount64 ms when the peak was set
  bool warned = false;
};
constexpr double kSlowMs = 5.0;

// Ends a frame: folds the frame time into average and peak, zeroes it.
// Returns true when the plugin is to be warned about now (once).
bool endFrame(Times& t, uint64_t nowMs);
}  // namespace plugins
