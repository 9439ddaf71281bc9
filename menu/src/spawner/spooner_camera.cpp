// Spooner Mode: entering and leaving, the mode's steps of the frame, the
// camera's flight and look, and pointing.
#include <cmath>
#include <cstdlib>

#include "core/aim.h"
#include "core/custody_natives.h"
#include "core/engine.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "player/freecam.h"
#include "player/hud.h"
#include "player/noclip.h"
#include "player/player.h"
#include "spawner/spooner.h"
#include "spawner/spooner_natives.h"
#include "ui/inputkeep.h"
#include "ui/nav.h"

namespace spooner {

namespace {
// Runs a free camera as a small state machine driven once a frame by modeStep(), which enters,
// leaves or advances the mode from the requested and active flags. An active frame reads input,
// turns and moves the camera, hands the result to the game, finds what lies under the crosshair,
// and then lets the browser, pointer and keys act on it. A dragged entity is placed last, from the
// final view. Position, angles in radians, velocity and pad state live in the shared ModeState.
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;  // GET_GAMEPLAY_CAM_COORD
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;    // GET_GAMEPLAY_CAM_ROT
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ull;      // CREATE_CAMERA
constexpr uint64_t kSetFocus = 0x99BABF1DDA091077ull;          // SET_FOCUS_POS_AND_VEL
constexpr uint64_t kFinalCamCoord = 0x13D4BE90ACAD1FDAull;     // GET_FINAL_RENDERED_CAM_COORD
constexpr uint64_t kDisableFiring = 0x2A060376D68F6D60ull;     // DISABLE_PLAYER_FIRING
constexpr float kDegToRad = 0.017453292f, kRadToDeg = 57.29578f;
constexpr float kPi = 3.14159265f;
constexpr uint16_t kPadLB = 0x0100, kPadRB = 0x0200;

ModeState& g = mode();
double g_now = 0;  // the frame's time, as the step was given it

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Brings an angle back to within half a turn either way: 3.5 becomes about -2.78.
float wrapPi(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}
float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float apart(const Vector3& a, const Vector3& b) {
  return length(game::makeVector3(a.x - b.x, a.y - b.y, a.z - b.z));
}
bool held(const char* id) { return actionHeld(id) ? 1 : 0; }

// Every single-key action reads as held until released.
void holdAllKeys() {
  for (int i = 0; i < kActionCount; ++i) markActionHeld(i);
  // The mouse buttons count as held too, so a click begun before entering isn't taken as a new
  // one.
  g.leftHeld = g.rightHeld = true;
}

void turnWithPad(float d) {
  if (!padTurnMode() || std::fabs(g.rightX) + std::fabs(g.rightY) < 0.001f) return;
  // Scaled by frame time: a full stick turns by 120 a second, or 1.92 in a 0.016 s frame.
  const float rate = d * 120.0f;
  if ((g.buttons & kPadLB) && !(g.consumed & kPadLB)) {
    if (g.rightX != 0) turnSelection(2, -g.rightX * rate);
    if (g.rightY != 0) turnSelection(0, g.rightY * rate);
  } else {
    if (g.rightX != 0) turnSelection(1, g.rightX * rate);
    if (g.rightY != 0 && g.dragging)
      g.dragDistance = clampf(g.dragDistance * std::pow(2.5f, g.rightY * d), 0.5f, 400.0f);
  }
}
}  // namespace

// Ignores pitch, so sideways flight stays level even when looking up or down.
Vector3 rightDirection() { return game::makeVector3(std::cos(g.yaw), std::sin(g.yaw), 0); }

uint32_t cameraModel() {
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"settings.ini");
  // Base 0 accepts decimal and 0x forms. A missing, zero or unreadable value falls back to the
  // default camera.
  const uint32_t type = (uint32_t)strtoul(util::iniGet(ini, "freecam_cam_hash", "0").c_str(), nullptr, 0);
  return type != 0 ? type : util::joaat("DEFAULT_SCRIPTED_CAMERA");
}

void applyCamera() {
  if (g.camera < 0) return;
  // The mode keeps radians throughout; this is where they become degrees for games that expect
  // them.
  const float k = g.cameraDegrees ? kRadToDeg : 1.0f;
  call::word(game::kSetCamCoord, g.camera, g.cameraPosition, false);
  call::word(game::kSetCamRot, g.camera, game::makeVector3(g.pitch * k, 0, g.yaw * k), int32_t(2), false);
  call::word(game::kSetCamFov, g.camera, settings().fov);
}

bool enter() {
  const Entity player = game::playerPed();
  if (!game::entityExists(player)) {
    util::notify("Spooner: no player yet");
    return false;
  }
  const Vector3 at = call::vector(kGameplayCamCoord);
  const Vector3 rot = call::vector(kGameplayCamRot, int32_t(2));
  // When the units aren't known yet, size decides: a pitch above 3.2 or yaw above 6.4 is past half
  // and full turns in radians, so it must be degrees.
  g.cameraDegrees = game::rotationUnitsKnown() ? game::rotationsInDegrees()
                                               : (std::fabs(rot.x) > 3.2f || std::fabs(rot.z) > 6.4f);
  const float k = g.cameraDegrees ? kDegToRad : 1.0f;
  // Starts from the gameplay camera's place and angles, so the view doesn't jump on entering.
  g.cameraPosition = at;
  g.pitch = rot.x * k;
  g.yaw = rot.z * k;
  const int32_t camera = (int32_t)call::word(kCreateCamera, cameraModel(), false);
  if (camera < 0) {
    util::notify("Spooner: the game made no camera. Use Creator & Freecam > Detached Freecam once, then try again.");
    return false;
  }
  g.camera = camera;
  game::setCamActive(camera, true);
  // The camera is placed before script cameras are rendered, so its first picture is already the
  // right one.
  applyCamera();
  game::renderScriptCams(true);
  g.cameraConfirmed = false;
  // Gives the camera 0.6 seconds to show before modeStep() checks it.
  g.cameraCheckAt = g_now + 0.6;
  g.gameplayRotationRead = false;
  if (!installWheel())
    util::log("spooner: no wheel (couldn't reach the game window's procedure); the Nearer / Farther keys still work");
  // Throws away wheel turns gathered before the mode began.
  g.wheel.exchange(0);
  holdAllKeys();
  readPad();
  consumePad();
  g.velocity = Vector3{};
  g.active = true;
  // The camera's handle too: the next copy destroys it after a reload.
  phud::writeState("spooner_active", 1, "spooner_camera", camera);
  return true;
}

void leave() {
  // Let go of anything dragged before the camera and the mode's state are taken down.
  drop();
  if (g.camera >= 0) {
    game::setCamActive(g.camera, false);
    call::word(game::kDestroyCam, g.camera, false);
    g.camera = -1;
  }
  game::renderScriptCams(false);
  call::word(nid::kClearFocus);
  const Entity player = game::playerPed();
  const Entity held = g.heldPed.zero() ? player : g.heldPed;
  // The player stays frozen if the player's own freeze option asks for it. Any other held
  // character is released.
  if (game::entityExists(held) && !(held == player && player::options().freeze)) call::word(nid::kFreeze, held, false);
  g.heldPed = Entity{};
  g.capture.exchange(false);
  setBrowserOpen(false);
  g.requested = g.active = g.pressing = false;
  saveState(false);
}

// Leaves at once, where clearing requested alone would wait for the next modeStep().
void forceOff() {
  if (g.active) leave();
  g.requested = false;
}

void fly(bool menuOpen, float dt) {
  float f = 0, r = 0, u = 0, m = 1;
  if (!menuOpen && !browserOpen()) {
    f = (float)(held("forward") - held("back"));
    r = (float)(held("right") - held("left"));
    u = (float)((held("up") || held("up2")) - held("down"));
    if (f != 0 || r != 0 || u != 0) g.padInUse = false;
  }
  // Fast and slow together cancel: 4 x 0.25 = 1.
  if (!menuOpen) m = (held("fast") ? 4.0f : 1.0f) * (held("slow") ? 0.25f : 1.0f);
  if (g.padPresent) {
    f += g.leftY;
    r += g.leftX;
    u += g.rightTrigger - g.leftTrigger;
    if (g.fast) m *= 4;
  }
  // Keys and stick add up, so the sum is limited and using both isn't faster.
  f = clampf(f, -1, 1);
  r = clampf(r, -1, 1);
  u = clampf(u, -1, 1);
  const Vector3 right = rightDirection(), ahead = lookDirection();
  const float speed = settings().speed * 10.0f * m;
  // Forward follows the view, including its pitch, while up and down stay vertical in the world.
  const Vector3 target = game::makeVector3((r * right.x + f * ahead.x) * speed, (r * right.y + f * ahead.y) * speed,
                                           (f * ahead.z + u) * speed);
  // Eases towards the target speed at a rate that doesn't depend on frame time. A 0.016 s frame
  // closes about 20% of the gap.
  const float k = 1.0f - std::exp(-14.0f * dt);
  g.velocity.x += (target.x - g.velocity.x) * k;
  g.velocity.y += (target.y - g.velocity.y) * k;
  g.velocity.z += (target.z - g.velocity.z) * k;
  // Easing alone never quite reaches zero, so the last drift is cut off.
  if (length(g.velocity) < 0.01f && target.x == 0 && target.y == 0 && target.z == 0) g.velocity = Vector3{};
  g.cameraPosition.x += g.velocity.x * dt;
  g.cameraPosition.y += g.velocity.y * dt;
  g.cameraPosition.z += g.velocity.z * dt;
}

// Takes turning from the change in the game's own camera rotation since the last frame, then adds
// the look keys and the pad.
void look(bool menuOpen, float dt) {
  const Vector3 r = call::vector(kGameplayCamRot, int32_t(2));
  // The first reading only sets the starting point. With the menu open it is renewed each frame,
  // so movement made meanwhile doesn't swing the view on closing.
  if (!g.gameplayRotationRead || menuOpen) {
    g.lastGameplayRotation = r;
    g.gameplayRotationRead = true;
    if (menuOpen) return;
  } else {
    const float k = g.cameraDegrees ? kDegToRad : 1.0f;
    // The heading can jump across half a turn: from 179 to -179 degrees the difference is -358,
    // which wraps to 2.
    g.yaw += wrapPi((r.z - g.lastGameplayRotation.z) * k);
    g.pitch += (r.x - g.lastGameplayRotation.x) * k;
    g.lastGameplayRotation = r;
  }
  if (!menuOpen && !browserOpen()) {
    if (held("look_left")) g.yaw += 1.6f * dt;
    if (held("look_right")) g.yaw -= 1.6f * dt;
    if (held("look_up")) g.pitch += 1.6f * dt;
    if (held("look_down")) g.pitch -= 1.6f * dt;
  }
  // In turn mode the right stick belongs to turnWithPad(), so it doesn't move the view as well.
  if (g.padLook && g.padPresent && !padTurnMode()) {
    // A narrower view turns more slowly: at a field of view of 30 the stick works at half rate.
    const float zoom = settings().fov / 60.0f;
    g.yaw -= g.rightX * 2.7f * zoom * dt;
    g.pitch += g.rightY * 1.9f * zoom * dt;
  }
  g.yaw = wrapPi(g.yaw);
  // Stops just short of straight up or down, which is about 1.571.
  g.pitch = clampf(g.pitch, -1.55f, 1.55f);
}

void probe() {
  const Vector3 d = lookDirection();
  const Vector3 to = game::makeVector3(g.cameraPosition.x + d.x * 600, g.cameraPosition.y + d.y * 600,
                                       g.cameraPosition.z + d.z * 600);
  engine::Vector3 hitAt{};
  Entity hit;
  const int status =
      engine::lineOfSight(game::toEngine(g.cameraPosition), game::toEngine(to), game::playerPed(), &hitAt, &hit, -1);
  // Any status but 2 counts as no hit, and clears what the last frame pointed at.
  if (status != 2) {
    g.aimValid = false;
    g.pointed = Entity{};
    g.pointedIsVehicle = false;
    return;
  }
  g.aimValid = true;
  g.aimPoint = game::fromEngine(hitAt);
  g.pointed = Entity{};
  g.pointedIsVehicle = false;
  if (hit.zero() || !game::entityExists(hit) || hit == game::playerPed()) return;
  if (call::yes(nid::kIsObject, hit)) {
    g.pointed = hit;
  } else if (call::yes(nid::kIsVehicle, hit)) {
    g.pointed = hit;
    g.pointedIsVehicle = true;
    // Leaves out the selection, so the attach key still has a carrier to fall back on when the
    // selection itself is under the crosshair.
    if (hit != g.selection) g.lastPointedVehicle = hit;
  } else if (call::yes(nid::kIsPed, hit)) {
    g.pointed = hit;
  } else {
    return;
  }
  // Outlives pointed, which is cleared on a miss; the time tells how old it is.
  g.recentPointed = hit;
  g.recentPointedAt = g_now;
}

void resetModeForTests() {
  g.camera = -1;
  g.heldPed = Entity{};
  g.velocity = g.aimPoint = g.lastGameplayRotation = Vector3{};
  g.cameraDegrees = g.cameraConfirmed = g.gameplayRotationRead = false;
  g.cameraCheckAt = 0;
  g.recentPointed = Entity{};
  g.recentPointedAt = g.pressTime = g.rotationShownUntil = g.lastDeletePress = 0;
  g.pressCandidate = Entity{};
  g.dragDistance = 5.0f;
  g.buttons = g.lastButtons = g.consumed = 0;
  g.padPresent = g.padInUse = g.fast = g.padLook = false;
  g.leftX = g.leftY = g.rightX = g.rightY = g.leftTrigger = g.rightTrigger = 0;
  g.leftHeld = g.rightHeld = g.dpadUpHeld = g.dpadDownHeld = false;
  g.stepKeys = 0;
  g.stepKeysNext = g.dpadUpNext = g.dpadDownNext = 0;
  g.lb = PadRepeat{};
  g.rb = PadRepeat{};
  g.capture.store(false);
  g.wheel.store(0);
}

void modeStep(double now, float d) {
  g_now = now;
  // Freecam or noclip starting during the mode takes over, and the Spooner leaves.
  if (g.active && (!g.requested || freecam::isActive() || noclip::isActive())) {
    leave();
    return;
  }
  if (g.requested && !g.active) {
    if (freecam::isActive() || freecam::ghostObserverOn()) {
      // Freecam is switched off first and entering waits for a later frame, with requested still
      // set.
      freecam::setGhostObserver(false);
      freecam::setDetached(false);
      return;
    }
    if (noclip::isActive()) noclip::turnOff();
    // A failed entry withdraws the request, or it would be tried again, with its message, every
    // frame.
    if (!enter()) g.requested = false;
    return;
  }
  if (!g.active) return;
  const Entity player = game::playerPed();
  if (!game::entityExists(player)) {
    leave();
    return;
  }
  const bool menuOpen = ui::isOpen();
  pads::keepInputFromGame(1);
  pads::keepPadFromGame(true);
  g.padLook = pads::padFilterActive();
  readPad();
  // With the menu open, pad presses belong to the menu.
  if (menuOpen) consumePad();
  call::word(kDisableFiring, int32_t(game::playerIndex()), true);
  // No capture while the menu is open or another window has the focus.
  g.capture.exchange(!menuOpen && gameWindowFocused());
  // At a switch the character left is let go; the one now played is held.
  if (g.heldPed != player) {
    if (game::entityExists(g.heldPed)) call::word(nid::kFreeze, g.heldPed, false);
    g.heldPed = player;
  }
  call::word(nid::kFreeze, player, true);
  if (!g.cameraConfirmed && now >= g.cameraCheckAt) {
    const bool rendering = call::yes(game::kIsCamRendering, g.camera);
    // Gives up only if both signs fail: the game says the camera isn't rendering, and the final
    // view is 2 or more units from it.
    if (!rendering && apart(call::vector(kFinalCamCoord), g.cameraPosition) >= 2.0f) {
      leave();
      util::notify(
          "Spooner: the camera didn't show. Use Creator & Freecam > Detached Freecam once (it finds a camera that "
          "works), then try again.");
      return;
    }
    g.cameraConfirmed = true;
  }
  // Angles come before movement, because fly() uses the new direction. The probe then starts from
  // the finished position.
  look(menuOpen, d);
  turnWithPad(d);
  fly(menuOpen, d);
  applyCamera();
  // Makes the game load the world around the camera, since the player may be far behind.
  call::word(kSetFocus, g.cameraPosition, game::makeVector3(0, 0, 0));
  probe();
  if (!menuOpen) browserInput(now);
  pointerInput(now);
  actionKeys(menuOpen, now);
  if (g.dragging) {
    // The entity may have been deleted or removed while it was being dragged.
    if (!game::entityExists(g.dragged)) {
      g.dragging = false;
    } else {
      const Vector3 v = lookDirection();
      // The grab offset keeps the entity held by the point where it was taken. From (0, 0, 2)
      // looking along +Y at distance 5, an offset of (0, 0, -1) puts it at (0, 5, 1).
      const Vector3 to = game::makeVector3(g.cameraPosition.x + v.x * g.dragDistance + g.grabOffset.x,
                                           g.cameraPosition.y + v.y * g.dragDistance + g.grabOffset.y,
                                           g.cameraPosition.z + v.z * g.dragDistance + g.grabOffset.z);
      call::word(nid::kCoordsNoOffset, g.dragged, to, false, false, false, -1.0f);
    }
  }
}

}  // namespace spooner
