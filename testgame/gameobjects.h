// The objects the stand-in game knows by name, with the boxes the game gives
// for them (GET_MODEL_DIMENSIONS). A small synthetic set, kept apart from the
// menu's objects.txt in the same order (a test compares the two entry by
// entry). An entry with a key is named by it, not by its name.
#pragma once

#include <cstdint>

namespace gameobjects {

struct GameObject {
  const char* category;
  const char* name;
  uint64_t key;  // 0: the name's key
  float lo[3], hi[3];
};

inline constexpr GameObject kGameObjects[] = {
    {"Barriers", "tg_prop_barrier_a", 0, {-1.0f, -0.3f, 0.0f}, {1.0f, 0.3f, 1.1f}},
    {"Barriers", "tg_prop_cone_a", 0, {-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 0.7f}},
    {"Furniture", "tg_prop_chair_a", 0, {-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 0.9f}},
    {"Furniture", "tg_prop_table_a", 0, {-0.8f, -0.5f, 0.0f}, {0.8f, 0.5f, 0.8f}},
    {"Boxes", "tg_prop_crate_a", 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Boxes", "tg_prop_box_b", 0, {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}},
    {"Street/Lights", "tg_prop_lamp_a", 0, {-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 5.0f}},
    {"Street/Signs", "tg_prop_sign_a", 0, {-0.4f, -0.1f, 0.0f}, {0.4f, 0.1f, 2.2f}},
    {"Ramps", "Ramp", 0x3333, {-1.5f, -2.0f, -0.25f}, {1.5f, 2.0f, 0.75f}},
};

}  // namespace gameobjects
