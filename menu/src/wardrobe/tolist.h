// Dressing a ped towards a whole target: an exact list of pieces, one of its
// model's own looks, the story character's wardrobe dressed in place by the
// game's own routine, and an outfit slot; and keeping pieces that are not the
// story wardrobe's over such a change. Worker jobs only (they wait), except
// wearOutfit, which queues its job.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "wardrobe/outfit.h"

namespace wardrobe {

// True when the ped ends up wearing exactly the wanted pieces; the pieces by
// which it differs go to differences (wanted not worn, then worn not wanted).
bool wearPiecesExactly(const game::Entity& ped, std::vector<metaped::Worn> wanted, const std::string& pedName,
                       std::vector<metaped::Worn>* differences);

// Results of the in-place dressing.
enum InPlace : int { kInPlaceFailed = 0, kInPlaceDone = 1, kInPlaceRebuilt = 2, kInPlaceUndressed = 3, kInPlaceNoPed = 4 };
// Dresses the current story character's live ped after its wardrobe entries changed.
int dressStoryInPlace(bool keepHeldOutfit, const std::vector<uint32_t>& onItems, const std::vector<uint32_t>& offItems);
// The reason the last in-place dressing left; when the game last accepted one (seconds).
std::string& dressingReason();
double lastInPlaceDressing();
// Removes the game categories the pieces occupy; the categories removed.
std::vector<uint32_t> takeOffInPlace(const game::Entity& ped, const std::vector<uint32_t>& items, bool* notFound);

// Look N of the ped's model on the ped, checked on screen.
bool putLook(const game::Entity& ped, const std::string& pedName, int look, bool quiet);
// Refuses with a notice while the player's character wears a look of Wear Their Look.
bool blockedByWornLook();

// The pages' ped into outfit slot N (queues the job); the outfit change number.
void wearOutfit(int slot);
uint32_t outfitChange();
// Raises the outfit change number for a change being queued; its new value.
uint32_t newOutfitChange();

// Puts back the accessories and hair the ped wore before a change; how many went back on.
int keepPiecesOverChange(const game::Entity& ped, const std::vector<metaped::Worn>& before,
                         const std::function<bool(const metaped::Worn&)>& skip, double changeTime, bool includeAdded);
// Whether an outfit's text holds exact pieces.
bool isSavedOneToOne(const std::string& outfitText);

// Tests: the state of a fresh load.
void resetToList();

}  // namespace wardrobe
