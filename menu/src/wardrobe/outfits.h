// Jason's and Lucia's outfits: the Outfits, Save Current As and Delete an
// Outfit pages, their slot rows and actions, the way back from another model
// into a story outfit, and the outfit the game holds for a story character
// (Restore Story Outfit puts it back).
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu.h"
#include "wardrobe/outfit.h"

namespace wardrobe {

// Builders of "wardrobe_outfits", "wardrobe_outfits_save" and
// "wardrobe_outfits_delete"; each reads outfits.ini afresh.
void buildOutfitsPage(ui::Menu& page);
void buildSaveOutfitPage(ui::Menu& page);
void buildDeleteOutfitPage(ui::Menu& page);

// Add More Slots for "jason", "lucia" or "slots" (only below 200), and its action.
void addMoreSlotsRow(ui::Menu& page, const std::string& suffix);
void addOutfitSlots(const std::string& suffix);
// What the character wears now into the slot key.
void saveStoryOutfit(const std::string& key, int n);
// Empties ped outfit slot N.
void deletePedOutfit(int n);
void wearOriginalOutfit(const std::string& text);
// The player becomes the model in the outfit (queues the job).
void becomePedOutfit(uint64_t model, const Outfit& outfit, const std::string& label, const std::string& modelName);
// From another model back into the story character's saved outfit N (queues the job).
void backIntoStoryOutfit(const std::string& text, int n);
void restoreThenChange(const std::string& text, int n);

// Dresses the played story character in place from its wardrobe; keepOverride
// leaves a held outfit in place. False when the player is neither, or the
// dressing failed.
bool redressFromWardrobe(bool keepOverride);
// Job body of Restore Story Outfit.
void restoreStoryOutfit();

}  // namespace wardrobe
