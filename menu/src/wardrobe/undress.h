// Undressing and putting clothes back: Take Off Everything, Put Clothes Back,
// Stay Undressed for the player and for any ped, and the wardrobe's per-frame
// step that keeps them undressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace wardrobe {

// The value the Stay Undressed rows are bound to (the player's).
bool& stayUndressed();
// Switches the player's Stay Undressed off with the reason (nothing when off).
void stopStayUndressed(const char* reason);
// The Stay Undressed rows' callback, after the row flipped the value.
void toggleStayUndressed();
// The Wardrobe page's Take Off Everything and Put Clothes Back.
void takeOffEverythingOnPlayer();
void putStoryClothesBack();
// Worker jobs on any ped.
void takeOffEverything(const game::Entity& ped, const std::string& label);
void putClothesBack(const game::Entity& ped, const std::string& label);
// Switches a ped's own Stay Undressed off (and the Clothing pages' toggle
// when that ped is their chosen ped).
void stopPedStayUndressed(const game::Entity& ped);

// The player ped the wardrobe's step saw last.
game::Entity& seenPlayer();
// The per-ped upkeep, then the wardrobe's step (now in seconds).
void stayUndressedTick(double now);
void tick(double now);

// The two jobs on the player.
void runTakeOffEverything(const game::Entity& ped, uint64_t model, const std::string& name);
void runPutClothesBack(int selector, const std::string& name);
// What the Wearing Now page shows, 0 when it can't tell.
uint64_t wearingFingerprint(int32_t page);
// A Wearing Now page's builder: what it shows now is what later changes are
// compared with (a change between the build and the next check still shows).
void noteWearingShown(const char* key);

// Tests: the state of a fresh load.
void resetUndress();

}  // namespace wardrobe
