// The per-frame step that keeps the story character's custody true.
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {
namespace {
// Times on the clock passed to transformTick, in seconds. A g_deathAt of 0 means no death is being
// timed.
double g_nextCheck = 0, g_nextFollow = 0, g_deathAt = 0, g_nextLearn = 0;

// Ends custody when the player turns out to be in their own body without a restore, and saves at
// once so that a reload doesn't find them still away.
void clearCustody() {
  StoryState& s = storyState();
  s.originalPed = {};
  s.originalCharacter = 0;
  s.borrowed = false;
  s.away = false;
  saveStoryState();
}

// While a kept story ped exists: judged once a second.
void judgeKept(const Entity& kept) {
  StoryState& s = storyState();
  const bool exists = entityExists(kept);
  const uint32_t id = exists ? pedCharacterId(kept) : 0;
  // An id of 0 can't be told apart from the right one, so it never counts as another ped.
  const bool other = exists && id && s.originalCharacter && id != s.originalCharacter;
  if (exists && !other) return;
  util::log("restore state: the hidden story ped %s is %s; the game's record of 0x%08X is used from now on",
            entityLogText(kept).c_str(), exists ? "another ped now" : "gone (a reloaded save, a respawn)",
            s.originalCharacter);
  // Only the ped is forgotten. The away flag and character id stay, which lets a later restore ask
  // the game's record.
  s.originalPed = {};
  saveStoryState();
}
}  // namespace

void resetTransformTick() { g_nextCheck = g_nextFollow = g_deathAt = g_nextLearn = 0; }

void transformTick(double now) {
  loadStoryState();
  StoryState& s = storyState();
  if (s.busy > 0) return;
  const Entity player = playerPed();
  if (player.zero()) return;

  if (!s.spotKeep.ped.zero()) {
    SpotKeep& k = s.spotKeep;
    const Vector3 spot{k.spot[0], k.spot[1], k.spot[2], k.spot[3]};
    begin(kVehiclePedIsUsing);
    push(player);
    push(false);
    const Entity vehicle = readEntity(call());
    // The hold ends when its time is up, the player has another ped or is in a vehicle; until then
    // a drift of more than 3 m is undone.
    if (now > k.until || k.ped != player || (!vehicle.zero() && entityExists(vehicle))) {
      k = SpotKeep{};
    } else if (distance(entityCoords(player), spot) > 3.0f) {
      util::log("wardrobe rebuild: the game moved you off your spot again: put back");
      setEntityCoords(player, spot);
      invokeNative(kSetEntityHeading, player, k.heading);
    }
  }

  if (s.away) {
    if (!s.originalPed.zero() && s.originalPed == player) {
      stashPed(player, false);
      clearCustody();
      return;
    }
    if (!s.originalPed.zero() && now >= g_nextCheck) {
      g_nextCheck = now + 1.0;
      judgeKept(s.originalPed);
    } else if (s.originalPed.zero() && now >= g_nextCheck) {
      g_nextCheck = now + 1.0;
      const int who = storyCharacterOfPed(player);
      // With no kept ped to compare, the body itself has to prove the return: a story character's
      // model and a known identity.
      if (bodyState() == 0 && who >= 0) {
        util::log("restore state: you're story character 0x%08X again", characterIdOf(who));
        clearCustody();
        return;
      }
    }
    if (now < s.settleUntil && !listeners().playerHidden.any() &&
        !askBool(kIsEntityVisible, player))
      invokeNative(kSetEntityVisible, player, true);
    const Entity kept = s.originalPed;
    // Once a second the kept ped is moved to 25 m below the player, so it follows them around, and
    // is hidden again if it has become visible.
    if (!kept.zero() && entityExists(kept) && now >= g_nextFollow) {
      g_nextFollow = now + 1.0;
      Vector3 below = entityCoords(player);
      below.z -= 25.0f;
      invokeNative(kSetCoordsNoOffset, kept, below, true, true, false, -1.0f);
      if (askBool(kIsEntityVisible, kept)) stashPed(kept, true);
    }
    if (isDead(player) && isAway()) {
      if (g_deathAt == 0) g_deathAt = now;
      // The death must last over 2.5 s. While another job runs the start time is kept, so the
      // restore is queued as soon as the queue is free.
      if (now - g_deathAt > 2.5 && !jobs::busy()) {
        g_deathAt = 0;
        jobs::enqueue("Restoring your character", [] { restoreAfterDeath(); });
      }
    } else {
      g_deathAt = 0;
    }
    // Leaving here keeps the learning below from recording a model while the player is away from
    // their character.
    return;
  }

  if (now < g_nextLearn) return;
  g_nextLearn = now + 2.0;
  if (!entityExists(player) || screenFadedOut() || switchInProgress()) return;
  const int who = storyCharacterOfPed(player);
  if (who < 0) return;
  learnStoryModel(characterIdOf(who), entityModel(player));
  // The player is back in the character a lead swap took them from, so the swap is forgotten;
  // otherwise leadCharacter would go on answering from it.
  if (s.swappedFrom == who && !jobs::busy()) {
    util::log("lead swap: you're %s again: nothing to switch back", who == 1 ? "Jason" : "Lucia");
    s.swappedFrom = -1;
    saveStoryState();
  }
}

}  // namespace game
