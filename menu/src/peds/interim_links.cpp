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
// Replaced when the way back lands: no pieces of a former look are found, the
// guard watches nothing, and nothing is reverted or stepped.
int findLookPieces(int, const game::Entity&, std::vector<metaped::Worn>* out, bool, bool) {
  out->clear();
  return 0;
}
void guardTick(double) {}
void stepOutfitJob(int, int) {}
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


