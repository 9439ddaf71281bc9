// The Wardrobe's page tree: the root page, the story character's Clothing,
// Hair & Body, Category and Wearing Now pages, the category links of the
// Clothing pages for any ped, and the value texts those pages draw.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {

// Creates the pages once; the root page "wardrobe".
int32_t registerPages();

void buildWardrobePage(ui::Menu& page);
void buildClothingPage(ui::Menu& page);
void buildHairBodyPage(ui::Menu& page);
void buildCategoryPage(ui::Menu& page);
void buildWearingPage(ui::Menu& page);
// The Clothing pages for any ped: category links for the body, group 0 or 1.
void buildLiveClothingPage(ui::Menu& page);
void buildLiveBodyPage(ui::Menu& page);
void addCategoryLinks(ui::Menu& page, int32_t group);
void addPedCategoryLinks(ui::Menu& page, int32_t group, const Body& body);

// The options of the pages.
int32_t& currentCategory();
bool& wardrobeItemsOnly();
bool& bothGenders();

// Value texts (the two that read the game re-read at most every 0.5 s and 1 s).
std::string characterWearingCountValue();
std::string characterLooksValue();
std::string itemsOwnedValue();

// Tests: the options and caches of a fresh load, and no pages registered.
void resetPages();

}  // namespace wardrobe
