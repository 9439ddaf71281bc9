// The story character's clothes: the live pieces the wardrobe put on it, the
// list of what it wears with each piece's source, wardrobe entries that clash
// with a live piece, and the character's outfit text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {

struct LivePiece {
  uint32_t item = 0, category = 0;
};
// source: 1 put on live, 0 equipped in the wardrobe (category: the listed
// category index), 2 other clothing, 3 a piece the wardrobe doesn't know.
struct WornEntry {
  uint32_t item = 0, category = 0, source = 0;
};

std::vector<LivePiece> storyLivePieces();
std::vector<WornEntry> storyWearing(const game::Entity& ped, int* bodyLayerCount);
// Low 32 bits: the body slots the piece fills; high 32 bits: those it clears.
uint64_t clashBits(uint32_t item);
// Whether an equipped entry gives way to the piece.
bool clashesWith(const CatalogRow& piece, const CatalogRow& entry);
std::vector<WardrobeEntry> unequipClashing(uint32_t item);
bool waitForEquipped(uint32_t item, bool equipped);
std::string storyOutfitHead();
std::string storyOutfitText();
bool wearsWardrobeClothing(const game::Entity& ped, std::string* text);
// _INVENTORY_EQUIP_ITEM_WITH_GUID: the game's answer.
int32_t equipItemByGuid(uint32_t inventoryId, const uint8_t guid[16], bool equip, uint32_t value);

}  // namespace wardrobe
