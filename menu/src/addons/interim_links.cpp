// Off states of interfaces the addon host calls whose areas are not in the
// menu yet; each goes when its area lands.
#include "peds/npc.h"

namespace npc {
// Replaced with the NPC Inspector's scenario list: nothing to reload.
void reloadScenarios() {}
}  // namespace npc
