// The hired bodyguards.
#pragma once

#include "core/native.h"

namespace bodyguards {
bool isGuard(const game::Entity& ped);
}  // namespace bodyguards
