// outfits.ini: the story characters' outfits and own clothes, the outfit the
// game held for them, and outfit slots of any ped with its model; the writer,
// slot counts, a slot read and saved, the move of older keys into slots, a
// slot's summary and the test of a held outfit.
#pragma once

#include <cstdint>
#include <string>

#include "core/ini.h"
#include "core/native.h"
#include "wardrobe/outfit.h"

namespace wardrobe {

struct OutfitSlot {
  uint64_t model = 0;  // 0 for an empty slot
  std::string modelText;
  Outfit outfit;
};

std::wstring outfitsIniPath();
// Writes the file whole (only the wardrobe's keys, none empty); false when
// nothing reached it.
bool writeOutfitsIni(const util::Ini& ini);
// "jason", "lucia" or "slots": 15 to 200.
int outfitSlotCount(const util::Ini& ini, const std::string& kind);
int outfitSlotCountInFile(const std::string& kind);
OutfitSlot readOutfitSlot(const util::Ini& ini, int n);
// What the ped wears into "slot.N"; false with why when nothing could be saved.
bool saveOutfit(const game::Entity& ped, int n, std::string* why);
// The older "model.NAME_N" keys into free slots; true when one moved.
bool moveModelOutfits(util::Ini& ini);
std::string outfitSlotSummary(const OutfitSlot& slot);
// Whether a held outfit is a real story outfit, not a clothing piece.
bool isStoryOutfit(uint32_t hash, const util::Ini& ini);
// The current character's own clothes, once, as "%s_original".
void recordOwnClothes();

// Items given into the story wardrobe since load.
bool isGivenItem(uint32_t item);

}  // namespace wardrobe
