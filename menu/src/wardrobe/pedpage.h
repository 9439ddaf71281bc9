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

// The sub-pages, made once, and the rows' own actions (pedactions.cpp); the
// Stay Undressed toggle of a chosen ped gets the ped it was built for.
void registerPedClothingPages();
void selectNearestPed();
void dressLikeMe();
void dressMeLikePed();
void takeOffEverythingOnTarget();
void putClothesBackOnTarget();
void toggleTargetStayUndressed(const game::Entity& ped);
// Wear Their Clothes' job: the pieces on the player, then its notice.
void reportWearTheirClothes(const game::Entity& player, const std::vector<metaped::Worn>& pieces,
                            const std::string& label);
// Dresses the ped in the pieces one by one (a worn look built again once):
// how many wouldn't go on, -1 when the look couldn't be built again.
int dressPedInPieces(const game::Entity& ped, const std::vector<metaped::Worn>& pieces, const std::string& source);

// Tests: no look cached.
void resetPedPage();

}  // namespace wardrobe
