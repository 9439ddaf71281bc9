// The story character's own ped and whether the player plays another body.
#pragma once

#include "core/native.h"

namespace game {

Entity storyCharacterPed();
bool isAway();

}  // namespace game
