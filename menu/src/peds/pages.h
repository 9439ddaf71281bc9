// The Model Changer's pages: the tree, the model lists and their state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
struct Menu;
}

namespace peds {
// Creates the Model Changer's pages; the Model Changer page's index.
int32_t registerPages();
int32_t pedSpawnerPage();

bool& phoneGuard();
// Index into the ped categories, -1 for the animal group.
int32_t& selectedCategory();
std::string storyStatusText();
// Model indexes of the animal categories whose part at level equals key
// (all of them for an empty key), by title.
std::vector<int32_t> animalGroupMembers(int level, const std::string& key);
void beginPageSearch(int32_t page);
void buildModelChooser(ui::Menu& page, bool spawn);
void buildCategoryPage(ui::Menu& page);
void buildSearchPage(ui::Menu& page);
void buildAnimalsPage(ui::Menu& page);
void buildSpawnerPage(ui::Menu& page);
void buildWearLookPage(ui::Menu& page);
// The favorite kind "ped": the model's row, Right becomes it; false for a
// key no ped model has. Search All's "Peds": spawning rows of the matches.
bool addFavoritePedRow(ui::Menu& page, const std::string& keyText);
void addSearchMatches(ui::Menu& page, const std::string& query);
void buildSavedLooksPage(ui::Menu& page);
void buildSavedLookPage(ui::Menu& page);
void buildSavedNpcsPage(ui::Menu& page);
void buildSavedNpcPage(ui::Menu& page);
// The Saved NPC page's item: a saved NPC named by its slot and model, so a
// later save in the slot is another one.
std::string savedNpcKey();
bool showSavedNpc(const std::string& key, bool select);
// What bindings and favorites of a saved NPC follow (itemkeys).
void registerSavedNpcKeys();
// The pages the saved looks' and slots' links open.
int32_t savedLookPage();
int32_t savedNpcPage();
}  // namespace peds
