/*
 * Folds one frame's time into a running average and a two-second peak, and reports a slow plugin
 * once.
 */
#include "plugtime.h"

namespace plugins {
bool endFrame(Times& t, uint64_t nowMs) {
  const double f = t.frame;
  t.average += (f - t.average) / 30.0;
  if (f >= t.peak || nowMs - t.peakTime > 2000) {
    t.peak = f;
    t.peakTime = nowMs;
  }
  t.frame = 0;
  if (!t.warned && t.average > kSlowMs) {
    t.warned = true;
    return true;
  }
  return false;
}
}  // namespace plugins
