// Build 0x6AF783D4, "Xbox Series 1.0.2.1".
#include "builds/buildtable.h"

namespace engine {

void makeXboxSeries1021Table(BuildTable& t) {
  // Starting from a cleared table means a map entry not set below reads -1, which the menu takes
  // as absent in this build.
  clearBuildTable(t);
  t.buildId = 0x6AF783D4;
  t.name = "Xbox Series 1.0.2.1";
  // Position is the menu's slot and the value is the game's number, so order matters: slot 0 gives
  // 7, slot 32 gives 13.
  static const int32_t kAttributes[] = {7,  8,  15, 16, 17, 19,  23,  25,  38,  42,  43,  48,
                                        50, 54, 61, 64, 65, 75,  76,  78,  80,  90,  96,  102,
                                        115, 122, 123, 124, 127, 144, 145, 161, 13, 22, 113};
  static const int32_t kFloats[] = {7, 8, 12, 30, 44, 48, 50, 55, 61, 62, 69};
  for (int i = 0; i < 35; ++i) t.combatAttributes[i] = kAttributes[i];
  for (int i = 0; i < 11; ++i) t.combatFloats[i] = kFloats[i];
  // These maps are the identity.
  for (int i = 0; i < 4; ++i) t.combatMovement[i] = i;
  for (int i = 0; i < 3; ++i) t.combatAbility[i] = i;
  for (int i = 0; i < 4; ++i) t.combatRange[i] = i;
  for (int i = 0; i < 3; ++i) t.targetLossResponse[i] = i;
  t.downedHealth = 20;
  t.ragdollHealthCeiling = 100;
  t.wantedLevelNative = 0xF6740262543ACD06ull;  // GET_PLAYER_WANTED_LEVEL
}

}  // namespace engine
