// Saved NPC slots (saved_npcs.ini) and the looks learned of ped models
// (look_items.ini), and the record of a ped's own clothes before the
// wardrobe's first change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ini.h"
#include "core/native.h"
#include "wardrobe/outfit.h"

namespace wardrobe {

struct SavedNpc {
  uint64_t model = 0;  // 0 for an empty slot
  Outfit outfit;
};

std::wstring savedNpcsIniPath();
// The cached store: reread after 1 s, when the clock went back or after a write.
const util::Ini& savedNpcsIni();
SavedNpc readSavedNpc(int n, bool withOutfit);
// The outfit of a ped for saving, its look found from the learned looks when
// its pieces can't be stored one by one (may wait: learning).
Outfit npcOutfit(const game::Entity& ped, const char* logPrefix, bool* exact, int* matched);
// The model's name from the ped catalogue lower-cased, else "0x%016llX".
std::string modelText(const game::Entity& ped);

// Learned looks: model key -> look -> items (ascending, unique).
const std::map<int32_t, std::vector<uint32_t>>* learnedLooks(uint64_t model);
void loadLookItems();
void writeLookItems(uint64_t model);
// Jobs only: learns the looks of the ped's model on a hidden ped, once a run.
void learnModelLooks(const game::Entity& ped);
// True once the model's looks were learned (or tried) in this run.
bool looksLearned(uint64_t model);
void learnLookFromPed(const game::Entity& ped, int look);
std::vector<uint32_t> clothingItems(const game::Entity& ped);
int lookWithItems(uint64_t model, std::vector<uint32_t> items);
// The learned look sharing the most of the items; -1 when under half match.
int bestLookMatch(uint64_t model, const std::vector<uint32_t>& items, bool* exact, int* matched);
bool stillWearsLook(const game::Entity& ped, int look);
std::vector<uint32_t> wornLookItems(const game::Entity& ped);
void rememberOwnClothes(const game::Entity& ped);

// Tests: nothing learned, nothing cached.
void resetSavedNpcs();
void resetLookItems();

}  // namespace wardrobe
