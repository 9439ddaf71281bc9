// The NPC Inspector's selected ped.
#pragma once

#include "core/native.h"

namespace npc {
void select(const game::Entity& ped);
game::Entity selected();
// scenarios.txt and the addons' scenario lines afresh.
void reloadScenarios();
}  // namespace npc
