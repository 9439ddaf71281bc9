// The jobs of Take Off Everything and Put Clothes Back on the player, and the
// record between them of what an undressing took off.
#include <algorithm>
#include <map>

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/undressrecord.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Keyed 1 for Jason and 2 for Lucia. An entry outlives the undressing job, and further undressings
// add to it until runPutClothesBack uses and erases it.
std::map<int, UndressRecord> g_records;

bool has(const std::vector<uint32_t>& list, uint32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }
// Matches on the item hash alone, so two entries with the same item count as one piece whatever
// else differs.
bool wornIn(const std::vector<metaped::Worn>& list, uint32_t item) {
  return std::any_of(list.begin(), list.end(), [&](const metaped::Worn& w) { return w.item == item; });
}
std::string names(const std::vector<uint32_t>& categories) { return metaped::categoryNames(categories); }

// The path for a player wearing a look: asks only for wearable categories that are neither
// clothing nor hair, each once. What came off is worked out by comparing the worn pieces before
// and after, so a piece that stayed on isn't counted.
void accessoriesOnly(const game::Entity& ped, const std::string& name) {
  std::vector<uint32_t> categories;
  std::string reason;
  if (!metaped::readCategories(ped, &categories, &reason)) {
    util::notify("Couldn't take %s's clothes off: %s", tr(name).c_str(), tr(reason).c_str());
    return;
  }
  std::vector<uint32_t> accessories;
  for (const uint32_t c : categories)
    if (metaped::isWearableCategory(c) && !metaped::isClothingCategory(c) && !metaped::isHairCategory(c) &&
        !has(accessories, c))
      accessories.push_back(c);
  const std::vector<metaped::Worn> before = wornPieces(ped);
  if (!accessories.empty()) metaped::removeCategories(ped, accessories);
  // Gives the removal time to show, as the second reading below would otherwise still find the
  // pieces and count them as not removed.
  hookapi::scriptWait(300);
  const std::vector<metaped::Worn> after = wornPieces(ped);
  int off = 0;
  for (const metaped::Worn& w : before)
    if (w.item && !wornIn(after, w.item)) {
      // Tells the look's own record about the piece too, so both agree on what is off.
      wearlook::takeOff(ped, w.item);
      ++off;
    }
  util::log("wardrobe: take off everything on %s in a look: accessories only [%s], %d off", name.c_str(),
            names(accessories).c_str(), off);
  util::notify("%s: %d accessor%s off. On a look from Wear Their Look its clothes stay: its body was built for them",
               tr(name).c_str(), off, off == 1 ? "y" : "ies");
  ui::refresh();
}
}  // namespace

// The pointer goes into the map: it stays good while other characters' records are added, but not
// after this one is erased or the records are reset.
const UndressRecord* undressRecord(int character) {
  const auto it = g_records.find(character);
  return it == g_records.end() ? nullptr : &it->second;
}

// Takes the clothes off the player and, for a story character, records them for runPutClothesBack.
// The ped and model come from when the job was asked for, so both are compared with the player
// now; the model is checked as well because the same ped may no longer have it.
void runTakeOffEverything(const game::Entity& ped, uint64_t model, const std::string& name) {
  if (game::playerPed() != ped || !game::entityExists(ped) || game::entityModel(ped) != model) {
    util::notify("You changed character before the clothes came off");
    return;
  }
  if (wearlook::isOnPlayer()) {
    accessoriesOnly(ped, name);
    return;
  }
  const bool story = name == "Jason" || name == "Lucia";
  const std::vector<metaped::Worn> before = story ? wornPieces(ped) : std::vector<metaped::Worn>{};
  metaped::StripResult r = metaped::strip(ped, story);
  if (story && r.done) {
    if (!r.back.empty()) {
      // A copy, because r.back is emptied and refilled below while this list is walked.
      const std::vector<uint32_t> back = r.back;
      undressToStay(ped, name, back, nullptr);
      std::vector<uint32_t> now;
      metaped::readCategories(ped, &now);
      r.back.clear();
      // Sorts the returned categories again after the second attempt. With back {A, B} and only B
      // still worn, A moves to off and B stays in back, so the counts in the notice match the ped.
      for (const uint32_t c : back) (has(now, c) ? r.back : r.off).push_back(c);
    }
    UndressRecord& record = g_records[name == "Jason" ? 1 : 2];
    // Different items than the last undressing left mean the character was dressed in between, so
    // the older pieces no longer apply. Undressing twice without a change keeps them: a coat
    // recorded the first time survives the second run, where it is no longer in before.
    if (record.after != wornItemHashes(ped)) record.pieces.clear();
    for (const metaped::Worn& w : before)
      if (w.item && !wornIn(record.pieces, w.item)) record.pieces.push_back(w);
    // Must come after the comparison above, which needs the previous value.
    record.after = wornItemHashes(ped);
  }
  if (r.done) {
    if (!r.remove.empty()) forgetPutOnLook(ped);
    // A look at the start would have returned early, so this holds only when one came on during
    // the undressing; it then has to learn which pieces went.
    if (story && wearlook::isOnPlayer()) {
      const std::vector<metaped::Worn> now = wornPieces(ped);
      for (const metaped::Worn& w : before)
        if (w.item && !wornIn(now, w.item)) wearlook::takeOff(ped, w.item);
    }
  }
  util::log("wardrobe: take off everything on %s had [%s]", name.c_str(), names(r.categories).c_str());
  const char* body = r.bodyListed ? "there" : r.bodyAssumed ? "not listed (story character)" : "missing";
  util::log("wardrobe: take off everything on %s: %s; body layers %s%s; asked %zu [%s], off %zu, back %zu [%s], left "
            "on %zu [%s]%s%s",
            name.c_str(), r.done ? "ran" : "failed", body, r.bodyListed && !r.bodyIntact ? " (GONE afterwards)" : "",
            r.remove.size(), names(r.remove).c_str(), r.off.size(), r.back.size(), names(r.back).c_str(),
            r.leftOn.size(), names(r.leftOn).c_str(), r.reason.empty() ? "" : ": ", r.reason.c_str());
  const std::string who = tr(name);
  // The order decides the notice: failure first, then nothing to remove, then pieces that came
  // back, then the plain count. Three off and one back reads "3 pieces off, 1 put back by the
  // game".
  if (!r.done) {
    util::notify("Couldn't take %s's clothes off: %s", who.c_str(), tr(r.reason).c_str());
  } else if (r.remove.empty()) {
    util::notify(r.leftOn.empty() ? "%s isn't wearing anything that comes off"
                                  : "%s has no body under its clothes: only accessories come off, and it wears none",
                 who.c_str());
  } else if (!r.back.empty()) {
    util::notify("%s: %d piece%s off, %d put back by the game (%s)", who.c_str(), (int)r.off.size(),
                 i18n::pluralS((long long)r.off.size()), (int)r.back.size(), names(r.back).c_str());
  } else {
    const std::string tail =
        r.bodyListed || r.bodyAssumed ? "" : " " + tr("(accessories only: this model has no body under its clothes)");
    util::notify("%s: %d piece%s off%s", who.c_str(), (int)r.off.size(), i18n::pluralS((long long)r.off.size()),
                 tail.c_str());
  }
  ui::refresh();
}

void runPutClothesBack(int character, const std::string& name) {
  int32_t& selector = characterOverride();
  const int32_t saved = selector;
  // The wardrobe calls below work out whom they act on through this override, so it is set before
  // characterPed() and must be restored on every way out.
  selector = character;
  const game::Entity ped = characterPed();
  const bool alive = isAlive(ped);
  const std::vector<metaped::Worn> before = alive ? wornPieces(ped) : std::vector<metaped::Worn>{};
  const std::vector<uint32_t> lookItems = alive ? wornLookItems(ped) : std::vector<uint32_t>{};
  std::vector<metaped::Worn> extras;
  const auto record = g_records.find(character);
  // The recorded pieces count only while the ped still wears exactly what the undressing left. If
  // it was left in boots and still has just those, a recorded hat becomes an extra and the boots
  // are skipped as already worn.
  if (record != g_records.end() && alive && record->second.after == wornItemHashes(ped))
    for (const metaped::Worn& w : record->second.pieces)
      if (!wornIn(before, w.item)) extras.push_back(w);
  std::vector<uint32_t> keepLive;
  for (const LivePiece& p : storyLivePieces())
    if (!has(lookItems, p.item)) keepLive.push_back(p.item);
  // Read before dressing, so that a changed stamp afterwards shows a dressing took place.
  const double stamped = lastInPlaceDressing();
  const int r = dressStoryInPlace(true, {}, {});
  // Time of the dressing, or 0 when none happened. A stamp of 12.0 before and after with
  // kInPlaceDone gives 0, so no pieces are laid over and the record stays for a later try.
  const double t = r == kInPlaceRebuilt ? util::now() : lastInPlaceDressing() != stamped ? lastInPlaceDressing() : 0;
  if (t > 0 && (r == kInPlaceDone || r == kInPlaceRebuilt) && alive) {
    if (!keepLive.empty()) keepLiveLook(ped, keepLive, name, t);
    keepPiecesOverChange(ped, extras, [lookItems](const metaped::Worn& w) { return has(lookItems, w.item); }, t, true);
    // Erased only once its pieces were handed on; a failed dressing leaves it usable.
    g_records.erase(character);
  }
  if (r != kInPlaceFailed) keepDressedLook(ped);
  selector = saved;
  const std::string who = tr(name);
  if (r != kInPlaceFailed) {
    util::notify("%s is dressed again", who.c_str());
  } else {
    const std::string why = dressingReason().empty() ? lastWardrobeError() : dressingReason();
    util::notify("%s: couldn't dress the character: %s", who.c_str(), tr(why).c_str());
  }
  ui::refresh();
}

void resetUndressRecords() { g_records.clear(); }

}  // namespace wardrobe
