// Dressing peds and the story characters.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace wardrobe {
// Puts the item on the story character through a queued wardrobe job.
void toggleStoryItem(uint32_t item);
void dressPed(const game::Entity& ped, uint32_t item);
bool isStoryCharacter(const game::Entity& ped);

// A story character's wardrobe.
struct CharacterWardrobe {
  uint32_t ownerSlot = 0;  // the slot id of the character's node under the inventory root
};
// The ped's game inventory id; 0xFFFFFFFF when the entity doesn't exist.
uint32_t inventoryIdOf(const game::Entity& ped);
// The wardrobe of the wanted story character (1 Jason, 0 Lucia, -1 from the
// ped); false with why when there is none.
bool findCharacterWardrobe(const game::Entity& ped, CharacterWardrobe& out, std::string* why, int wanted);
}  // namespace wardrobe
