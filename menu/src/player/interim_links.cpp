// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <vector>

#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "wardrobe/wardrobe.h"


namespace spooner {
// Replaced when the spooner lands.
bool isActive() { return false; }
}  // namespace spooner

namespace wardrobe {
// Replaced when the wardrobe lands.
void toggleStoryItem(uint32_t item) { util::log("wardrobe: not in this build: %08X not put on", (unsigned)item); }
// Replaced when the wardrobe lands.
void dressPed(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: %08X not put on", (unsigned)item);
}
// Replaced when the wardrobe lands.
bool isStoryCharacter(const game::Entity&) { return false; }
// Replaced when the story wardrobe lands: no wardrobe, so the wanted owner id is 0.
bool findCharacterWardrobe(const game::Entity&, CharacterWardrobe&, std::string* why, int) {
  if (why) *why = "the wardrobe isn't in this build";
  return false;
}
}  // namespace wardrobe

