// Restore Original Character: back to the kept story ped, else through the
// game's persistent-character record, rebuilding a body that isn't theirs.
#include <algorithm>

#include "core/clock.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {
namespace {
// Says whether the latest restore gave control to the ped of a later candidate than the first.
// Both restoreStoryCharacter and restoreFromRecord clear it on entry, so an answer from an earlier
// attempt never lingers.
bool g_asOther = false;

void setError(std::string* error, const char* english) {
  if (error) *error = i18n::tr(english);
}

Entity vehicleOf(const Entity& ped) {
  begin(kVehiclePedIsUsing);
  push(ped);
  push(false);
  return readEntity(call());
}

// Where the player stands, or 1.5 m to the right of a borrowed body or a seat.
Vector3 spotOf(const Entity& player, bool aside) {
  return aside ? offsetFromEntity(player, 1.5f, 0, 0) : entityCoords(player);
}
}  // namespace

// Wraps restoreStoryCharacter and reads the model on both sides of it, so listeners hear of a
// change only when the restore succeeded and the body really differs. With no player ped at the
// start the old model is told as 0.
bool restoreOriginalCharacter(std::string* error) {
  const Entity before = playerPed();
  const uint64_t oldModel = before.zero() ? 0 : entityModel(before);
  const bool ok = restoreStoryCharacter(error);
  const uint64_t newModel = entityModel(playerPed());
  if (ok && newModel != oldModel) listeners().modelChanged.tell(oldModel, newModel);
  return ok;
}

bool restoredAsOther() { return g_asOther; }

bool restoreStoryCharacter(std::string* error) {
  BusyScope busy;
  g_asOther = false;
  loadStoryState();
  StoryState& s = storyState();
  // Waits at most 100 times 100 ms, so ten seconds, for a player ped that exists; the check after
  // the fade wait turns a missing one into an error.
  for (int i = 0; i < 100; ++i) {
    const Entity p = playerPed();
    if (!p.zero() && entityExists(p)) break;
    hookapi::scriptWait(100);
  }
  int waited = 0;
  while ((screenFadedOut() || switchInProgress()) && waited < 15000) {
    hookapi::scriptWait(100);
    waited += 100;
  }
  if (screenFadedOut() || switchInProgress())
    util::log("restore: still a loading screen or a switch after 15 s; trying anyway");
  const Entity player = playerPed();
  if (player.zero() || !entityExists(player)) {
    setError(error, "there's no player in the world yet");
    return false;
  }
  const Entity kept = s.originalPed;
  // The player already is the kept ped, so no control has to move: it is only taken out of hiding,
  // and rebuilt if its model is known not to be theirs.
  if (!kept.zero() && kept == player) {
    stashPed(kept, false);
    checkBodyAndRebuild(s.originalCharacter, false);
    return finishRestore(s.originalCharacter, "already in it");
  }
  if (!kept.zero() && entityExists(kept) && !isDead(kept)) {
    const uint32_t own = pedCharacterId(kept);
    // An id of 0 on either side means unknown and passes as a match. Only two known, different ids
    // refuse the ped, for example Jason recorded and Lucia found, and then the game's record is
    // asked instead.
    if (!s.originalCharacter || !own || own == s.originalCharacter) {
      const bool borrowed = s.borrowed;
      // Place, heading, vehicle and seat are read before control moves, because the old body may
      // no longer exist afterwards.
      const Vector3 spot = spotOf(player, borrowed);
      const float heading = entityHeading(player);
      const Entity vehicle = vehicleOf(player);
      const int seat = seatOfPed(player, vehicle);
      stashPed(kept, false);
      setEntityCoords(kept, spot);
      invokeNative(kSetEntityHeading, kept, heading);
      if (giveControlTo(kept, !borrowed)) {
        leaveBodyBeside(player, borrowed, kept);
        // The seat is taken over only when the old body is gone, as one that still exists may
        // still be sitting in it. Seat -1 is the driver's, so anything lower means no seat.
        if (!borrowed && seat >= -1 && !entityExists(player)) placePed(kept, spot, heading, vehicle, seat);
        invokeNative(kSetEntityVisible, kept, true);
        const uint32_t id = s.originalCharacter ? s.originalCharacter : own;
        checkBodyAndRebuild(id, true);
        return finishRestore(id, "the ped kept hidden");
      }
      util::log("restore: the game didn't switch to your story ped %s right now", entityLogText(kept).c_str());
      // Hidden again with the record untouched, so a later attempt can still use this same ped.
      stashPed(kept, true);
      setError(error, "the game didn't hand control back");
      return false;
    }
  }
  if (!kept.zero())
    util::log("restore: the hidden story ped %s is gone or isn't yours any more: asking the game's record",
              entityLogText(kept).c_str());
  s.originalPed = {};
  if (restoreFromRecord(error)) return true;
  // saveStoryState writes the character id only while away is set, so the flag must go up before
  // the save or the file would lose whom to go back to.
  s.away = true;
  saveStoryState();
  return false;
}

// Builds the ids to try in order of preference; restoreFromRecord treats index 0 as the player's
// own character and any later one as a substitute. Zeros and repeats are dropped: with Lucia
// recorded, Lucia current and a ped that reads as Jason, the result is Lucia, Jason.
std::vector<uint32_t> restoreCandidates(const Entity& player) {
  std::vector<uint32_t> out;
  auto add = [&](uint32_t id) {
    if (id && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  add(storyState().originalCharacter);
  begin(kPlayerCharacter);
  push((int32_t)0);
  const uint32_t current = (uint32_t)call()[0];
  if (current == kJasonId || current == kLuciaId) add(current);
  // A ped that is neither gives index -1, which characterIdOf turns into 0 and add drops.
  add(characterIdOf(storyCharacterOfPed(player)));
  add(kJasonId);
  add(kLuciaId);
  return out;
}

// Tries each candidate until one is either already the player's ped or takes control. Position,
// seat and body state are read once up front, since each attempt can change the world.
bool restoreFromRecord(std::string* error) {
  g_asOther = false;
  StoryState& s = storyState();
  const Entity player = playerPed();
  const int body = bodyState();
  const bool borrowed = s.borrowed;
  const Entity vehicle = vehicleOf(player);
  const int seat = seatOfPed(player, vehicle);
  const Vector3 spot = spotOf(player, borrowed || seat >= -1);
  const float heading = entityHeading(player);
  const std::vector<uint32_t> candidates = restoreCandidates(player);
  begin(kPlayerCharacter);
  push((int32_t)0);
  const uint32_t current = (uint32_t)call()[0];
  util::log("restore: from %s (model 0x%016llX, story character 0x%08X, player character 0x%08X), %zu to try",
            entityLogText(player).c_str(), (unsigned long long)entityModel(player), pedCharacterId(player), current,
            candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    const uint32_t id = candidates[i];
    // In place means the player's ped already carries this id, or the game answers the request for
    // it with that very ped. Either way only the body may need rebuilding.
    bool inPlace = entityExists(player) && pedCharacterId(player) == id;
    Entity ped;
    if (!inPlace) {
      ped = bringCharacterIntoWorld(id);
      inPlace = !ped.zero() && ped == player;
    }
    if (inPlace) {
      checkBodyAndRebuild(id, body == 2 || s.away);
      return finishRestore(id, "rebuilt in place");
    }
    if (ped.zero() || !entityExists(ped) || isDead(ped)) continue;
    unstashPed(ped);
    invokeNative(kClearTasksNow, ped, (int32_t)0, (int32_t)0);
    setEntityCoords(ped, spot);
    invokeNative(kSetEntityHeading, ped, heading);
    hookapi::scriptWait(300);
    // After the fixed 300 ms the ped gets up to 20 times 50 ms more to become ready; the switch is
    // tried even if it never reports so.
    for (int k = 0; k < 20 && !askBool(kPedReady, ped); ++k) hookapi::scriptWait(50);
    bool moved = giveControlTo(ped, true);
    if (!moved) {
      util::log("restore: control didn't move to 0x%08X with a fresh switch: trying the lead swap's way", id);
      moved = giveControlTo(ped, false);
    }
    if (!moved) {
      util::log("restore: control won't move to 0x%08X", id);
      continue;
    }
    leaveBodyBeside(player, borrowed, ped);
    // A borrowed body stays behind, so the ped goes to the spot beside it. Otherwise it inherits
    // the seat if the old body is gone.
    if (borrowed) {
      setEntityCoords(ped, spot);
      invokeNative(kSetEntityHeading, ped, heading);
    } else if (seat >= -1 && !entityExists(player)) {
      placePed(ped, spot, heading, vehicle, seat);
    } else {
      setEntityCoords(ped, entityCoords(ped));
      invokeNative(kSetEntityHeading, ped, heading);
    }
    checkBodyAndRebuild(id, false);
    g_asOther = i > 0;
    if (i > 0)
      util::notifyResult(
          "Your own story character wouldn't come back, so you're %s",
          id == kJasonId || id == kLuciaId ? i18n::tr(storyNameOf(id)).c_str() : storyNameOf(id).c_str());
    return finishRestore(id, "from the game's record");
  }
  setError(error,
           "the game wouldn't hand out Jason or Lucia right now: try again outside a mission or loading screen");
  return false;
}

// Judges the body the player is in now, so it must run after control has moved. A model known to
// be theirs is left alone, a known foreign one is rebuilt, and an unchecked one (-1) only when
// alsoUnchecked is set. A failed rebuild is logged and does not undo the restore.
void checkBodyAndRebuild(uint32_t id, bool alsoUnchecked) {
  if (!id) return;
  const uint64_t model = entityModel(playerPed());
  const int theirs = modelIsTheirs(id, model);
  if (theirs == 1 || (theirs == -1 && !alsoUnchecked)) return;
  // The two texts name the body themselves: no second "body" after them.
  util::log("restore: 0x%08X is in %s (0x%016llX): rebuilding them from their record", id,
            theirs == -1 ? "a body not checked yet" : "a body that isn't theirs", (unsigned long long)model);
  if (!rebuildStoryCharacter(id)) {
    util::log("restore: rebuilding 0x%08X failed", id);
    return;
  }
  const uint64_t now = entityModel(playerPed());
  if (now != model) noteBecameModel(model);
  util::log("restore: rebuilt 0x%08X: body 0x%016llX%s", id, (unsigned long long)now,
            modelIsTheirs(id, now) == 0 ? " (still not theirs)" : "");
}

// Closes custody and returns true for callers to pass on. It wipes the recorded character, so it
// has to come last, after whatever still needs that id.
bool finishRestore(uint32_t id, const char* how) {
  StoryState& s = storyState();
  const Entity player = playerPed();
  if (!player.zero()) invokeNative(kSetEntityVisible, player, true);
  s.originalPed = {};
  s.originalCharacter = 0;
  s.borrowed = false;
  s.settleUntil = util::now() + 2.0;
  s.away = false;
  saveStoryState();
  util::log("restore: you're story character 0x%08X again (%s), model 0x%016llX", id, how,
            (unsigned long long)entityModel(player));
  return true;
}

// Run as a job queued by transformTick. It calls restoreStoryCharacter directly, so it has to tell
// the model listeners itself; on failure it ends without a notice.
void restoreAfterDeath() {
  const uint64_t oldModel = entityModel(playerPed());
  if (!restoreStoryCharacter(nullptr)) return;
  const uint64_t newModel = entityModel(playerPed());
  if (newModel != oldModel) listeners().modelChanged.tell(oldModel, newModel);
  util::notify("Your ped died: back to your story character");
}

}  // namespace game
