// The player's hired bodyguards.
#pragma once

#include "core/native.h"

namespace bodyguards {
// True when the entity is one of the hired guards; no native call.
bool isGuard(const game::Entity& entity);
}  // namespace bodyguards
