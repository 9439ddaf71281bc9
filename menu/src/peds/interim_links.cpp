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
// Replaced when Wear Their Look lands: nothing is worn, every wear refused.
namespace {
int32_t g_mode = 0;
}
int32_t* modeOption() { return &g_mode; }
void saveOptions() {}
int wear(uint64_t, int, std::string* reason) {
  if (reason) *reason = "not in this build";
  return 0;
}
bool isOn() { return false; }
bool isOnPlayer() { return false; }
bool anyLookOrGuard() { return false; }
uint64_t lookModel() { return 0; }
int hasLookPieces(const game::Entity& ped) { return game::storyCharacterOfPed(ped) >= 0 ? 0 : -1; }
int revert(std::string*, int) { return 0; }
bool undoMatchBodySwap() { return false; }
namespace {
bool g_matchBody = false, g_keepItOn = false;
}
std::string statusText() { return "-"; }
void stepOutfit(int) {}
int lookIndex() { return 0; }
bool* matchBodyOption() { return &g_matchBody; }
bool* keepItOnOption() { return &g_keepItOn; }
void wearAgain() {}
void revertToSelf() {}
void putOn(const game::Entity&, const metaped::Worn&) {}
void takeOff(uint32_t) {}
void noteOwnPieces(const game::Entity&) {}
bool isRebuilding() { return false; }
bool rebuildAfterChange() { return true; }
void dropChanges() {}
void switchOffAll() {}
void setCleanLook(int, const std::vector<uint32_t>&) {}
int onMask() { return 0; }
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


