// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <cstdint>
#include <string>
#include <vector>

#include "core/story.h"
#include "core/world.h"
#include "peds/wearlook.h"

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
