// Wear Their Look: Jason or Lucia wears another character's look. The entry
// points the Model Changer and the wardrobe call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"

namespace wearlook {
// The option "mode": 0 Wear Their Look, 1 Become Them.
int32_t* modeOption();
void saveOptions();
// 1 worn, 0 refused (reason written), -1 failed after a notice.
int wear(uint64_t modelKey, int look, std::string* reason = nullptr);
bool isOn();
bool isOnPlayer();
bool anyLookOrGuard();
uint64_t lookModel();
// Pieces of a worn look on the ped: above 0 some, 0 none, -1 not a story character.
int hasLookPieces(const game::Entity& ped);
int revert(std::string* message, int flags);
// Switches back to the lead a Match Body swap moved away from; false when it
// did not.
bool undoMatchBodySwap();
// The Wear Their Look page's values and actions.
std::string statusText();
void stepOutfit(int step);
int lookIndex();
bool* matchBodyOption();
bool* keepItOnOption();
void wearAgain();
void revertToSelf();
// The wardrobe's changes to a ped that wears a look.
void putOn(const game::Entity& ped, const metaped::Worn& piece);
void takeOff(uint32_t item);
// The ped's own pieces noted again after the wardrobe dressed it.
void noteOwnPieces(const game::Entity& ped);
bool isRebuilding();
// Drops the wardrobe's changes to the player's worn look.
void dropChanges();
bool rebuildAfterChange();
// The restore failsafe: every worn look off, and the character's clean look
// (c 1 Jason, 0 Lucia) for the way back.
void switchOffAll();
void setCleanLook(int c, const std::vector<uint32_t>& items);
// Bits of the story characters wearing a look (1 Lucia, 2 Jason), and those
// looks put back on after a repair.
int onMask();
void resumeAfterRepair(int mask);
}  // namespace wearlook
