// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <cstdint>
#include <string>
#include <vector>

#include "core/custody.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "wardrobe/wardrobe.h"

namespace wearlook {
// Replaced when putting a look on and keeping it on land: nothing is worn,
// every wear refused.
int wear(uint64_t, int, std::string* reason) {
  if (reason) *reason = "not in this build";
  return 0;
}
bool isOn(const game::Entity&) { return false; }
bool isOnPlayer() { return false; }
bool anyLookOrGuard() { return false; }
uint64_t lookModel() { return 0; }
int hasLookPieces(const game::Entity& ped) { return game::storyCharacterOfPed(ped) >= 0 ? 0 : -1; }
std::string statusText() { return "-"; }
void stepOutfit(int) {}
int lookIndex() { return 0; }
void wearAgain() {}
void putOn(const game::Entity&, const metaped::Worn&) {}
void takeOff(const game::Entity&, uint32_t) {}
bool isRebuilding() { return false; }
bool rebuildAfterChange(const game::Entity&) { return true; }
int onMask() { return 0; }
// Replaced when the way back lands.
int revert(std::string*, int) { return 0; }
bool undoMatchBodySwap() { return false; }
void revertToSelf() {}
void dropChanges() {}
void switchOffAll() {}
void setCleanLook(int, const std::vector<uint32_t>&) {}
void resumeAfterRepair(int) {}
}  // namespace wearlook

namespace wardrobe {
// Replaced when dressing to a list lands: the model change without the look.
bool becomeSavedLook(uint64_t, int) { return false; }
// Replaced when dressing to a list lands: the copy is the model alone.
void copyNpc(const game::Entity& ped) { game::changeModel(game::entityModel(ped)); }
// Replaced when dressing to a list lands: nothing is dressed, nobody becomes the slot.
void dressInSavedNpc(const game::Entity&, int) {}
void becomeSavedNpc(int) {}
}  // namespace wardrobe


