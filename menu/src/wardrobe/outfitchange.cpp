// The change of the story character into a saved outfit: queued with a new
// change number, then the worker job that switches the wardrobe, dresses the
// character and tells the outcome in one notice.
#include "wardrobe/outfitchange.h"

#include <algorithm>

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfit.h"
#include "wardrobe/piecechange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Items the wardrobe didn't take while the character was present. They are worn live without
// asking again until resetOutfitChange clears the set.
std::set<uint32_t> g_refused;

bool has(const std::vector<uint32_t>& list, uint32_t item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
// The recorded look counts only while the ped still has the model it was recorded for; otherwise
// -1, no known look.
int knownLookOf(const game::Entity& ped) {
  const PedRecord* r = findPedRecord(ped);
  return r && r->model == game::entityModel(ped) ? r->putOnLook : -1;
}
std::string names(const std::vector<uint32_t>& items) {
  std::string out;
  for (uint32_t item : items) out += (out.empty() ? "" : ", ") + pieceTitle(item);
  return out;
}
}  // namespace

std::set<uint32_t>& refusedItems() { return g_refused; }

// The change number is taken when the outfit is picked and compared when the job runs. If picks 5
// and 6 are both queued, job 5 finds the current number to be 6 and skips. Text and name are
// captured by value because the job outlives this call.
void changeIntoOutfit(const std::string& text, const std::string& name) {
  failsafe::keepPointBefore("an outfit");
  stopStayUndressed("you changed into an outfit");
  const uint32_t change = newOutfitChange();
  util::toast("Changing into %s...", name.c_str());
  jobs::enqueue(util::format(tr("Changing into %s").c_str(), name.c_str()).c_str(),
                [text, name, change] {
                  runOutfitChange(text, name, change);
                  // Runs after every outcome, also when the change was skipped or failed.
                  keepDressedLook(characterPed());
                });
}

// Switches the wardrobe entries first, then dresses the character: by one build when the outfit
// has no look or worn look and dressing is available, otherwise in place or by putting the look
// on. Live pieces follow, then the worn look and the exact pieces, since each later step builds on
// what the earlier ones put on. Must run in a worker job, as it waits many times.
void runOutfitChange(const std::string& text, const std::string& name, uint32_t change) {
  if (change != outfitChange()) {
    util::log("wardrobe: %s skipped: another outfit was picked after it", name.c_str());
    return;
  }
  const double t0 = util::now();
  // Another character's look is taken off first, unless the outfit brings one of its own, which is
  // dealt with near the end.
  if (wearlook::isOnPlayer() && !hasWornLook(text)) wearlook::revert(nullptr, 1);
  // Without a readable wardrobe the change stops here, before any entry is switched.
  if (!readCharacterWardrobe()) {
    util::notify("Wardrobe unavailable: %s", tr(lastWardrobeError()).c_str());
    return;
  }
  const char* who = isJason() ? "Jason" : "Lucia";
  const std::string character = storyCharacterName();
  StoryOutfit o = readStoryOutfit(text);
  // Starts with the outfit's own live pieces and grows by the items the wardrobe doesn't hold.
  std::vector<uint32_t> live = o.live;
  bool liveDressing = false;
  // When one build can wear pieces from outside the wardrobe, missing items aren't given to it but
  // go straight to the live list.
  if (o.look < 0 && !o.wornModel) liveDressing = metaped::dressingAvailable();

  // Items outside the wardrobe: given into it, else worn live; refused only
  // once the game was asked and didn't add it.
  const game::Entity subject = storyCharacterPedOrPlayer();
  const bool here = !subject.zero() && game::entityExists(subject);
  for (uint32_t item : o.items) {
    // Items already in the wardrobe are handled by the loops below. Hashes outside the catalogue
    // are passed over here, as the outfit names such pieces as live or exact ones.
    if (isBodyItem(item) || wardrobeEntryOf(item) || !catalogueEntry(item)) continue;
    if (!liveDressing && !g_refused.count(item) && giveToWardrobe(item)) continue;
    // Remembered only if the character is present; a failure without a ped says little about the
    // item, so it is asked for again next time.
    if (!liveDressing && here) g_refused.insert(item);
    if (!has(live, item)) live.push_back(item);
  }
  // Read again because items may just have been added. The loops work on a copy, whose entries and
  // equipped flags stay as they were while the switching goes on and the job yields.
  readCharacterWardrobe();
  const CharacterWardrobe copy = cachedWardrobe();
  std::vector<uint32_t> off, on;
  int changed = 0;
  for (const WardrobeEntry& e : copy.entries) {
    // Takes off what is equipped but not in the outfit. The body items and entries outside the
    // catalogue stay as they are.
    if (!e.equipped || isBodyItem(e.item) || has(o.items, e.item) || !catalogueEntry(e.item)) continue;
    equipItemByGuid(copy.inventoryId, e.guid, false, 0);
    off.push_back(e.item);
    hookapi::scriptWait(0);
    ++changed;
  }
  for (uint32_t item : o.items) {
    if (isBodyItem(item) || has(on, item)) continue;
    const auto e = std::find_if(copy.entries.begin(), copy.entries.end(),
                                [&](const WardrobeEntry& w) { return w.item == item; });
    if (e == copy.entries.end() || e->equipped) continue;
    // The wardrobe can hold an item twice. If the first entry is off but the second is on, the
    // item is already worn, and equipping the first as well would double it.
    if (std::any_of(copy.entries.begin(), copy.entries.end(),
                    [&](const WardrobeEntry& w) { return w.item == item && w.equipped; }))
      continue;
    equipItemByGuid(copy.inventoryId, e->guid, true, 0);
    on.push_back(item);
    hookapi::scriptWait(0);
    ++changed;
  }
  const game::Entity ped = characterPed();
  // Exact pieces that isBodyLayerKept reports are dropped from the list, so neither the comparison
  // nor the exact dressing below deals with them.
  o.exact.erase(std::remove_if(o.exact.begin(), o.exact.end(),
                               [&](const metaped::Worn& w) { return isBodyLayerKept(ped, w.item); }),
                o.exact.end());

  // One build.
  if (o.look < 0 && !o.wornModel && isAlive(ped) && metaped::dressingAvailable()) {
    // The already-dressed check is made only when no wardrobe entry was switched. It needs both
    // directions: saved A and B against worn A, B and C has every saved piece on, but C makes it a
    // different outfit.
    if (!o.exact.empty() && on.empty() && off.empty()) {
      const std::vector<metaped::Worn> worn = wornPieces(ped);
      const auto wears = [&](uint32_t item) {
        return std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == item; });
      };
      const auto listed = [&](uint32_t item) {
        return std::any_of(o.exact.begin(), o.exact.end(), [&](const metaped::Worn& w) { return w.item == item; });
      };
      const bool allOn = std::all_of(o.exact.begin(), o.exact.end(), [&](const metaped::Worn& w) { return wears(w.item); });
      const bool nothingElse = std::all_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return listed(w.item); });
      if (allOn && nothingElse) {
        util::notify("%s is already in %s", character.c_str(), name.c_str());
        ui::refresh();
        return;
      }
    }
    // With exact pieces, they alone decide what the build gets; otherwise it is the wardrobe items
    // plus the live ones.
    std::vector<uint32_t> target;
    if (o.exact.empty()) {
      target = o.items;
      target.insert(target.end(), live.begin(), live.end());
    } else {
      for (const metaped::Worn& w : o.exact) {
        // Body layers don't go through the build, but they stay in o.exact for wearPiecesExactly.
        if (metaped::isBodyLayerCategory(w.category)) continue;
        target.push_back(w.item);
        // A catalogue piece that isn't in the wardrobe becomes live, so that dressInOneBuild tries
        // it again by hand instead of listing it as left out by the game.
        if (catalogueEntry(w.item) && !wardrobeEntryOf(w.item) && !has(live, w.item)) live.push_back(w.item);
      }
    }
    std::vector<uint32_t> byKey;
    for (uint32_t item : live) {
      // A piece outside the catalogue that was saved with its own key is kept out of byKey: the
      // build step then passes over it, and wearPiecesExactly puts it on with the saved key.
      const bool keyedExact = !catalogueEntry(item) && std::any_of(o.exact.begin(), o.exact.end(), [&](const metaped::Worn& w) {
                                return w.item == item && w.keySlot >= 0 && w.key != 0;
                              });
      if (!keyedExact) byKey.push_back(item);
    }
    const BuildResult result = dressInOneBuild(ped, target, byKey, true);
    // If nothing was built, control falls through to the other ways of dressing below.
    if (result.built) {
      std::vector<metaped::Worn> notAsSaved;
      // Runs after the build, which picks pieces by item only; this step brings them to the saved
      // state.
      const bool exactOk = o.exact.empty() || wearPiecesExactly(ped, o.exact, character, &notAsSaved);
      // The exact step can put on live pieces the build missed, so the record is completed from
      // what is really worn.
      if (isAlive(ped)) {
        PedRecord& record = pedRecord(ped);
        for (const WornPiece& w : clothingWorn(ped))
          if (has(live, w.item) && !has(record.added, w.item)) record.added.push_back(w.item);
      }
      if (ped == game::playerPed()) wearlook::noteOwnPieces(ped);
      // With exact pieces their own comparison is what counts, since a piece missing after the
      // build may have gone on in the exact step.
      const size_t n = o.exact.empty() ? result.didntGoOn.size() : notAsSaved.size();
      util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe; one build, %.1f s in all%s", who, name.c_str(),
                off.size(), on.size(), util::now() - t0,
                n > 0 ? util::format(tr(", %zu piece%s not as saved").c_str(), n, n == 1 ? "" : "s").c_str() : "");
      if (exactOk && n == 0)
        util::notify("%s: %s, exactly as saved", character.c_str(), name.c_str());
      else if (n > 0)
        util::notifyResult("%s: %s, except %d piece%s the game wouldn't change (Torvalen.log)", character.c_str(),
                           name.c_str(), (int)n, i18n::pluralS((long long)n));
      else
        util::notify("%s: %s", character.c_str(), name.c_str());
      ui::refresh();
      return;
    }
  }

  // Dress otherwise.
  const bool alreadyShowing = o.look < 0 && on.empty() && off.empty() && !stayUndressed() && isAlive(ped) &&
                              knownLookOf(ped) < 0 && wearsWardrobeClothing(ped, nullptr);
  // Cleared so that the value read after dressStoryInPlace belongs to this change; if it is still
  // 0, nothing was built.
  lastDressingBuild() = 0;
  // The code below treats 1 and 2 as dressed.
  int status = 0;
  double buildTime = 0;
  game::Entity target = ped;
  std::string failure;
  if (alreadyShowing) {
    status = 1;
  } else if (o.look < 0) {
    status = dressStoryInPlace(false, on, off);
    if (status == kInPlaceRebuilt) {
      buildTime = util::now();
      // After a rebuild the old handle may no longer be the character, so it is fetched again.
      target = characterPed();
    } else {
      buildTime = lastDressingBuild();
    }
    if (status == kInPlaceFailed) failure = dressingReason();
  } else if (isAlive(ped)) {
    // The look is left alone if it is still on and no wardrobe entry was switched.
    if (stillWearsLook(ped, o.look) && on.empty() && off.empty()) {
      status = 1;
    } else {
      clearCharacterOutfitOverride();
      if (putLook(ped, character, o.look, true)) {
        buildTime = util::now();
        ++changed;
        status = 1;
      } else {
        failure = util::format(tr("look %d didn't go on").c_str(), (int)o.look);
      }
    }
  } else {
    failure = util::format(tr("%s isn't here to put the look on").c_str(), character.c_str());
  }

  LiveLookResult r;
  if ((status == 1 || status == 2) && isAlive(target)) {
    // A buildTime of 0 lets this check the live pieces without waiting for a build to finish.
    r = keepLiveLook(target, live, character, buildTime);
    // The notices count live pieces put on or taken off together with the wardrobe entries
    // switched.
    changed += r.putOn + r.takenOff;
    util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe%s; live look: %zu of %zu on (%d put on, %d taken "
              "off, %d round%s)%s%s",
              who, name.c_str(), off.size(), on.size(), alreadyShowing ? " (already showing: no build)" : "",
              live.size() - r.missing.size(), live.size(), (int)r.putOn, (int)r.takenOff, (int)r.rounds,
              r.rounds == 1 ? "" : "s", r.missing.empty() ? "" : ", MISSING: ", names(r.missing).c_str());
  } else {
    util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe; live look not checked (%zu piece%s): the "
              "character wasn't dressed",
              who, name.c_str(), off.size(), on.size(), live.size(), live.size() == 1 ? "" : "s");
  }

  // Fetched again, because the dressing may have replaced the ped.
  const game::Entity now = characterPed();
  if ((o.wornModel || !o.exact.empty()) && (status == 1 || status == 2) && isAlive(now)) {
    // Putting the look on is skipped when the same model and look index are already worn. It has
    // to come before the exact pieces, which would otherwise be overwritten by it.
    if (o.wornModel && !(wearlook::isOnPlayer() && wearlook::lookModel() == o.wornModel &&
                         wearlook::lookIndex() == o.wornLook)) {
      std::string reason;
      // A look that doesn't go on is only logged; the exact pieces are still tried.
      if (wearlook::wear(o.wornModel, o.wornLook, &reason) != 1)
        util::log("wardrobe: %s's look from the outfit didn't go on: %s", who, reason.c_str());
    }
    std::vector<metaped::Worn> notAsSaved;
    const bool exactOk = o.exact.empty() || wearPiecesExactly(now, o.exact, character, &notAsSaved);
    if (game::playerPed() == now) wearlook::noteOwnPieces(now);
    if (!exactOk)
      util::notifyResult("%s: %s, except %d piece%s the game wouldn't change (Torvalen.log)", character.c_str(),
                         name.c_str(), (int)notAsSaved.size(), i18n::pluralS((long long)notAsSaved.size()));
    else if (changed == 0 && buildTime <= 0 && !o.wornModel)
      util::notify("%s is already in %s", character.c_str(), name.c_str());
    else if (changed == 0)
      util::notify("%s: %s, exactly as saved", character.c_str(), name.c_str());
    else
      util::notify("%s: %s (%d item%s changed), exactly as saved", character.c_str(), name.c_str(), changed,
                   i18n::pluralS(changed));
    ui::refresh();
    return;
  }
  // Reached when the outfit has no worn look or exact pieces, or when the character couldn't be
  // dressed. The notices below then go from failures to successes, and just one of them is shown.
  if ((status == 1 || status == 2) && game::playerPed() == characterPed()) wearlook::noteOwnPieces(game::playerPed());
  // Pieces that aren't in the wardrobe can be put on only on the character.
  if (status == kInPlaceNoPed && !live.empty())
    util::notifyResult(live.size() == 1 ? "%s: %s saved in the wardrobe (%d item%s), except %s: %s isn't here to put it on"
                                        : "%s: %s saved in the wardrobe (%d item%s), except %s: %s isn't here to put them on",
                       character.c_str(), name.c_str(), changed, i18n::pluralS(changed), names(live).c_str(),
                       character.c_str());
  else if (status == kInPlaceNoPed)
    util::notify("%s: %s saved in the wardrobe (%d item%s), worn the next time %s appears", character.c_str(),
                 name.c_str(), changed, i18n::pluralS(changed), character.c_str());
  else if (status == kInPlaceFailed)
    util::notifyResult("%s: %s saved in the wardrobe (%d), but it couldn't be shown: %s", character.c_str(),
                       name.c_str(), changed, tr(failure).c_str());
  else if (!r.missing.empty())
    util::notifyResult("%s: %s is on except %s (the game wouldn't keep it on). Select the outfit again to retry",
                       character.c_str(), name.c_str(), names(r.missing).c_str());
  else if (changed == 0 && buildTime <= 0)
    util::notify("%s is already in %s", character.c_str(), name.c_str());
  else if (changed > 0)
    util::notify("%s: %s (%d item%s changed)", character.c_str(), name.c_str(), changed, i18n::pluralS(changed));
  else
    util::notify("%s: %s", character.c_str(), name.c_str());
  ui::refresh();
}

// Lets refused items be offered to the wardrobe again and forgets the time of the last build.
void resetOutfitChange() {
  g_refused.clear();
  lastDressingBuild() = 0;
}

}  // namespace wardrobe
