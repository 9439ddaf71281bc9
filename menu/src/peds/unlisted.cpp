/*
 * Keeps an id and a logged flag for each native, indexed by the enum. The header's call template
 * asks id() first and, on 0, goes through noteSkipped without invoking anything. setId fills in
 * ids by name while running, and clearIds empties both arrays.
 */
#include "peds/unlisted.h"

#include <cstring>

#include "core/log.h"

namespace unlisted {
namespace {
// Must follow the order of the enum, or ids and log lines would belong to the wrong native. Too
// few names would leave null entries for strcmp in setId.
const char* const kNames[kCount] = {
    "GET_IS_ANIMAL",         "_GET_IS_BIRD",
    "PLAY_PAIN",             "TASK_COMBAT_ANIMAL_CHARGE_PED",
    "TASK_COMBAT_ANIMAL_WARN", "TASK_BARK",
    "APPLY_DAMAGE_TO_PED",   "TASK_FLY_TO_COORD",
    "GET_PED_CONFIG_FLAG",   "SET_PED_CONFIG_FLAG",
    "_GET_PED_COMBAT_ATTRIBUTE", "_GET_PED_INTERACTION_PERSONALITY",
    "_SET_PED_INTERACTION_PERSONALITY", "_GET_PED_BRAWLING_STYLE",
    "_SET_PED_BRAWLING_STYLE", "_SET_PED_HEALTH_CONFIG",
    "_GET_DEFAULT_UNARMED_WEAPON_HASH", "TASK_START_SCENARIO_AT_POSITION",
};
uint64_t g_ids[kCount] = {};
bool g_logged[kCount] = {};
}  // namespace

const char* name(Native n) { return n >= 0 && n < kCount ? kNames[n] : ""; }
uint64_t id(Native n) { return n >= 0 && n < kCount ? g_ids[n] : 0; }

bool setId(const char* text, uint64_t value) {
  for (int i = 0; i < kCount; ++i)
    if (!strcmp(kNames[i], text)) return (g_ids[i] = value), true;
  return false;
}

void clearIds() {
  for (int i = 0; i < kCount; ++i) g_ids[i] = 0, g_logged[i] = false;
}

void noteSkipped(Native n) {
  // The range test comes first because n indexes both arrays.
  if (n < 0 || n >= kCount || g_logged[n]) return;
  g_logged[n] = true;
  util::log("natives: %s has no id in this game build: skipped", kNames[n]);
}

}  // namespace unlisted
