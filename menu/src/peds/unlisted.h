// Natives the peds features call whose ids this build's list does not hold:
// one table, every id 0 until one is known. A call without an id is skipped
// (logged once) and answers zero.
#pragma once

#include <cstdint>

#include "core/native.h"

namespace unlisted {

enum Native : int {
  kGetIsAnimal,          // GET_IS_ANIMAL
  kGetIsBird,            // _GET_IS_BIRD
  kPlayPain,             // PLAY_PAIN
  kChargePed,            // TASK_COMBAT_ANIMAL_CHARGE_PED
  kWarn,                 // TASK_COMBAT_ANIMAL_WARN
  kBark,                 // TASK_BARK
  kApplyDamage,          // APPLY_DAMAGE_TO_PED
  kFlyToCoord,           // TASK_FLY_TO_COORD
  kGetConfigFlag,        // GET_PED_CONFIG_FLAG
  kSetConfigFlag,        // SET_PED_CONFIG_FLAG
  kGetCombatAttribute,   // _GET_PED_COMBAT_ATTRIBUTE
  kGetPersonality,       // _GET_PED_INTERACTION_PERSONALITY
  kSetPersonality,       // _SET_PED_INTERACTION_PERSONALITY
  kGetBrawlingStyle,     // _GET_PED_BRAWLING_STYLE
  kSetBrawlingStyle,     // _SET_PED_BRAWLING_STYLE
  kSetHealthConfig,      // _SET_PED_HEALTH_CONFIG
  kGetDefaultUnarmed,    // _GET_DEFAULT_UNARMED_WEAPON_HASH
  kScenarioAtPosition,   // TASK_START_SCENARIO_AT_POSITION
  kCount
};

const char* name(Native n);
uint64_t id(Native n);
// The seam for test programs and the driver build: the id of a native of the
// table by its name; false for a name the table does not hold.
bool setId(const char* name, uint64_t id);
// Back to no ids, and the skip lines may come again.
void clearIds();
// Logs "natives: %s has no id in this game build: skipped" once per native.
void noteSkipped(Native n);

// The first result word; 0 when skipped.
template <typename... A>
uint64_t call(Native n, const A&... a) {
  const uint64_t i = id(n);
  if (!i) {
    noteSkipped(n);
    return 0;
  }
  return game::invokeNative(i, a...);
}

}  // namespace unlisted
