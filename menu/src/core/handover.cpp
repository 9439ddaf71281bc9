// The steps every body change is built from: control moved and checked,
// peds hidden and shown, placed, left behind, given back, brought in.
#include "core/create.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/hookapi.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {

// Looks up to 30 times, 50 ms apart, so it can hold the script for about 1.5 seconds. The look
// after the loop catches a change that lands during the last wait.
bool giveControlTo(const Entity& ped, bool fresh) {
  const int index = playerIndex();  // before begin: it makes a call of its own
  begin(kChangePlayerPed);
  push((int32_t)index);
  push(ped);
  push((int32_t)(fresh ? 1 : 0));
  push((int32_t)0);
  push((int32_t)0);
  call();
  for (int i = 0; i < 30; ++i) {
    if (playerPed() == ped) return true;
    hookapi::scriptWait(50);
  }
  return playerPed() == ped;
}

// With hide true the ped stays in the world unseen, without collision, frozen and invincible;
// false reverses all four.
void stashPed(const Entity& ped, bool hide) {
  invokeNative(kSetEntityVisible, ped, !hide);
  invokeNative(kSetEntityCollision, ped, !hide, !hide, (int32_t)0);
  invokeNative(kFreezeEntity, ped, hide);
  invokeNative(kSetInvincible, ped, hide);
}

void unstashPed(const Entity& ped) {
  invokeNative(kFreezeEntity, ped, false);
  invokeNative(kSetEntityCollision, ped, true, true, (int32_t)0);
  invokeNative(kSetInvincible, ped, false);
  invokeNative(kSetEntityVisible, ped, true);
}

// A seat below -1 means on foot, so the -2 that seatOfPed gives for "not seated" can be passed
// straight in. A vehicle that no longer exists also falls back to the coordinates.
void placePed(const Entity& ped, const Vector3& spot, float heading, const Entity& vehicle, int seat) {
  if (seat >= -1 && !vehicle.zero() && entityExists(vehicle)) {
    invokeNative(kSetPedIntoVehicle, ped, vehicle, (int32_t)seat);
    return;
  }
  setEntityCoords(ped, spot);
  invokeNative(kSetEntityHeading, ped, heading);
}

int seatOfPed(const Entity& ped, const Entity& vehicle) {
  if (vehicle.zero() || !entityExists(vehicle)) return -2;
  for (int seat = -1; seat <= 15; ++seat) {
    begin(kPedInSeat);
    push(vehicle);
    push((int32_t)seat);
    if (readEntity(call()) == ped) return seat;
  }
  return -2;
}

bool isPedInAnyVehicle(const Entity& ped, int a, int b, int c) {
  begin(kIsPedInAnyVehicle);
  push(ped);
  push((int32_t)a);
  push((int32_t)b);
  push((int32_t)c);
  return readBool(call());
}

// True only when ped has been recorded and saved as the original body. A recorded original that
// still exists is kept, and so is one that is gone but had a character id.
bool keepCurrentBody(const Entity& ped) {
  StoryState& s = storyState();
  if (!s.originalPed.zero()) {
    if (entityExists(s.originalPed)) return false;
    if (s.originalCharacter) return false;
  }
  if (s.away && bodyState() != 0) return false;
  s.borrowed = false;
  s.originalPed = ped;
  s.originalCharacter = pedCharacterId(ped);
  // The character is sought in three steps: the ped's own id, then the records of the two known
  // ids, then the player character native.
  if (!s.originalCharacter)
    for (uint32_t id : {kJasonId, kLuciaId}) {
      begin(kCreatePersistent);
      push(id);
      const Entity rec = readEntity(call());
      if (rec.zero()) continue;
      begin(kPedOfRecord);
      push(rec);
      if (readEntity(call()) == ped) {
        s.originalCharacter = id;
        break;
      }
    }
  if (!s.originalCharacter) {
    begin(kPlayerCharacter);
    push((int32_t)0);
    // Another id is ignored, which leaves originalCharacter at 0.
    const uint32_t id = (uint32_t)call()[0];
    if (id == kJasonId || id == kLuciaId) s.originalCharacter = id;
  }
  learnStoryModel(s.originalCharacter, entityModel(ped));
  s.away = true;
  saveStoryState();
  return true;
}

// The order of the tests decides the body's fate: the recorded original is hidden even if borrowed
// is set, a borrowed ped is given back, a ped without a character id is deleted, and a character's
// ped is hidden.
void leaveBody(const Entity& old, bool borrowed) {
  StoryState& s = storyState();
  if (old.zero() || !entityExists(old) || old == playerPed()) return;
  if (old == s.originalPed) return stashPed(old, true);
  if (borrowed) return giveBackNpc(old);
  const uint32_t id = pedCharacterId(old);
  if (!id) {
    Entity gone = old;
    deleteEntity(gone);
    return;
  }
  // With another original or another character already on record, the ped is left untouched and
  // the record stands.
  if ((!s.originalPed.zero() && s.originalPed != old) || (s.originalCharacter && s.originalCharacter != id)) return;
  s.originalCharacter = id;
  s.originalPed = old;
  stashPed(old, true);
  util::log("left story character 0x%08X's ped (%s): kept hidden, not deleted", id, entityLogText(old).c_str());
}

// Unlike leaveBody, this leaves a character's ped visible and free, 1.5 units from now along its
// negative x axis.
void leaveBodyBeside(const Entity& old, bool borrowed, const Entity& now) {
  if (old.zero() || !entityExists(old) || old == playerPed() || old == now) return;
  if (borrowed) return giveBackNpc(old);
  if (!pedCharacterId(old)) {
    // The model has to be read while the ped still exists, so this comes before the deletion.
    noteBecameModel(entityModel(old));
    Entity gone = old;
    deleteEntity(gone);
    return;
  }
  unstashPed(old);
  setEntityCoords(old, offsetFromEntity(now, -1.5f, 0, 0));
}

void giveBackNpc(const Entity& ped) {
  if (ped.zero() || !entityExists(ped) || ped == playerPed()) return;
  // Listeners hear of it while the handle is still valid, and for menu-spawned peds too, which are
  // then not released.
  listeners().givingBack.tell(ped);
  if (!isMenuSpawned(ped)) {
    Entity handle = ped;
    invokeNative(kNoLongerNeeded, (const void*)&handle);
  }
}

// Looks before it tests the time, so ms 0 still gives one look; ms 100 gives three, at 0, 50 and
// 100. A dead ped counts as none.
Entity waitForCharacterPed(const Entity& record, int ms) {
  for (int waited = 0;; waited += 50) {
    begin(kPedOfRecord);
    push(record);
    const Entity ped = readEntity(call());
    if (!ped.zero() && entityExists(ped) && !isDead(ped)) return ped;
    if (waited >= ms) return {};
    hookapi::scriptWait(50);
  }
}

// Goes from the mildest step to the strongest and returns at the first living ped. The waits can
// add up to about 13 seconds (200 ms, 5 s, 2 s, 6 s), and the result may still be empty.
Entity bringCharacterIntoWorld(uint32_t id) {
  begin(kGetPersistent);
  push(id);
  Entity rec = readEntity(call());
  if (rec.zero()) {
    begin(kCreatePersistent);
    push(id);
    rec = readEntity(call());
  }
  if (rec.zero() || !askBool(kIsRecordValid, rec)) {
    util::log("restore: no persistent record for 0x%08X", id);
    return {};
  }
  // Reviving comes first because waitForCharacterPed passes over a dead ped.
  if (askBool(kIsRecordDead, rec)) {
    util::log("restore: 0x%08X is down: reviving", id);
    invokeNative(kRevive, rec);
    hookapi::scriptWait(200);
  }
  Entity ped = waitForCharacterPed(rec, 0);
  if (!ped.zero()) return ped;
  util::log("restore: 0x%08X isn't in the world: spawning it", id);
  invokeNative(kForceSpawn, rec);
  ped = waitForCharacterPed(rec, 5000);
  if (!ped.zero()) return ped;
  util::log("restore: 0x%08X didn't spawn: despawning and spawning it again", id);
  invokeNative(kForceDespawn, rec);
  // Gives the old ped up to 2 seconds to go, so the next spawn isn't answered with it; after that
  // the spawn is tried regardless.
  for (int i = 0; i < 40; ++i) {
    begin(kPedOfRecord);
    push(rec);
    const Entity p = readEntity(call());
    if (p.zero() || !entityExists(p)) break;
    hookapi::scriptWait(50);
  }
  invokeNative(kForceSpawn, rec);
  ped = waitForCharacterPed(rec, 6000);
  if (ped.zero()) util::log("restore: the game won't bring 0x%08X into the world", id);
  return ped;
}

}  // namespace game
