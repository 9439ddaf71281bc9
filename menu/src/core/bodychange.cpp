// Model change and Play as NPC: the player leaves the story character's body
// for a new ped of a model or for an NPC of the world; the story ped is kept
// hidden for the way back.
#include "core/clock.h"
#include "core/create.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {
namespace {
Entity vehicleOf(const Entity& ped) {
  begin(kVehiclePedIsUsing);
  push(ped);
  push(false);
  return readEntity(call());
}

// Undoes what keepCurrentBody kept when the change did not happen.
void releaseKept(bool kept) {
  // With nothing kept by this attempt, the state belongs to an earlier change and must survive, or
  // the way back to the story ped would be lost.
  if (!kept) return;
  StoryState& s = storyState();
  s.originalPed = {};
  s.originalCharacter = 0;
  s.borrowed = false;
  s.away = false;
  saveStoryState();
}

int32_t intOf(uint64_t id, const Entity& e) { return (int32_t)(uint32_t)invokeNative(id, e); }
}  // namespace

// Returns the text to show, or null when the ped may be taken; takeOverPed treats any text as a
// refusal.
const char* takeoverRefusal(const Entity& ped) {
  if (ped.zero() || !isPed(ped) || !entityExists(ped)) return "That ped is gone";
  if (ped == playerPed() || askBool(kIsPedAPlayer, ped)) return "That's you";
  if (ped == storyState().originalPed) return "That's your own character: use Restore Original Character";
  if (askBool(kIsPedDeadOrDying, ped, true)) return "That ped is dead";
  if (!askBool(kIsPedHuman, ped))
    return "Animals can't be taken over: become one in Spawner > Ped Spawner > Animals";
  if (listeners().isOwnPed.any(ped)) return "That's one of your bodyguards";
  if (pedCharacterId(ped)) return "Story characters can't be taken over";
  if (isPedInAnyVehicle(ped, 0, 0, 0)) return "That ped is in a vehicle";
  // Peds the menu spawned are accepted here, before the population test could turn them down.
  if (isMenuSpawned(ped)) return nullptr;
  const uint32_t population = (uint32_t)intOf(kPopulationType, ped);
  // Types 1 to 5 pass; 0 and 6 are refused, and a negative value becomes huge through the unsigned
  // cast, so it is refused too.
  if (population < 1 || population > 5) {
    util::log("play as npc: %s refused, population type %u", entityLogText(ped).c_str(), population);
    return "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them";
  }
  return nullptr;
}

// Null means nothing stands in the way. The change routines below don't call this, so a caller
// wanting these limits has to ask first.
const char* switchBlocker() {
  const Entity player = playerPed();
  if (player.zero() || !entityExists(player) || isDead(player)) return "No player character to switch from";
  if (switchInProgress()) return "Wait for the character switch to finish";
  if (screenFadedOut()) return "Wait for the loading screen to finish";
  if (isPedInAnyVehicle(player, 0, 0, 0)) return "Get out of the vehicle first";
  return nullptr;
}

bool changeModel(uint64_t model) {
  // Sent before the outcome is known, so listeners also hear it when the change then fails.
  listeners().beforeBodyChange.tell("a model change");
  const uint64_t oldModel = entityModel(playerPed());
  const bool ok = becomeModel(model);
  const uint64_t newModel = entityModel(playerPed());
  // becomeModel also succeeds when the player already has the model; comparing the two keeps that
  // case from being announced as a change.
  if (ok && newModel != oldModel) listeners().modelChanged.tell(oldModel, newModel);
  return ok;
}

bool becomeModel(uint64_t model) {
  BusyScope busy;
  loadStoryState();
  StoryState& s = storyState();
  const Entity player = playerPed();
  if (player.zero() || !entityExists(player) || !model) return false;
  // Asking for the hidden story ped's own model leads back to that ped instead of creating a
  // second one.
  if (!s.originalPed.zero() && entityExists(s.originalPed) && entityModel(s.originalPed) == model &&
      s.originalPed != player)
    return restoreStoryCharacter(nullptr);
  // The same way back when no story ped is held any more: the remembered character id decides
  // whether the model is theirs.
  if (s.away && s.originalPed.zero() && s.originalCharacter && modelIsTheirs(s.originalCharacter, model) == 1)
    return restoreStoryCharacter(nullptr);
  if (entityModel(player) == model) return true;
  // A load that doesn't report success isn't fatal; the creation check further down decides.
  if (!loadModel(model, 8000))
    util::log("model 0x%016llX didn't report loaded; creating anyway", (unsigned long long)model);
  // Copied now because s.borrowed is cleared before the placement below still needs the old value.
  const bool borrowed = s.borrowed;
  // When leaving a borrowed NPC, the new ped goes 1.5 units off along the first axis rather than
  // into the same spot.
  const Vector3 spot = borrowed ? offsetFromEntity(player, 1.5f, 0, 0) : entityCoords(player);
  const float heading = entityHeading(player);
  const Entity vehicle = vehicleOf(player);
  const int seat = seatOfPed(player, vehicle);
  const int health = (int32_t)(uint32_t)invokeNative(kGetHealth, player);
  Entity made;
  const Vector3 raised{spot.x, spot.y, spot.z + 0.5f, spot.w};
  const bool created = createPedUnannounced(model, raised, heading, &made);
  // Released before the creation check, so the failure path gives the model back as well.
  invokeNative(kModelNoLongerNeeded, model);
  if (!created || made.zero() || !entityExists(made)) {
    util::log("model change: couldn't create 0x%016llX", (unsigned long long)model);
    return false;
  }
  invokeNative(kSetEntityVisible, made, true);
  invokeNative(kSetMissionEntity, made, true, true);
  // The current body is recorded before control moves. If the move fails, both the new ped and
  // this record have to be undone, in contrast to takeOverPed, where the ped belongs to the world
  // and is not deleted.
  const bool kept = keepCurrentBody(player);
  listeners().leavingBody.tell(player);
  if (!giveControlTo(made, true)) {
    util::log("model change: control didn't move to the new ped");
    deleteEntity(made);
    releaseKept(kept);
    return false;
  }
  leaveBody(player, borrowed);
  s.borrowed = false;
  s.away = true;
  noteBecameModel(model);
  saveStoryState();
  if (borrowed) {
    setEntityCoords(made, spot);
    invokeNative(kSetEntityHeading, made, heading);
  } else {
    placePed(made, spot, heading, vehicle, seat);
  }
  invokeNative(kSetEntityVisible, made, true);
  // The new ped gets the larger of old health and its own maximum: 150 against a maximum of 200
  // gives 200, while 250 stays 250. A reading of zero or less is not carried over.
  if (health > 0) {
    const int most = (int32_t)(uint32_t)invokeNative(kGetMaxHealth, made, false);
    invokeNative(kSetHealth, made, (int32_t)(health > most ? health : most), Entity{}, false, false);
  }
  // Gives the new body two seconds from now in which the shared state counts as settling.
  s.settleUntil = util::now() + 2.0;
  listeners().bodyChanged.tell(made, false);
  util::log("model change: now 0x%016llX (%s), story character 0x%08X kept hidden", (unsigned long long)model,
            entityLogText(made).c_str(), s.originalCharacter);
  return true;
}

// Does no searching itself: the caller picks the ped, and this adds the announcements around
// takeOverPed.
bool playAsNearestNpc(const Entity& ped) {
  listeners().beforeBodyChange.tell("Play as Nearest NPC");
  const uint64_t oldModel = entityModel(playerPed());
  const bool ok = takeOverPed(ped);
  const uint64_t newModel = entityModel(playerPed());
  if (ok && newModel != oldModel) listeners().modelChanged.tell(oldModel, newModel);
  return ok;
}

bool takeOverPed(const Entity& ped) {
  BusyScope busy;
  loadStoryState();
  StoryState& s = storyState();
  const Entity player = playerPed();
  // The refusal is asked again here, before any state changes, since the ped may have died or gone
  // since it was picked; the text is dropped.
  if (player.zero() || !entityExists(player) || takeoverRefusal(ped)) return false;
  const bool borrowed = s.borrowed;
  const Vector3 spot = borrowed ? offsetFromEntity(player, 1.5f, 0, 0) : entityCoords(player);
  const float heading = entityHeading(player);
  const uint64_t model = entityModel(ped);
  util::log("play as npc: taking %s (model 0x%016llX, population type %u)", entityLogText(ped).c_str(),
            (unsigned long long)model, (uint32_t)intOf(kPopulationType, ped));
  const bool kept = keepCurrentBody(player);
  listeners().leavingBody.tell(player);
  listeners().takingOver.tell(ped);
  if (!giveControlTo(ped, false)) {
    util::log("play as npc: control didn't move to %s", entityLogText(ped).c_str());
    releaseKept(kept);
    return false;
  }
  leaveBody(player, borrowed);
  // Marks the body as an NPC's, so the next change steps aside from it instead of using its exact
  // position.
  s.borrowed = true;
  s.away = true;
  noteBecameModel(model);
  saveStoryState();
  // The NPC is brought to where the player stood, or beside a previously borrowed body, so the
  // player doesn't jump to the NPC's place.
  setEntityCoords(ped, spot);
  invokeNative(kSetEntityHeading, ped, heading);
  invokeNative(kSetEntityVisible, ped, true);
  s.settleUntil = util::now() + 2.0;
  listeners().bodyChanged.tell(ped, true);
  util::log("play as npc: now %s (model 0x%016llX), story character 0x%08X kept hidden", entityLogText(ped).c_str(),
            (unsigned long long)model, s.originalCharacter);
  return true;
}

}  // namespace game
