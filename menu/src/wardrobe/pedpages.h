// The sub-pages of the Clothing page for any ped: Wearing Now, one catalogue
// category, Character Looks and the outfit slots of any ped; the Clothing
// page's value texts and the fingerprint that keeps Wearing Now current.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {

void buildPedWearingPage(ui::Menu& page);
void buildPedCategoryPage(ui::Menu& page);
// The catalogue category the Category page lists (0 to 42); the category
// links set it before they open the page.
int32_t& liveCategory();
// Sub-page indexes (-1 before registration); "wardrobe_live_category" etc.
int32_t pedSubPage(const char* id);

// Value texts of the Clothing page.
std::string targetNameValue();
std::string wearingCountValue();
std::string targetLooksValue();

// Character Looks and the outfit pages.
void buildPedLooksPage(ui::Menu& page);
void buildPedOutfitsPage(ui::Menu& page);
void buildPedSaveOutfitPage(ui::Menu& page);
void buildPedDeleteOutfitPage(ui::Menu& page);
std::string nextLookValue(int looks);
std::string lookRowValue(uint64_t model, int look);
void putTargetOriginalLook();
void saveTargetOutfit(int slot);
// Empties a story character's outfit ("jason_N", "lucia_N") and rebuilds the page.
void deleteStoryOutfit(const std::string& key, int n);

// The result notice of Wear Their Clothes: r pieces the game wouldn't put
// on (0 none, -1 no notice).
void wearTheirClothesNotice(const std::string& who, const std::string& label, int r);

// Other shares of the wardrobe (off states until they land): the list pages
// of categories and the outfit rows the story
// wardrobe's outfit pages share.
void buildLiveClothingPage(ui::Menu& page);
void addPedCategoryLinks(ui::Menu& page, int32_t group, const Body& body);
void addMoreSlotsRow(ui::Menu& page, const std::string& suffix);
void deletePedOutfit(int n);
void backIntoStoryOutfit(const std::string& text, int n);

// Tests: the caches of a fresh load.
void resetPedPages();

}  // namespace wardrobe
