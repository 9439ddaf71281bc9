// Models the stand-in game answers in particular ways, keyed by the name's
// key: what kind the game calls them, whether the game knows them only while
// loaded, how many frames they take to load (-1 never), the extents
// GET_MODEL_DIMENSIONS gives and whether the game refuses to delete them.
// A small synthetic set for Spawn by Hash's tests and driver runs.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace modeltable {

enum Kind { kPed, kVehicle, kObject };

struct Row {
  const char* name;
  Kind kind;
  bool lateKnown;    // IS_MODEL_* say no until it is loaded
  int loadFrames;    // -1: never loads
  float extent;      // the box reaches +-extent in x and y
  bool keepsAlive;   // DELETE_* leave it in the world
};

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline constexpr Row kRows[] = {
    {"tglateped00", kPed, true, 2, 0.4f, false},
    {"tg_prop_never_a", kObject, false, -1, 0.5f, false},
    {"tg_prop_flat_a", kObject, false, 0, 0.0f, false},
    {"tg_prop_nan_a", kObject, false, 0, kNaN, false},
    {"tg_prop_unit_a", kObject, false, 0, 1.0f, false},
    {"tg_prop_wide_a", kObject, false, 0, 29.0f, false},
    {"tg_prop_huge_a", kObject, false, 0, 40.0f, false},
    {"tg_prop_stuck_a", kObject, false, 0, 0.5f, true},
};

}  // namespace modeltable
