// The lead swap: control to the other story character's own ped, brought
// into the world when the game has none out, and the Match Body record.
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {
namespace {
// Callers return this directly: the reason goes to the log with the character's name, and to error
// when the caller passed one.
bool fail(std::string* error, const std::string& name, const std::string& text) {
  util::log("lead switch to %s: %s", name.c_str(), text.c_str());
  if (error) *error = text;
  return false;
}

bool isPlayer(const Entity& ped) { return playerPed() == ped; }

// The change-player-ped native, then up to 40 looks 50 ms apart.
bool switchTo(const Entity& ped, int flag) {
  const int index = playerIndex();  // before begin: it makes a call of its own
  begin(kChangePlayerPed);
  push((int32_t)index);
  push(ped);
  push((int32_t)flag);
  push((int32_t)0);
  push((int32_t)0);
  call();
  for (int i = 0; i < 40; ++i) {
    if (isPlayer(ped)) return true;
    hookapi::scriptWait(50);
  }
  // The loop looks first and waits after, so a switch that takes at once costs no wait. This last
  // look covers the final 50 ms pause.
  return isPlayer(ped);
}
}  // namespace

// Runs on a script that may wait: the steps below pause it for several seconds in the slow cases.
// True means control moved, or was there already. On false, error holds the text to show. The
// refusals for the player's own state come first, before anything in the world is touched.
bool switchLead(bool toJason, std::string* error) {
  // 1 is Jason and 0 is Lucia, the same numbers storyCharacter returns; below 0 it means neither
  // of them.
  const int target = toJason ? 1 : 0;
  const uint32_t id = characterIdOf(target);
  const std::string name = i18n::tr(toJason ? "Jason" : "Lucia");
  const int now = storyCharacter();
  if (now == target) return true;
  if (now < 0) return fail(error, name, i18n::tr("you aren't Jason or Lucia right now"));
  const Entity player = playerPed();
  if (player.zero() || !entityExists(player) || isDead(player))
    return fail(error, name, i18n::tr("No player character to switch from"));
  if (switchInProgress()) return fail(error, name, i18n::tr("Wait for the character switch to finish"));
  if (screenFadedOut()) return fail(error, name, i18n::tr("Wait for the loading screen to finish"));
  if (isPedInAnyVehicle(player, 0, 0, 0)) return fail(error, name, i18n::tr("Get out of the vehicle first"));

  Entity ped = characterPed(id);
  bool broughtIn = false;
  // A dead ped counts as none here, so the game is asked for a persistent one. If what comes back
  // is dead too, the isDead test further down refuses it.
  if (ped.zero() || !entityExists(ped) || isDead(ped)) {
    ped = {};
    begin(kCreatePersistent);
    push(id);
    const Entity rec = readEntity(call());
    if (!rec.zero() && askBool(kIsRecordValid, rec)) {
      begin(kPedOfRecord);
      push(rec);
      ped = readEntity(call());
      if (ped.zero() || !entityExists(ped)) {
        ped = {};
        invokeNative(kForceSpawn, rec);
        // The forced spawn need not give a ped at once, so its record is asked again up to 60
        // times, 50 ms apart: about 3 s before giving up.
        for (int i = 0; i < 60 && ped.zero(); ++i) {
          begin(kPedOfRecord);
          push(rec);
          const Entity p = readEntity(call());
          if (!p.zero() && entityExists(p))
            ped = p;
          else
            hookapi::scriptWait(50);
        }
      }
      if (!ped.zero()) {
        // Set just when the ped came through its record. It picks the log's wording and, at the
        // end, the notice that asks the player to swap back.
        broughtIn = true;
        for (int i = 0; i < 40 && !askBool(kReadyToRender, ped); ++i) hookapi::scriptWait(50);
      }
    }
  }
  if (ped.zero() || !entityExists(ped))
    return fail(error, name, util::format("the game wouldn't bring %s into the world right now", name.c_str()));
  if (isDead(ped)) return fail(error, name, util::format("%s is down right now", name.c_str()));
  util::log("lead switch to %s: in the world %s, visible %d, in a vehicle %d, other-protagonist native %d",
            name.c_str(), broughtIn ? "(brought in)" : "already", askBool(kIsEntityVisible, ped) ? 1 : 0,
            isPedInAnyVehicle(ped, 0, 0, 0) ? 1 : 0, (int32_t)(uint32_t)invokeNative(kOtherProtagonist));

  // Read after the waits above, so this is where the player stands now and not where they stood
  // when the swap was asked for. The new lead ends up on this spot with this heading.
  begin(0x6C660BB25792A0F9ull);  // GET_ENTITY_COORDS, alive
  push(player);
  push(true);
  const Vector3 where = readVector(call());
  const float heading = entityHeading(player);

  invokeNative(kFreezeEntity, ped, false);
  invokeNative(kSetEntityCollision, ped, true, true, (int32_t)0);
  if (!askBool(kIsEntityVisible, ped)) invokeNative(kSetEntityVisible, ped, true);
  invokeNative(kClearTasksNow, ped, false, false);
  // The ped waits 1.5 to one side while the old body still holds the spot. After the switch the
  // old body goes 3 to the other side, and the ped moves onto the spot itself, so the two don't
  // stand in each other.
  setEntityCoords(ped, offsetFromEntity(player, 1.5f, 0, 0));
  invokeNative(kSetEntityHeading, ped, heading);

  hookapi::scriptWait(300);
  bool ready = false;
  // The assignment inside the condition is meant: ready keeps the last answer, and a yes ends the
  // loop at once. Running out of tries is logged but doesn't stop the swap.
  for (int i = 0; i < 40 && !(ready = askBool(kPedReady, ped)); ++i) hookapi::scriptWait(50);
  if (!ready)
    util::log("lead switch to %s: the game's ready check still says no after 2 s; switching anyway (VISE does)",
              name.c_str());
  // Flag 0 is tried first and flag 1 only when control hasn't moved. Each try polls for up to 2 s,
  // so a refusal here comes after about 4 s.
  if (!switchTo(ped, 0)) {
    util::log("lead switch to %s: control didn't move with the swap's switch: trying a fresh one", name.c_str());
    if (!switchTo(ped, 1)) return fail(error, name, util::format("the game didn't switch to %s", name.c_str()));
  }
  hookapi::scriptWait(150);
  // player still names the body left behind, not the one now controlled, and the game may have
  // removed it during the switch.
  if (entityExists(player)) {
    setEntityCoords(player, offsetFromEntity(player, -3.0f, 0, 0));
    invokeNative(kSetEntityHeading, player, heading);
  }
  setEntityCoords(ped, where);
  invokeNative(kSetEntityHeading, ped, heading);
  // Waits at most 3 s for the switch and any fade to end; running out is not a failure, as control
  // has already moved.
  for (int i = 0; i < 60 && (switchInProgress() || screenFadedOut()); ++i) hookapi::scriptWait(50);
  hookapi::scriptWait(300);
  // Asked again for the log line only: the result doesn't depend on the character id the game
  // reports.
  begin(kPlayerCharacter);
  push((int32_t)0);
  const uint32_t character = (uint32_t)call()[0];
  util::log("lead switch: now %s (character 0x%08X)%s", name.c_str(), character,
            broughtIn ? ", brought into the world for it" : "");
  // The text holds "wasn't", which isFailureText takes for a failure, so a plain notify could be
  // hidden by the warnings setting.
  if (broughtIn)
    util::notifyResult(
        "%s wasn't out in the world, so Lumicade brought them in for the swap. If this part of the story is "
        "the other one's, swap back before starting a mission or saving",
        name.c_str());
  return true;
}

// Gives 1 after switching back, 0 when there was nothing to undo and -1 on failure, with the
// reason in error. swappedFrom is the character the player started as, or -1 when no swap is on
// record.
int switchBackLeadSwap(std::string* error) {
  loadStoryState();
  StoryState& s = storyState();
  if (s.swappedFrom < 0) return 0;
  const int now = storyCharacter();
  // The player is already back by some other way, so only the record is cleared.
  if (now == s.swappedFrom) {
    s.swappedFrom = -1;
    saveStoryState();
    return 0;
  }
  if (now < 0) {
    if (error) *error = i18n::tr("you aren't Jason or Lucia right now");
    return -1;
  }
  const int back = s.swappedFrom;
  if (!switchLead(back == 1, error)) return -1;
  // Cleared only once the switch has worked, so after a failure the record stays and the step can
  // be tried again.
  s.swappedFrom = -1;
  saveStoryState();
  util::log("lead swap: switched back to %s", back == 1 ? "Jason" : "Lucia");
  return 1;
}

// character is the lead the player was before the swap. With no record, noteLeadSwap(1) while
// playing 0 stores 1; a later call made while playing 1 finds them back at the start and clears
// it. A call that fits neither case leaves the first start as it was.
void noteLeadSwap(int character) {
  loadStoryState();
  if (character < 0 || character >= 2) return;
  StoryState& s = storyState();
  const int now = storyCharacter();
  if (s.swappedFrom == -1 && now == 1 - character) {
    s.swappedFrom = character;
    util::log("lead swap: %s", character == 1 ? "away from Jason (Match Body)" : "away from Lucia (Match Body)");
  } else if (s.swappedFrom >= 0 && s.swappedFrom == now) {
    s.swappedFrom = -1;
    util::log("lead swap: %s", "back where you started");
  } else {
    return;
  }
  saveStoryState();
}

}  // namespace game
