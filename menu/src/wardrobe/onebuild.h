// Dressing the story character in one build of the game's dressing routine,
// and keeping the live look over a change (the outfit change's share; off
// states until it lands).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace wardrobe {

struct BuildResult {
  bool built = false;
  double seconds = 0;
  std::vector<uint32_t> takenByBuild, putOnByHand, didntGoOn, leftOutByGame;
};
struct LiveLookResult {
  int32_t putOn = 0, takenOff = 0, rounds = 0;
  std::vector<uint32_t> missing;
};
BuildResult dressInOneBuild(const game::Entity& ped, const std::vector<uint32_t>& items,
                            const std::vector<uint32_t>& byKey, bool learnKeys);
LiveLookResult keepLiveLook(const game::Entity& ped, const std::vector<uint32_t>& live, const std::string& name,
                            double buildTime);

}  // namespace wardrobe
