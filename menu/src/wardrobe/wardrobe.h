// Dressing peds and the story characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/native.h"
#include "peds/metaped.h"

namespace wardrobe {
// Puts the item on the story character through a queued wardrobe job.
void toggleStoryItem(uint32_t item);
void dressPed(const game::Entity& ped, uint32_t item);
bool isStoryCharacter(const game::Entity& ped);
// Becomes the model in its look N (above 0); false when it did not.
bool becomeSavedLook(uint64_t model, int look);
// The Clothing page for any ped (-1 none) and the ped it dresses.
int32_t pedClothingPage();
void setClothingTarget(const game::Entity& ped);
// The player becomes a copy of the ped: model, look and pieces.
void copyNpc(const game::Entity& ped);
// Puts look N of the ped's model on it and checks that it showed.
bool putLookOn(const game::Entity& ped, int look);
// After a look went on: takes the items off, then lays the pieces back on
// over the look; how many of both it did. Worker jobs (it waits).
int layerOverLook(const game::Entity& ped, const std::vector<metaped::Worn>& pieces,
                  const std::vector<uint32_t>& takeOff);

// Saved NPC slots (1 to the slot count; 20 to 200) in saved_npcs.ini.
int savedNpcSlotCount();
// The slot's model key, 0 for an empty slot; its label and one-line summary.
uint64_t savedNpcModel(int slot);
std::string savedNpcLabel(int slot);
std::string savedNpcSummary(int slot);
// The ped's model and outfit into the slot; the message tells what or why not.
bool saveNpc(const game::Entity& ped, int slot, std::string* message);
// Worker jobs: a ped of the slot's model dressed as saved; the player become it.
void dressInSavedNpc(const game::Entity& ped, int slot);
void becomeSavedNpc(int slot);
// 10 more slots, up to 200.
void addSavedNpcSlots();
// Empties the slot; true when the file was written.
bool deleteSavedNpc(int slot);

// Whom the wardrobe dresses: the current story character (1 Jason, 0 Lucia)
// with an override callers set while they act for one (1 Jason, 2 Lucia,
// anything else: work it out), and the dressing target of the Clothing pages
// for any ped.
int32_t& characterOverride();
bool& pagesMode();  // true while the pages act on the story character
int isJason();
std::string storyCharacterName();
bool isStoryCharacterPed(const game::Entity& ped);
game::Entity storyCharacterPedOrPlayer();
game::Entity characterPed();
// "Jason", "Lucia", else the display name of its model.
std::string pedName(const game::Entity& ped);
std::string pedLabel(const game::Entity& ped);

struct ClothingTarget {
  int32_t mode = 0;  // 0 the player's ped, 1 a chosen ped, 2 the story character's ped
  game::Entity ped;  // mode 1
  bool stayUndressed = false;  // the Stay Undressed row's value while mode is not 0
};
ClothingTarget& clothingTargetRecord();
game::Entity targetPed();
// False after a notice when there is no living target or no clothing loader.
bool clothingTarget(game::Entity* ped, std::string* label);
struct Body {
  bool men = true;
  int32_t variant = -1;
};
Body targetBody();
// The cached body facts read again at the next targetBody().
void forgetTargetBody();

// A story character's wardrobe, as the game inventory holds it.
struct WardrobeEntry {
  uint32_t item = 0;
  uint32_t slot = 0;
  bool equipped = false;
  uint8_t guid[16] = {};
};
struct CharacterWardrobe {
  uint32_t inventoryId = 0xFFFFFFFFu;
  uint32_t ownerSlot = 0;  // the slot id of the character's node under the inventory root
  int32_t character = -1;  // 1 Jason, 0 Lucia, -1 neither body item seen
  uint8_t nodeGuid[16] = {};
  std::vector<WardrobeEntry> entries;
};
// The ped's game inventory id; 0xFFFFFFFF when the entity doesn't exist.
uint32_t inventoryIdOf(const game::Entity& ped);
// Equips (or with equip false unequips) the item of that GUID into the
// slot value; the native's result.
int32_t equipItemByGuid(uint32_t inventoryId, const uint8_t guid[16], bool equip, uint32_t value);
// The wardrobe of the wanted story character (1 Jason, 0 Lucia, -1 from the
// ped); false with why when there is none.
bool findCharacterWardrobe(const game::Entity& ped, CharacterWardrobe& out, std::string* why, int wanted);

// Pieces by hash: 1 a catalogue piece, 2 an extra piece, 0 neither; names,
// categories and the word search; putting one on or taking it off a ped.
using NamedHash = util::NamedHash;
int pieceKind(uint32_t item);
std::string pieceName(uint32_t item);
std::string pieceCategoryName(uint32_t item);
std::vector<NamedHash> searchPieces(const std::string& query, size_t limit);
void wearItem(const game::Entity& ped, uint32_t item);
void takeOffItem(const game::Entity& ped, uint32_t item);
}  // namespace wardrobe
