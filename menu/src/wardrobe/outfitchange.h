// A story character changed into a saved outfit: the change queued (only the
// newest one runs), the wardrobe switched to the outfit's items, then one
// build of the game's dressing routine, the wardrobe dressed in place or a
// look put on, live pieces kept on in rounds, exact pieces and a worn look.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/native.h"

namespace wardrobe {

// Queues the change of the current character into a story outfit text
// (name: what the notices call it); returns at once.
void changeIntoOutfit(const std::string& text, const std::string& name);
// The change's job: nothing when a newer change was queued since.
void runOutfitChange(const std::string& text, const std::string& name, uint32_t change);

struct BuildResult {
  bool built = false;
  double seconds = 0;
  std::vector<uint32_t> takenByBuild, putOnByHand, didntGoOn, leftOutByGame;
};
// One build of the game's dressing routine with the catalogue items, then the
// items outside the catalogue that byKey names put on by key (worker jobs).
BuildResult dressInOneBuild(const game::Entity& ped, const std::vector<uint32_t>& items,
                            const std::vector<uint32_t>& byKey, bool learnKeys);

struct LiveLookResult {
  int32_t putOn = 0, takenOff = 0, rounds = 0;
  std::vector<uint32_t> missing;
};
// Keeps the live pieces on after a dressing (buildTime: when it was, 0 none).
LiveLookResult keepLiveLook(const game::Entity& ped, const std::vector<uint32_t>& live, const std::string& name,
                            double buildTime);

// Items the game wouldn't add to a story character's wardrobe since the load:
// not given again, worn as live pieces.
std::set<uint32_t>& refusedItems();
// When a build of the game's dressing routine last succeeded (seconds, 0 none).
double& lastDressingBuild();
// Tests: the state of a fresh load.
void resetOutfitChange();

}  // namespace wardrobe
