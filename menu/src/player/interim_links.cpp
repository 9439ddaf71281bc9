// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <vector>

#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "wardrobe/wardrobe.h"


namespace wardrobe {
// Replaced when the wardrobe lands.
void toggleStoryItem(uint32_t item) { util::log("wardrobe: not in this build: %08X not put on", (unsigned)item); }
// Replaced when the wardrobe lands.
void dressPed(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: %08X not put on", (unsigned)item);
}
}  // namespace wardrobe

