// The Clothing page for any ped ("wardrobe_ped"), Wear Their Clothes and
// Character Looks.
#pragma once

#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "ui/menu.h"

namespace wardrobe {

void buildPedClothingPage(ui::Menu& page);
// The look index of the dressing target (-1 none), cached for 0.25 s.
int32_t targetLook();
// Copies the chosen ped's clothes onto the player.
void wearTheirClothes();
// Look N of its model on the dressing target; the look after the current one.
void putCharacterLook(int index);
void nextCharacterLook();
// "Wardrobe: unavailable" when the last read of the story wardrobe failed.
void addUnavailableRow(ui::Menu& page);

// The other share of the wardrobe (off states until it lands): the sub-pages,
// the rows' own actions and the job that dresses a ped in pieces.
void registerPedClothingPages();
void selectNearestPed();
void dressLikeMe();
void dressMeLikePed();
void takeOffEverythingOnTarget();
void putClothesBackOnTarget();
void toggleTargetStayUndressed();
// Dresses the ped in the pieces one by one (a worn look built again once):
// how many wouldn't go on, -1 when the look couldn't be built again.
int dressPedInPieces(const game::Entity& ped, const std::vector<metaped::Worn>& pieces, const std::string& source);

// Tests: no look cached.
void resetPedPage();

}  // namespace wardrobe
