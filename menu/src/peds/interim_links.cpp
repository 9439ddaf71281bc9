// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <cstdint>
#include <string>
#include <vector>

#include "core/custody.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/peds.h"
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
// Replaced when putting a look on lands: no look is built; the readers ask
// the game directly.
bool build(int, const game::Entity&, bool) { return false; }
bool readItems(const game::Entity& ped, std::vector<metaped::Worn>* out) {
  out->clear();
  std::vector<metaped::Worn> worn;
  if (!game::entityExists(ped) || !metaped::readWorn(ped, &worn)) return false;
  for (const metaped::Worn& w : worn)
    if (w.item) out->push_back(w);
  return !out->empty();
}
int characterOf(const game::Entity& ped) { return game::entityExists(ped) ? game::storyCharacterOfPed(ped) : -1; }
std::string modelTitle(uint64_t modelKey) { return models::prettyName(peds::modelName(modelKey)); }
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


