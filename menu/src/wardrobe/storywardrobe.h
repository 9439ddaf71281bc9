// Jason's and Lucia's wardrobe in the game inventory (a cached copy for the
// wardrobe's current character, with a sorted index), their held outfit and
// the game's stored outfits, stripping so that it stays, and kit pins: the
// models whose clothing kits gave pieces, kept loaded while they are worn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/wardrobe.h"
#include "weapons/inventory.h"

namespace wardrobe {

constexpr uint32_t kJasonBody = 0x28B9713F, kLuciaBody = 0xF31883A7;

bool inventoryItemChild(uint32_t inventoryId, const uint8_t* parentGuid, uint32_t index, inventory::ItemInfo& out);
bool itemGuidOf(uint32_t inventoryId, uint32_t item, uint32_t slot, uint8_t out[16]);

// Refreshes the cache for the current character; false with lastWardrobeError().
bool readCharacterWardrobe();
const CharacterWardrobe& cachedWardrobe();
const std::string& lastWardrobeError();
// Whether the last refresh of the cache found the wardrobe.
bool cachedWardrobeRead();
int32_t cachedBodyVariant();
// The cached entry of an item (the first equipped copy, else the first), null without.
const WardrobeEntry* wardrobeEntryOf(uint32_t item);
// The equipped items of the player's story character, without the body items.
std::vector<uint32_t> wornStoryItems(bool* read = nullptr);

uint32_t storyOutfitOverride(uint32_t character);
void setStoryOutfitOverride(uint32_t character, uint32_t outfit);
void holdStoryOutfitSave(bool release);
int32_t storyOutfitHolds();
// Whether the game keeps a stripped look as the character's outfit
// (selector 0 automatic, 1 Jason, 2 Lucia); Jason's and Lucia's marks are
// kept in outfits.ini.
bool strippedLook(int selector);
void setStrippedLook(int selector, bool stripped);
// After a dressing action on Jason's or Lucia's ped: while the game keeps a
// stripped look as their outfit, what they wear now (clothes on, head and
// body there) is kept as their outfit instead. True when it was kept.
bool keepDressedLook(const game::Entity& ped);

struct OutfitKeep {
  uint32_t character = 0;
  uint32_t outfit = 0;
  uint32_t setA = 0, setB = 0;
  int32_t filledA = -2, filledB = -2;
  int32_t keptA = -2, keptB = -2;
  int32_t step = 0;
  bool faulted = false;
  game::Entity ped;
};
bool keepLookAsGameOutfit(const game::Entity& ped, uint32_t character, std::string* why = nullptr);
bool outfitCallsOff();
bool undressToStay(const game::Entity& ped, const std::string& who, const std::vector<uint32_t>& categories,
                   std::string* report);
std::vector<metaped::Worn> takeablePieces(const game::Entity& ped);

struct KitPin {
  uint64_t model = 0;
  double lastWorn = 0;
  double nextRefresh = 0;
  std::vector<uint32_t> items;
};
void pinKit(uint64_t model, uint32_t item);
void pinKit(uint64_t model, uint32_t item, double now);
void refreshKitPins(double now);
void releaseUnwornKitPins(double now);
const std::vector<KitPin>& kitPins();

// Queues the job that puts a phone case on the story character's phone, and the job.
void changePhoneCase(uint32_t caseItem, const std::string& name);
void runPhoneCase(uint32_t caseItem, const std::string& name);
// Items given into a story character's inventory since the menu was loaded.
void noteGivenItem(uint32_t item);
bool isGivenItem(uint32_t item);
void resetGivenItems();

// Clears the current character's held outfit, recording the first one met in
// outfits.ini ("%s_story") for Restore Story Outfit.
void clearCharacterOutfitOverride();
// The same for whichever story character the player is; nothing otherwise.
void clearStoryOutfitOverride();

// Tests: the state of a fresh load.
void resetStoryWardrobe();

}  // namespace wardrobe
