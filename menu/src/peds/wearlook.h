// Wear Their Look: Jason or Lucia wears another character's look. The entry
// points the Model Changer and the wardrobe call.
#pragma once

#include <cstdint>
#include <string>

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
}  // namespace wearlook
