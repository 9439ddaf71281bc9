// The wardrobe rebuild: a story character built afresh from the game's record,
// the player waiting in a hidden stand-in behind a held camera view.
#include "core/clock.h"
#include "core/create.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

#include <cstdlib>

namespace game {
namespace {
Entity vehicleOf(const Entity& ped) {
  begin(kVehiclePedIsUsing);
  push(ped);
  push(false);
  return readEntity(call());
}
Entity recordPed(const Entity& rec) {
  begin(kPedOfRecord);
  push(rec);
  return readEntity(call());
}
// The zero test comes first, so an empty handle never reaches entityExists.
bool live(const Entity& e) { return !e.zero() && entityExists(e); }

// The running rebuild's view hold and record, kept here and not on its
// fiber's stack: a reload deletes the fiber without unwinding it, and the
// undo chain's step then undoes what the rebuild holds.
struct Running {
  // Tells shutdownRebuild whether there is anything to undo.
  bool on = false;
  ViewHold view;
  RebuildRecord record;
  Entity hiddenFresh;  // the new ped while it is hidden to be moved back
};
Running g_run;

// The running rebuild; its view released on every way out.
struct RunScope {
  RunScope() {
    g_run = Running{};
    g_run.on = true;
  }
  ~RunScope() {
    releaseView(g_run.view);
    g_run = Running{};
  }
};
}  // namespace

// Copies the gameplay camera's position, rotation and field of view to a new scripted camera and
// renders from that. On failure it returns the untouched hold, and the rebuild goes on without a
// held view.
ViewHold holdView() {
  ViewHold hold;
  if (listeners().viewHeld.any()) {
    util::log("view hold: Freecam is on: its camera stays");
    return hold;
  }
  if (!hasNative(kCreateCamera)) {
    util::log("view hold: no CREATE_CAMERA in this build: the view follows the rebuild");
    return hold;
  }
  util::Ini settings;
  util::readIni(settings, util::dataFolder() + L"settings.ini");
  // Base 0 accepts decimal and 0x forms; a missing key or text that is no number gives 0 and so
  // the default type.
  uint32_t type = (uint32_t)strtoul(util::iniGet(settings, "freecam_cam_hash", "0").c_str(), nullptr, 0);
  if (!type) type = util::joaat("DEFAULT_SCRIPTED_CAMERA");
  begin(kGameplayCamCoord);
  const Vector3 at = readVector(call());
  begin(kGameplayCamRot);
  // The same 2 goes to kSetCamRot below, so the angles are written in the form they were read in.
  push((int32_t)2);
  const Vector3 rot = readVector(call());
  begin(kGameplayCamFov);
  const float fov = readFloat(call());
  begin(kCreateCamera);
  push(type);
  push(false);
  const int camera = readInt(call());
  if (camera < 0) {
    util::log("view hold: camera type 0x%08X wasn't made", type);
    return hold;
  }
  hold.camera = camera;
  hold.at[0] = at.x, hold.at[1] = at.y, hold.at[2] = at.z, hold.at[3] = at.w;
  invokeNative(kSetCamCoord, (int32_t)camera, at, false);
  invokeNative(kSetCamRot, (int32_t)camera, rot, (int32_t)2, false);
  // A failed read comes back as 0 from the zero buffer; the camera then keeps its own field of
  // view.
  if (fov > 1.0f) invokeNative(kSetCamFov, (int32_t)camera, fov);
  setCamActive(camera, true);
  renderScriptCams(true);
  util::log("view hold: camera 0x%08X (handle %d) holds the view at %.1f %.1f %.1f", type, camera, at.x, at.y, at.z);
  return hold;
}

// Takes the view again whatever the answer; the question comes first only so the log can tell that
// it had been lost.
void retakeView(const ViewHold& hold, const char* when) {
  if (hold.camera < 0) return;
  const bool rendering = askBool(kIsCamRendering, (int32_t)hold.camera);
  setCamActive(hold.camera, true);
  renderScriptCams(true);
  if (!rendering) util::log("view hold: the game's camera came back %s: the held view taken again", when);
}

void releaseView(ViewHold& hold) {
  if (hold.camera >= 0) {
    // Undoes holdView in reverse: rendering goes back to the game before the camera is switched
    // off and destroyed.
    renderScriptCams(false);
    setCamActive(hold.camera, false);
    invokeNative(kDestroyCam, (int32_t)hold.camera, false);
  }
  // Resetting the hold keeps a second release from acting on a destroyed camera.
  hold = ViewHold{};
}

void stayInStandIn(RebuildRecord& r, const char* what) {
  StoryState& s = storyState();
  stashPed(r.standIn, false);
  placePed(r.standIn, r.spot, r.heading, r.vehicle, r.seat);
  s.originalCharacter = r.id;
  s.away = true;
  // Saved after both fields are set, so the stored state names the character to bring back.
  saveStoryState();
  util::log("wardrobe rebuild: %s: you're in a stand-in of 0x%08X; Restore Original Character brings them back", what,
            r.id);
  util::notifyResult("The game didn't hand the character back: press Model Changer > Restore Original Character");
}

bool rebuildStoryCharacter(uint32_t id) {
  if (!id) return false;
  BusyScope busy;
  loadStoryState();
  StoryState& s = storyState();
  begin(kCreatePersistent);
  push(id);
  const Entity rec = readEntity(call());
  if (rec.zero() || !askBool(kIsRecordValid, rec)) return false;
  const Entity player = playerPed();
  const Entity old = recordPed(rec);
  const bool inWorld = live(old);
  const bool isPlayer = inWorld && old == player;
  // These cases are settled before the despawn, while the old handle can still be compared with
  // the player and the kept ped.
  const bool wasKept = isAway() && inWorld && old == s.originalPed;

  RunScope run;
  // References into g_run and not locals, so shutdownRebuild sees whatever has been filled in so
  // far.
  RebuildRecord& r = g_run.record;
  ViewHold& view = g_run.view;
  r.id = id;
  r.spot = isPlayer ? entityCoords(player) : inWorld ? entityCoords(old) : entityCoords(player);
  r.heading = isPlayer ? entityHeading(player) : inWorld ? entityHeading(old) : entityHeading(player);
  if (isPlayer) {
    r.vehicle = vehicleOf(player);
    r.seat = seatOfPed(player, r.vehicle);
    r.health = (int32_t)(uint32_t)invokeNative(kGetHealth, player);
    r.model = entityModel(player);
    if (isDead(player)) {
      util::log("wardrobe rebuild: 0x%08X is dead: not built afresh now", id);
      return false;
    }
    view = holdView();
    if (!loadModel(r.model, 8000)) util::log("wardrobe rebuild: model didn't report loaded");
    const Vector3 raised{r.spot.x, r.spot.y, r.spot.z + 0.5f, r.spot.w};
    const bool made = createPedUnannounced(r.model, raised, r.heading, &r.standIn);
    releaseModel(r.model);
    if (!made || r.standIn.zero()) return false;
    invokeNative(kSetMissionEntity, r.standIn, true, true);
    stashPed(r.standIn, true);
    if (!giveControlTo(r.standIn, true)) {
      // Control may arrive late: after half a second the player's ped is asked for again before
      // the attempt is given up.
      hookapi::scriptWait(500);
      if (playerPed() != r.standIn) {
        util::log("wardrobe rebuild: control didn't go to the stand-in: nothing changed");
        deleteEntity(r.standIn);
        return false;
      }
    }
    s.standIn = r.standIn;
  }

  // For the player's own character this must follow the handover, or the ped under control would
  // be the one despawned.
  invokeNative(kForceDespawn, rec);
  bool dropped = false;
  // Waits up to 40 x 50 ms, about 2 s, until the record no longer leads to a live ped.
  for (int i = 0; i < 40 && !(dropped = !live(recordPed(rec))); ++i) hookapi::scriptWait(50);
  if (!dropped) {
    util::log("wardrobe rebuild: despawn didn't drop 0x%08X", id);
    if (isPlayer) {
      if (live(old) && giveControlTo(old, true)) {
        deleteEntity(r.standIn);
        s.standIn = {};
      } else {
        stayInStandIn(r, "the old character couldn't be taken back");
      }
    }
    return false;
  }

  invokeNative(kForceSpawn, rec);
  Entity fresh;
  for (int i = 0; i < 120; ++i) {
    // Asks again after about 2 s and 4 s of the 6 s wait.
    if (i == 40 || i == 80) invokeNative(kForceSpawn, rec);
    const Entity p = recordPed(rec);
    if (live(p)) {
      fresh = p;
      break;
    }
    hookapi::scriptWait(50);
  }
  if (fresh.zero()) {
    util::log("wardrobe rebuild: story character 0x%08X did not respawn", id);
    if (isPlayer && !r.standIn.zero()) stayInStandIn(r, "the character didn't come back");
    return false;
  }

  if (isPlayer) {
    // Measured before the move, because the game picks the spawn point. A ped more than 3 m off is
    // hidden until it has been moved back.
    const float away = distance(entityCoords(fresh), r.spot);
    const bool hidden = away > 3.0f;
    if (hidden) {
      // Noted before the ped is hidden, so an unload at any later point can show it again.
      g_run.hiddenFresh = fresh;
      stashPed(fresh, true);
      setEntityCoords(fresh, r.spot);
      invokeNative(kSetEntityHeading, fresh, r.heading);
    }
    retakeView(view, "before the takeover");
    if (!giveControlTo(fresh, true)) {
      if (hidden) stashPed(fresh, false);
      g_run.hiddenFresh = {};
      invokeNative(kSetEntityVisible, fresh, true);
      util::log("wardrobe rebuild: control didn't return to 0x%08X", id);
      stayInStandIn(r, "control didn't go to the new character");
      return false;
    }
    retakeView(view, "at the takeover");
    placePed(fresh, r.spot, r.heading, r.vehicle, r.seat);
    int good = 0;
    // Needs three good checks in a row, since the ped can be moved again after being placed: good,
    // good, miss, good, good, good settles on the sixth round. Gives up after 30.
    for (int round = 0; round < 30 && good < 3; ++round) {
      hookapi::scriptWait(50);
      retakeView(view, "while they were moved back");
      // With a seat of -1 or higher and a live vehicle, being in that vehicle counts as placed;
      // otherwise being within 3 m of the spot does.
      const bool inSeat = r.seat >= -1 && live(r.vehicle);
      const bool placed = inSeat ? vehicleOf(fresh) == r.vehicle : distance(entityCoords(fresh), r.spot) <= 3.0f;
      if (placed) {
        ++good;
      } else {
        good = 0;
        placePed(fresh, r.spot, r.heading, r.vehicle, r.seat);
      }
    }
    const bool settled = good >= 3;
    if (hidden) stashPed(fresh, false);
    g_run.hiddenFresh = {};
    invokeNative(kSetEntityVisible, fresh, true);
    util::log("wardrobe rebuild: the game spawned 0x%08X %.0f m from you; %s", id, away,
              settled ? "back on your spot" : "NOT back on your spot (moved again later by the check)");
    // Not settled is no failure: the spot is left in the story state for 3 more seconds.
    if (!settled) {
      s.spotKeep.ped = fresh;
      s.spotKeep.spot[0] = r.spot.x, s.spotKeep.spot[1] = r.spot.y, s.spotKeep.spot[2] = r.spot.z,
      s.spotKeep.spot[3] = r.spot.w;
      s.spotKeep.heading = r.heading;
      s.spotKeep.until = util::now() + 3.0;
    }
    if (r.health > 0) {
      // Capped at the new ped's maximum: a saved 150 against a maximum of 100 sets 100.
      const int most = (int32_t)(uint32_t)invokeNative(kGetMaxHealth, fresh, false);
      invokeNative(kSetHealth, fresh, (int32_t)(r.health < most ? r.health : most), Entity{}, false, false);
    }
    // Deleted last, when control is already with the new ped.
    deleteEntity(r.standIn);
    s.standIn = {};
    s.settleUntil = util::now() + 2.0;
  } else if (wasKept) {
    // The kept handle pointed at the despawned ped, so it is replaced and saved, and the new ped
    // is hidden as the old one was.
    s.originalPed = fresh;
    saveStoryState();
    stashPed(fresh, true);
  } else if (inWorld) {
    invokeNative(kSetEntityVisible, fresh, true);
    setEntityCoords(fresh, r.spot);
    invokeNative(kSetEntityHeading, fresh, r.heading);
  } else {
    invokeNative(kSetEntityVisible, fresh, true);
  }
  // Waits up to about 2 s for the ped to be ready to render, and returns true even if it isn't.
  for (int i = 0; i < 40 && !askBool(kReadyToRender, fresh); ++i) hookapi::scriptWait(50);
  return true;
}

// Undoes a rebuild whose fiber was deleted midway, when RunScope's destructor never ran. It works
// from g_run alone and does nothing if no rebuild is running.
void shutdownRebuild() {
  if (!g_run.on) return;
  // Cleared first, so a second call returns at once.
  g_run.on = false;
  releaseView(g_run.view);
  const RebuildRecord& r = g_run.record;
  if (live(g_run.hiddenFresh)) stashPed(g_run.hiddenFresh, false);
  if (!live(r.standIn)) return;
  if (playerPed() != r.standIn) {
    // Control is back on the character (or never left): the stand-in goes.
    Entity standIn = r.standIn;
    deleteEntity(standIn);
    storyState().standIn = {};
    return;
  }
  // The player stays in the stand-in, shown, as when the character doesn't
  // come back; the next copy finds them away from the character.
  StoryState& s = storyState();
  // The same steps as stayInStandIn, without its on-screen message.
  stashPed(r.standIn, false);
  placePed(r.standIn, r.spot, r.heading, r.vehicle, r.seat);
  s.originalCharacter = r.id;
  s.away = true;
  saveStoryState();
  util::log("wardrobe rebuild: %s: you're in a stand-in of 0x%08X; Restore Original Character brings them back",
            "the menu was unloaded", r.id);
}

}  // namespace game
