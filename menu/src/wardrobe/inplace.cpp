// The story character dressed in place by the game's own dressing routine
// after its wardrobe entries changed, and pieces taken off in place by the
// game categories they occupy.
#include <algorithm>

#include "core/clock.h"
#include "core/custody.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Text for the latest failure. dressStoryInPlace empties it at the start of a run, and
// dressingReason() hands out a writable reference to it.
std::string g_reason;
// Time from util::now() at which the game last accepted a dressing. It is stamped before the
// result is checked, so a dressing that then changes nothing still counts.
double g_lastDressing = 0;

bool has(const std::vector<uint32_t>& list, uint32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }
}  // namespace

std::string& dressingReason() { return g_reason; }
double lastInPlaceDressing() { return g_lastDressing; }
// Gives write access to the same value lastInPlaceDressing() returns, so an assignment through it
// changes what that function reports.
double& lastDressingBuild() { return g_lastDressing; }

// Returns the categories it asked the game to remove, not proof that they are gone. notFound may
// be null and is only ever set to true here, so the caller must start it at false.
std::vector<uint32_t> takeOffInPlace(const game::Entity& ped, const std::vector<uint32_t>& items, bool* notFound) {
  if (items.empty()) return {};
  std::vector<uint32_t> now;
  if (!metaped::readCategories(ped, &now)) {
    if (notFound) *notFound = true;
    return {};
  }
  std::vector<uint32_t> removal;
  for (const uint32_t item : items) {
    bool found = false;
    // A piece counts as found when at least one of its categories is worn now. With 2 and 3 worn,
    // a piece in 1 and 2 adds 2 to the removal, and a second piece in 2 is found too but adds
    // nothing.
    for (const uint32_t c : gameCategoriesOf(item)) {
      if (!has(now, c)) continue;
      found = true;
      if (!has(removal, c)) removal.push_back(c);
    }
    if (!found && notFound) *notFound = true;
  }
  if (removal.empty()) return removal;
  if (!metaped::removeCategories(ped, removal)) return {};
  // The first check comes after a zero wait and up to five more follow at 150 each, ending early
  // once none of the categories is read back.
  for (int attempt = 1; attempt <= 6; ++attempt) {
    hookapi::scriptWait(attempt == 1 ? 0 : 150);
    std::vector<uint32_t> cats, still;
    metaped::readCategories(ped, &cats);
    for (const uint32_t c : removal)
      if (has(cats, c)) still.push_back(c);
    if (still.empty()) break;
    // Asked once more for just the categories that remain, which leaves two further checks for it
    // to take effect.
    if (attempt == 4) metaped::removeCategories(ped, still);
  }
  util::log("wardrobe: took off in place [%s]", metaped::categoryNames(removal).c_str());
  return removal;
}

// Pieces come off by category first. The wardrobe is then dressed as one list, and the components
// before and after are compared to judge the result. It waits between steps, so it must run where
// hookapi::scriptWait is allowed.
int dressStoryInPlace(bool keepHeldOutfit, const std::vector<uint32_t>& onItems, const std::vector<uint32_t>& offItems) {
  const bool jason = isJason() != 0;
  const uint32_t character = jason ? game::kJasonId : game::kLuciaId;
  const char* who = jason ? "Jason" : "Lucia";
  g_reason.clear();
  // The held outfit survives only if the caller asks to keep it and one is set for this character.
  if (!keepHeldOutfit || !storyOutfitOverride(character)) clearCharacterOutfitOverride();
  if (!readCharacterWardrobe()) return kInPlaceFailed;
  if (stayUndressed()) return kInPlaceUndressed;
  const game::Entity ped = game::characterPed(character);
  if (ped.zero() || !game::entityExists(ped)) return kInPlaceNoPed;
  std::string why;
  if (!metaped::available(&why)) {
    util::log("wardrobe: no live dressing (%s): respawning", why.c_str());
    const bool rebuilt = game::rebuildStoryCharacter(character);
    readCharacterWardrobe();
    return rebuilt ? kInPlaceRebuilt : kInPlaceFailed;
  }
  bool notFound = false;
  takeOffInPlace(ped, offItems, &notFound);
  // When pieces only come off and each was found by category, the rest of the clothing is left as
  // it is and no dressing is needed.
  if (onItems.empty() && !offItems.empty() && !notFound) return kInPlaceDone;
  // A piece that can't be found by category could stay on through a new dressing, so if any of the
  // pieces coming off is clothing, the clothes are stripped before dressing.
  const bool clothesFirst =
      notFound && std::any_of(offItems.begin(), offItems.end(), [](uint32_t i) { return isClothingPiece(i); });
  if (notFound)
    util::log("wardrobe: a piece that came off wasn't found on the character by category: dressing from the "
              "wardrobe%s",
              clothesFirst ? ", clothes off first" : "");

  // New pieces go first, then the equipped entries not already listed and not coming off. With A
  // going on, C coming off and A, B, C equipped, the list is A, B.
  std::vector<uint32_t> build = onItems;
  for (const WardrobeEntry& e : cachedWardrobe().entries) {
    if (!e.equipped || e.item == kJasonBody || e.item == kLuciaBody) continue;
    if (has(build, e.item) || has(offItems, e.item)) continue;
    build.push_back(e.item);
  }
  // Read before the strip below, so the comparison and the clothing counts cover the strip as well
  // as the dressing.
  std::vector<metaped::Component> before;
  if (!metaped::readComponents(ped, &before, &g_reason)) return kInPlaceFailed;
  if (clothesFirst) {
    const metaped::StripResult plan = metaped::planStrip(metaped::categoriesOf(before), true);
    if (!metaped::removeCategories(ped, plan.remove, &g_reason)) return kInPlaceFailed;
    hookapi::scriptWait(0);
  }
  if (build.empty()) {
    // With nothing left to wear, the strip was the whole job. Without a strip, an empty list is a
    // failure.
    if (clothesFirst) return kInPlaceDone;
    g_reason = "nothing is worn in the wardrobe";
    return kInPlaceFailed;
  }
  if (!metaped::dress(ped, build, &g_reason)) {
    util::log("wardrobe: dress %s: %s", who, g_reason.c_str());
    return kInPlaceFailed;
  }
  g_lastDressing = util::now();
  // stillWearsLook compares this number with a look, so -1 stops the ped from passing as still
  // wearing a learned look.
  pedRecord(ped).putOnLook = -1;
  std::vector<metaped::Component> after;
  const bool changed = waitForChange(ped, before, &after);
  const int32_t clothingBefore = metaped::countToStrip(metaped::categoriesOf(before));
  const int32_t clothingAfter = metaped::countToStrip(metaped::categoriesOf(after));
  bool ok = changed;
  const bool clothingOn = std::any_of(onItems.begin(), onItems.end(), [](uint32_t i) { return isClothingPiece(i); });
  // No visible change is still accepted in some cases: a lone non-clothing piece going on passes,
  // and a run with both lists empty passes if clothing is worn afterwards. It stays a failure when
  // clothing was to go on, or when clothes were stripped first and nothing new was added.
  if (!ok && !clothingOn && (!onItems.empty() || !clothesFirst))
    ok = !onItems.empty() || !offItems.empty() || clothingAfter > 0;
  util::log("wardrobe: dress %s in place: %zu piece%s, %zu on, %zu off, clothing %d -> %d, %s, %s", who, build.size(),
            build.size() == 1 ? "" : "s", onItems.size(), offItems.size(), clothingBefore, clothingAfter,
            changed ? "changed" : "unchanged", ok ? "ok" : "FAILED");
  if (!ok) {
    g_reason = "the game's dressing changed nothing";
    return kInPlaceFailed;
  }
  return kInPlaceDone;
}

}  // namespace wardrobe
