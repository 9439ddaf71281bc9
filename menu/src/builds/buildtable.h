// Numbers that change from one game build to the next, one table per build.
#pragma once

#include <cstdint>

namespace engine {

// Every map entry is the game's value for the menu's slot; -1: the build has none.
struct BuildTable {
  uint32_t buildId;
  const char* name;
  int32_t combatAttributes[35];
  int32_t combatFloats[11];
  int32_t combatMovement[4];
  int32_t combatAbility[3];
  int32_t combatRange[4];
  int32_t targetLossResponse[3];
  int32_t downedHealth;
  int32_t ragdollHealthCeiling;
  uint64_t wantedLevelNative;  // 0: none
};

// Every map entry -1, the rest zero: a filling function starts from this.
void clearBuildTable(BuildTable& t);
// One filling function per known build (a source each in builds/).
void makeXboxSeries1021Table(BuildTable& t);

// The table for the running build, chosen once (never null).
const BuildTable* buildTable();
// The table whose id equals getGameVersion, else the newest after a warning.
const BuildTable* selectBuildTable();
// Tests: puts another table in force (null: back to the chosen one).
void overrideBuildTable(const BuildTable* t);

}  // namespace engine
