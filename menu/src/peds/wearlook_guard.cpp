// The guard: once a second while no look is on, it watches the player's story
// character for pieces of the look they wore, queues a way back when the game
// puts them back, leaves a set alone that keeps coming back, pauses after too
// many fixes, and records the character's clean look meanwhile.
#include <algorithm>

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/custody_natives.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/perf.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "peds/wearlook_wayback.h"

namespace wearlook {
namespace {
// The util::now() time before which guardTick returns at once.
double g_nextGuardCheck = 0;

using Pieces = std::vector<metaped::Worn>;
using Items = std::vector<uint32_t>;

bool has(const Items& list, uint32_t item) { return std::find(list.begin(), list.end(), item) != list.end(); }
double ms(double since) { return (util::now() - since) * 1000.0; }

void keepsDressing(int c) {
  util::notify(
      "The game keeps dressing %s in a look they wore: press Restore Original Character outside a mission or cutscene",
      i18n::tr(characterName(c)).c_str());
}
}  // namespace

// Sorts and drops duplicates first, so only the set of items counts: {7, 3, 7} hashes like {3, 7}.
// Never returns 0, which is what lastWornHash holds before any set has been recorded.
uint64_t wornHash(const std::vector<uint32_t>& items) {
  Items sorted = items;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  uint64_t h = 0x14650FB0739D0383ull;
  for (const uint32_t item : sorted) {
    h ^= item;
    h *= 0x100000001B3ull;
  }
  return h ? h : 1;
}

// The player may have changed bodies between queueing and running, so the job does nothing unless
// the ped is still theirs.
void learnLookPiecesJob(int c, const game::Entity& ped) {
  if (game::playerPed() == ped) learnLookPieces(c, ped);
}

void guardWayBackJob(int c, const game::Entity& ped, bool bodyLayers) {
  if (game::playerPed() != ped) return;
  game::Entity player = ped;
  const bool ok = wayBack(c, player, bodyLayers, 2.0, "the guard", true);
  WayBackState& s = wayBack(c);
  // Taken after the work, so the 60 s in which guardTick counts a repeat start when the fix ends.
  s.lastFixAt = util::now();
  // A success clears the count. A failure that wayBackRebuildFailed() reports is left out of it,
  // so it doesn't use up the tries guardTick allows for body layers.
  if (ok)
    s.failedFixes = 0;
  else if (!wayBackRebuildFailed())
    ++s.failedFixes;
}

void guardTick(double now) {
  if (now < g_nextGuardCheck) return;
  g_nextGuardCheck = now + 1.0;
  load();
  // What the guard recorded goes to the file at most every 30 s.
  if ((wayBack(kLucia).lastSeenSavePending && now - wayBack(kLucia).lastSeenSavedAt > 30) ||
      (wayBack(kJason).lastSeenSavePending && now - wayBack(kJason).lastSeenSavedAt > 30)) {
    // One save writes both characters, so both are marked as saved even if only one was waiting.
    for (const int k : {kLucia, kJason}) {
      wayBack(k).lastSeenSavePending = false;
      wayBack(k).lastSeenSavedAt = now;
    }
    save();
  }
  const game::Entity ped = game::playerPed();
  const int c = characterOf(ped);
  if (c < 0) return;
  WornLook& w = wornLook(c);
  WayBackState& s = wayBack(c);
  // Holds still while a look is on, while other work may be changing the ped, and for 4 s after
  // the player's ped changed, so that half-finished outfits aren't judged.
  if (w.on || !s.guard || s.paused || session().building || jobs::busy() || now - session().playerPedChangedAt < 4.0 ||
      game::screenFadedOut() || game::switchInProgress())
    return;
  const char* name = characterName(c);
  // Their own model: nothing to guard.
  const uint64_t lookModel = s.donorModel ? s.donorModel : w.model;
  const uint64_t model = game::entityModel(ped);
  // The test for a nonzero model matters: a failed read of 0 would otherwise match a lookModel of
  // 0 and end the guard.
  if (model && model == lookModel) {
    util::log("way back: %s's look was of their own model: nothing to guard", name);
    s.guard = false;
    s.donorItems.clear();
    s.donorModel = 0;
    s.donorLook = -1;
    save();
    return;
  }
  // Without the look's item list there is nothing to compare with, so a job is queued to learn it.
  // If the list is still empty, this is tried again after 600 s.
  if (s.donorItems.empty() && w.model && (!s.donorReadQueued || now - s.donorReadQueuedAt > 600)) {
    s.donorReadQueued = true;
    s.donorReadQueuedAt = now;
    // Puts both times back to their "never read" start value.
    s.baseReadAt = s.donorReadAt = -1e9;
    jobs::enqueue(i18n::tr("Back to your own look").c_str(), [c, ped] { learnLookPiecesJob(c, ped); });
    return;
  }
  if (s.donorItems.empty()) {
    s.sightings = 0;
    return;
  }
  double at = util::now();
  Pieces worn;
  const bool read = readItems(ped, &worn);
  perf::addIfEnabled("wearlook: way back, reading the pieces", ms(at));
  if (!read) {
    s.sightings = 0;
    return;
  }
  const uint64_t hash = wornHash(uniqueItems(worn, false));
  // lastWornHash is the last set found free of look pieces. While the same set is worn, the
  // filtering and the wardrobe read below are skipped.
  if (hash == s.lastWornHash) {
    s.sightings = 0;
    return;
  }
  at = util::now();
  const Items before = uniqueItems(s.beforeLook, false);
  // Collects pieces the look brought that nothing else explains. An item in both donorItems and
  // beforeLook, for example, was the character's already and is left out, as are settled items.
  Pieces look;
  for (const metaped::Worn& p : worn)
    if (has(s.donorItems, p.item) && !has(s.baseItems, p.item) && !has(s.ownItems, p.item) && !has(before, p.item) &&
        (metaped::isWearableCategory(p.category) || metaped::isBodyLayerCategory(p.category)) &&
        !has(s.settledItems, p.item))
      look.push_back(p);
  perf::addIfEnabled("wearlook: way back, the look's pieces", ms(at));
  if (!look.empty()) {
    at = util::now();
    // Read only when suspects remain, since this runs during play and its time is measured.
    const Items own = wardrobeItems(c, false);
    perf::addIfEnabled("wearlook: way back, the wardrobe", ms(at));
    const bool readable = s.wardrobeRead;
    // With a readable wardrobe, pieces the character owns are cleared. Without one, owned clothing
    // can't be told from the look's, so only body layers stay suspect.
    look.erase(std::remove_if(look.begin(), look.end(),
                              [&](const metaped::Worn& p) {
                                return readable ? has(own, p.item) : !metaped::isBodyLayerCategory(p.category);
                              }),
               look.end());
    // An unread wardrobe proves nothing, so neither the hash nor a clean look is recorded.
    if (!readable && look.empty()) {
      s.sightings = 0;
      return;
    }
  }
  if (look.empty()) {
    s.sightings = 0;
    s.lastWornHash = hash;
    if (failsafe::checkHeadBody(ped, c) != 0) {
      // Settled pieces are still worn but came from the look, so they must not enter the clean
      // record.
      Pieces clean;
      for (const metaped::Worn& p : worn)
        if (!has(s.settledItems, p.item)) clean.push_back(p);
      if (!sameItems(clean, s.lastSeenClean)) {
        s.lastSeenClean = clean;
        s.lastSeenSavePending = true;
        // A change soon after a save only stays pending, and the check at the top of a later tick
        // writes it. Saved at 100 s and changed at 110 s, it is written by the first check after
        // 130 s.
        if (now - s.lastSeenSavedAt > 30) {
          s.lastSeenSavePending = false;
          s.lastSeenSavedAt = now;
          save();
        }
      }
    }
    return;
  }
  // One sighting may be a passing state, so a second is needed. The reset then makes the next fix
  // wait for two new ones.
  if (++s.sightings < 2) return;
  s.sightings = 0;
  // Sorted so that the comparison with lastFixedSet doesn't depend on the order the pieces were
  // read in.
  Items set = uniqueItems(look, false);
  std::sort(set.begin(), set.end());
  if (set == s.lastFixedSet && now - s.lastFixAt < 60) {
    ++s.sameSetRepeats;
  } else {
    s.lastFixedSet = set;
    s.sameSetRepeats = 0;
  }
  const bool bodyLayers = std::any_of(look.begin(), look.end(), [](const metaped::Worn& p) {
    return metaped::isBodyLayerCategory(p.category);
  });
  // The same set coming back gives repeats of 0, 1 and 2, each of which queues a fix. At 3 it is
  // left alone, unless it has body layers and fewer than two fixes have failed.
  if (s.sameSetRepeats < 3 || (bodyLayers && s.failedFixes < 2)) {
    if (now - s.fixWindowStart > 300) {
      s.fixWindowStart = now;
      s.fixesInWindow = 0;
    }
    // Four fixes may be queued in a 300 s window. The fifth attempt pauses the guard instead,
    // which is why the log line subtracts one.
    if (++s.fixesInWindow > 4) {
      s.paused = true;
      save();
      util::log("way back: the game put the look's pieces back on %s %d times in %.0f minutes: paused (%s); until "
                "Restore Original Character",
                name, s.fixesInWindow - 1, 5.0, describePieces(look).c_str());
      keepsDressing(c);
      return;
    }
    util::log("way back: pieces of the look they wore are on %s again: %s", name, describePieces(look).c_str());
    jobs::enqueue(i18n::tr("Back to your own look").c_str(),
                  [c, ped, bodyLayers] { guardWayBackJob(c, ped, bodyLayers); });
    return;
  }
  // Settled items are filtered out of later checks, so this set no longer triggers a fix.
  for (const uint32_t item : set)
    if (!has(s.settledItems, item)) s.settledItems.push_back(item);
  // Drops the oldest from the front: with 403 items, the first 3 go.
  if (s.settledItems.size() > kMostItems)
    s.settledItems.erase(s.settledItems.begin(), s.settledItems.end() - (long)kMostItems);
  s.sameSetRepeats = 0;
  s.lastFixedSet.clear();
  save();
  util::log("way back: the game put the same pieces of the look back on %s after %d fixes: left alone from now on (%s)",
            name, 3, describePieces(look).c_str());
  keepsDressing(c);
}

// Lets the next guardTick check at once. The characters' records are not touched.
void resetGuard() { g_nextGuardCheck = 0; }

}  // namespace wearlook
