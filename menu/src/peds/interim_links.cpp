// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <cstdint>

#include "core/custody.h"
#include "core/story.h"
#include "core/world.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when dressing to a list lands: the model change without the look.
bool becomeSavedLook(uint64_t, int) { return false; }
// Replaced when dressing to a list lands: the copy is the model alone.
void copyNpc(const game::Entity& ped) { game::changeModel(game::entityModel(ped)); }
// Replaced when dressing to a list lands: nothing is dressed, nobody becomes the slot.
void dressInSavedNpc(const game::Entity&, int) {}
void becomeSavedNpc(int) {}
}  // namespace wardrobe


