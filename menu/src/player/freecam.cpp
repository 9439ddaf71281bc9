/*
 * Flies a view around the world while the player's character is held still. The detached flag is
 * the wish and mode is the fact: tick compares them and calls start or stop. Mode 1 moves a script
 * camera, and renderCheck tries the next camera type if one doesn't show; when none is left, mode
 * 2 moves the character itself without collision. Ghost Observer borrows four player options and
 * sets detached. The mode is also written out through phud, so that a later load can clean up.
 */
#include "player/freecam.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/aim.h"
#include "core/custody_natives.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "places/bookmarks.h"
#include "player/calls.h"
#include "player/hud.h"
#include "player/ids.h"
#include "player/player.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/pads.h"

namespace freecam {

namespace {
constexpr int kHotkey = 2;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

struct State {
  // 0 off, 1 script camera, 2 no-clip with the character itself.
  int mode = 0;
  bool detached = false, ghost = false;
  // The player's own options, valid only while ghost is on.
  player::Options saved;
  int32_t camera = -1;
  game::Vector3 position{};
  float yaw = 0, pitch = 0;
  game::Vector3 lastRot{};
  bool haveLastRot = false;
  bool padLook = false;
  // Where the character stood at the start; stop returns it there after no-clip.
  game::Vector3 home{};
  float speed = 1.0f, fov = 60.0f;
  std::vector<uint32_t> types;
  size_t nextType = 0;
  uint32_t typeInUse = 0;
  bool confirmed = false;
  double checkTime = 0;
  double now = 0;
};
State g;

std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }
// Game units to degrees and back.
float toDeg(float v) { return game::rotationsInDegrees() ? v : v * kRadToDeg; }
float toGame(float v) { return game::rotationsInDegrees() ? v : v * kDegToRad; }
float wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}
void writeState() { phud::writeState("freecam_active", g.mode != 0 ? 1 : 0, "freecam_mode", g.mode); }

// The type that rendered last time is tried first. Base 0 lets strtoul read the saved "0x" form,
// and zero or a repeated type is left out.
void buildTypes() {
  util::Ini ini;
  util::readIni(ini, settingsPath());
  const std::string saved = util::iniGet(ini, "freecam_cam_hash", "0");
  g.types.clear();
  const uint32_t first = (uint32_t)strtoul(saved.c_str(), nullptr, 0);
  for (uint32_t t : {first, util::joaat("DEFAULT_SCRIPTED_CAMERA"), util::joaat("DEFAULT_SCRIPTED_FLY_CAMERA")})
    if (t != 0 && std::find(g.types.begin(), g.types.end(), t) == g.types.end()) g.types.push_back(t);
  g.nextType = 0;
}

void placeCamera() {
  pcall::word(pid::kSetCamCoord, g.camera, g.position, false);
  pcall::word(pid::kSetCamRot, g.camera, game::makeVector3(toGame(g.pitch), 0, toGame(g.yaw)), int32_t(2), false);
  pcall::word(pid::kSetCamFov, g.camera, g.fov);
}

// nextType moves past each type it tries, so another call goes on with the next one. True means
// only that a camera was created; renderCheck decides 0.4 s later whether it shows.
bool tryNextType() {
  while (g.nextType < g.types.size()) {
    const uint32_t type = g.types[g.nextType++];
    const int32_t handle = pcall::integer(pid::kCreateCamera, type, false);
    if (handle < 0) continue;
    g.camera = handle;
    g.typeInUse = type;
    game::setCamActive(g.camera, true);
    placeCamera();
    game::renderScriptCams(true);
    g.confirmed = false;
    g.checkTime = g.now + 0.4;
    util::log("freecam: trying camera type 0x%08X (handle %d)", type, (int)handle);
    return true;
  }
  return false;
}

void fallBack(const game::Entity& ped) {
  g.mode = 2;
  // From now on the character is moved to g.position, so it must start from where the character
  // stands and not from the camera.
  g.position = game::entityCoords(ped);
  pcall::word(pid::kSetCollision, ped, false, false, false);
  util::notifyResult("Freecam: using no-clip mode (the script camera didn't render). Your character returns on exit.");
}

void start() {
  const game::Entity ped = game::playerPed();
  // Mode stays 0 without a character, so tick tries again on the next frame while detached is set.
  if (ped.zero()) return;
  g.home = game::entityCoords(ped);
  g.position = pcall::vector(pid::kGameplayCamCoord);
  const game::Vector3 rot = pcall::vector(pid::kGameplayCamRot, int32_t(2));
  g.yaw = wrap180(toDeg(rot.z));
  g.pitch = std::clamp(toDeg(rot.x), -89.0f, 89.0f);
  g.haveLastRot = false;
  buildTypes();
  g.mode = 1;
  // With experimental options off or the native absent, no camera is tried and no-clip starts at
  // once.
  if (!ui::experimentalOptions || !game::hasNative(pid::kCreateCamera) || !tryNextType()) fallBack(ped);
  writeState();
}

void stop() {
  const game::Entity ped = game::playerPed();
  if (g.mode == 1) {
    if (g.camera >= 0) {
      game::setCamActive(g.camera, false);
      pcall::word(pid::kDestroyCam, g.camera, false);
    }
    g.camera = -1;
    game::renderScriptCams(false);
    pcall::word(pid::kClearFocus);
  } else if (g.mode == 2 && !ped.zero()) {
    pcall::word(pid::kSetCollision, ped, true, true, false);
    game::setEntityCoords(ped, g.home);
  }
  if (!ped.zero()) {
    // Freeze and invisibility are lifted only where the player's own options don't ask for them,
    // so borrowed options have to be put back before this runs.
    if (!player::options().freeze) pcall::word(pid::kFreeze, ped, false);
    if (!player::options().invisible) pcall::word(pid::kSetVisible, ped, true);
  }
  g.mode = 0;
  writeState();
}

void renderCheck(const game::Entity& ped) {
  if (g.confirmed || g.now < g.checkTime) return;
  const game::Vector3 rendered = pcall::vector(pid::kRenderedCamCoord);
  const bool rendering = pcall::yes(pid::kCamRendering, g.camera);
  // Both signs must fail: the camera isn't reported as rendering, and the rendered view is 2 m or
  // more away from it.
  if (!rendering && game::distance(rendered, g.position) >= 2.0f) {
    game::setCamActive(g.camera, false);
    pcall::word(pid::kDestroyCam, g.camera, false);
    g.camera = -1;
    if (tryNextType()) return;
    game::renderScriptCams(false);
    pcall::word(pid::kClearFocus);
    fallBack(ped);
    writeState();
    return;
  }
  // The type is saved once it has proved itself, and the check doesn't run again for this camera.
  g.confirmed = true;
  util::Ini ini;
  util::readIni(ini, settingsPath());
  char text[16];
  snprintf(text, sizeof text, "0x%08X", g.typeInUse);
  util::iniSet(ini, "freecam_cam_hash", text);
  util::saveIni(ini, settingsPath(), "");
  util::log("freecam: camera type 0x%08X renders", g.typeInUse);
}

float axis(int plus, int minus) { return (ui::keyDown(plus) ? 1.0f : 0.0f) - (ui::keyDown(minus) ? 1.0f : 0.0f); }

// The look follows the changes of the gameplay camera's rotation, not its value, so the arrow keys
// and the pad can add their own turn.
void fly(float dt) {
  const game::Vector3 rot = pcall::vector(pid::kGameplayCamRot, int32_t(2));
  if (g.haveLastRot) {
    // Going from 179 to -179 gives -358, which wraps to 2: a small turn instead of almost a full
    // circle back.
    g.yaw += wrap180(toDeg(rot.z) - toDeg(g.lastRot.z));
    g.pitch += toDeg(rot.x) - toDeg(g.lastRot.x);
  }
  g.lastRot = rot;
  g.haveLastRot = true;
  // While the menu is open the arrow keys don't turn the camera.
  if (!ui::isOpen()) {
    g.yaw += (axis(VK_LEFT, VK_RIGHT)) * 90.0f * dt;
    g.pitch += (axis(VK_UP, VK_DOWN)) * 90.0f * dt;
  }
  g.yaw = wrap180(g.yaw);
  g.pitch = std::clamp(g.pitch, -89.0f, 89.0f);
  float forward = 0, right = 0, up = 0;
  if (!ui::isTyping()) {
    forward = axis('W', 'S');
    right = axis('D', 'A');
    up = float(ui::keyDown(VK_SPACE) || ui::keyDown('E')) - float(ui::keyDown(VK_CONTROL) || ui::keyDown('Q'));
    if (ui::keyDown('Z')) g.fov = std::max(10.0f, g.fov - 40.0f * dt);
    if (ui::keyDown('X')) g.fov = std::min(120.0f, g.fov + 40.0f * dt);
  }
  pads::PadState pad{};
  if (util::readPadState(pad)) {
    const float ly = pad.leftY / 32767.0f, lx = pad.leftX / 32767.0f;
    if (std::fabs(ly) >= 0.18f) forward += ly;
    if (std::fabs(lx) >= 0.18f) right += lx;
    up += pad.rightTrigger / 255.0f - pad.leftTrigger / 255.0f;
    if (g.padLook) {
      // Turning slows with the zoom: at a field of view of 30 the factor is 0.5.
      const float k = g.fov / 60.0f;
      g.yaw = wrap180(g.yaw - shape(pad.rightX) * 150.0f * k * dt);
      g.pitch = std::clamp(g.pitch + shape(pad.rightY) * 100.0f * k * dt, -89.0f, 89.0f);
    }
  }
  // Keys and stick are added together, so the limit keeps using both from being faster than one.
  forward = std::clamp(forward, -1.0f, 1.0f);
  right = std::clamp(right, -1.0f, 1.0f);
  up = std::clamp(up, -1.0f, 1.0f);
  // At speed 1 this is 10 m/s, 40 with Shift and 2.5 with Alt. Multiplying by dt makes it
  // independent of the frame rate.
  const float step = g.speed * 10.0f * (ui::keyDown(VK_SHIFT) ? 4.0f : 1.0f) * (ui::keyDown(VK_MENU) ? 0.25f : 1.0f) * dt;
  const float y = g.yaw * kDegToRad, p = g.pitch * kDegToRad;
  // Yaw 0 looks along +y and a positive yaw turns towards -x. Moving right stays level whatever
  // the pitch is.
  const float fx = -std::sin(y) * std::cos(p), fy = std::cos(y) * std::cos(p), fz = std::sin(p);
  g.position.x += (right * std::cos(y) + forward * fx) * step;
  g.position.y += (right * std::sin(y) + forward * fy) * step;
  g.position.z += (forward * fz + up) * step;
}
}  // namespace

bool isActive() { return g.mode != 0; }
bool ghostObserverOn() { return g.ghost; }
void setDetached(bool on) { g.detached = on; }
int mode() { return g.mode; }
float yaw() { return g.yaw; }
float pitch() { return g.pitch; }
float& fieldOfView() { return g.fov; }
float& flightSpeed() { return g.speed; }

// The range beyond the dead zone is stretched to start at 0, so there is no jump at its edge, and
// the cubic part softens small movements. Half a stick, 16384, gives d of about 0.41 and a result
// of about 0.19.
float shape(int raw) {
  const float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
  if (std::fabs(v) < 0.15f) return 0;
  const float d = (std::fabs(v) - 0.15f) / 0.85f;
  const float r = 0.35f * d + 0.65f * d * d * d;
  return v < 0 ? -r : r;
}

void setGhostObserver(bool on) {
  if (on == g.ghost) return;
  player::Options& o = player::options();
  if (on) {
    // Copied before the four options are overwritten; a second call with the same state returns
    // above, so the copy can't be replaced by borrowed values.
    g.saved = o;
    o.invisible = o.freeze = o.policeIgnore = o.everyoneIgnores = true;
    g.ghost = true;
    g.detached = true;
    util::notify("Ghost Observer on: frozen, invisible, ignored, freecam");
    return;
  }
  const player::Options before = o;
  // Only the four borrowed options go back, so other options changed in the meantime keep their
  // new values.
  o.invisible = g.saved.invisible;
  o.freeze = g.saved.freeze;
  o.policeIgnore = g.saved.policeIgnore;
  o.everyoneIgnores = g.saved.everyoneIgnores;
  player::applyOptions(before);
  g.ghost = false;
  g.detached = false;
  util::notify("Ghost Observer off");
}

// Compares addresses, not values. While Ghost Observer is on, a borrowed option yields the
// player's own setting; null means that the option isn't borrowed.
const bool* playerSetValue(const void* value) {
  if (!g.ghost) return nullptr;
  const player::Options& o = player::options();
  if (value == &o.invisible) return &g.saved.invisible;
  if (value == &o.freeze) return &g.saved.freeze;
  if (value == &o.policeIgnore) return &g.saved.policeIgnore;
  if (value == &o.everyoneIgnores) return &g.saved.everyoneIgnores;
  return nullptr;
}

bool cameraPosition(game::Vector3* out) {
  if (g.mode == 0) return false;
  *out = g.mode == 2 ? game::entityCoords(game::playerPed()) : g.position;
  return true;
}

void tick(double now, float dt) {
  g.now = now;
  if (ui::hotkeyPressed(kHotkey)) setGhostObserver(!g.ghost);
  if (g.detached && g.mode == 0) start();
  if (!g.detached && g.mode != 0) {
    stop();
    return;
  }
  const game::Entity ped = game::playerPed();
  if (g.mode == 0 || ped.zero()) return;
  pads::keepInputFromGame(1);
  pads::keepPadFromGame(g.mode == 1);
  g.padLook = g.mode == 1 && pads::padFilterActive();
  // Repeated each frame, so the hold lasts even if something else releases the character.
  pcall::word(pid::kFreeze, ped, true);
  fly(dt);
  if (g.mode == 1) {
    // Comes after fly, so the camera shows this frame's position. The focus set next follows it
    // until stop clears it.
    placeCamera();
    pcall::word(pid::kSetFocusPos, g.position, game::makeVector3(0, 0, 0));
    renderCheck(ped);
  } else {
    pcall::word(pid::kSetVisible, ped, false);
    pcall::word(pid::kSetCollision, ped, false, false, false);
    game::setEntityCoords(ped, g.position);
  }
}

void moveToCamera() {
  if (g.mode == 0) {
    util::notify("Freecam is off");
    return;
  }
  const game::Entity ped = game::playerPed();
  const game::Vector3 target = g.mode == 2 ? game::entityCoords(ped) : g.position;
  if (g.mode == 1) bookmarks::pushUndo();
  game::setEntityCoords(ped, target);
  // In no-clip the character is already here; moving home keeps stop from taking it back to the
  // start.
  if (g.mode == 2) g.home = target;
  util::notify("Moved to the camera");
}

std::string modeText() {
  if (g.mode == 0) return i18n::tr("off");
  if (g.mode == 2) return i18n::tr("no-clip");
  return i18n::tr(g.confirmed ? "script camera" : "checking...");
}

int32_t registerPage() {
  const int32_t page = ui::addPage("Creator & Freecam", "creator_freecam");
  ui::page(page).builder = [](ui::Menu& m) {
    m.addToggle("Ghost Observer Mode", &g.ghost,
                "One click: freeze + invisible + everyone and police ignore you + detached freecam. Hotkey: Settings > "
                "Hotkeys (F9 unless changed).",
                [] {
                  const bool wanted = g.ghost;
                  // The row has already flipped g.ghost, so it is put back for setGhostObserver to
                  // see a change.
                  g.ghost = !wanted;
                  setGhostObserver(wanted);
                })
        .noRemember();
    // Needs no callback: tick notices the changed flag and starts or stops.
    m.addToggle("Detached Freecam", &g.detached,
                "Fly the camera while your character stays put. WASD move, Space / Ctrl up and down, Shift fast, mouse "
                "look, Z / X zoom. Pad: sticks and triggers.",
                nullptr)
        .noRemember();
    m.addFloat("Flight Speed", &g.speed, 0.1f, 10.0f, 0.1f, "%.1fx", "Base speed 10 m/s times this. Hold to scroll fast.",
               nullptr);
    m.addFloat("FOV", &g.fov, 10.0f, 120.0f, 1.0f, "%.0f°", "Freecam field of view (Z / X while flying).", nullptr);
    m.addAction("Move Player to Camera", "Teleport your character to where the camera is.", [] { moveToCamera(); });
    m.addInfo("Camera Mode", "Script camera (detached) or no-clip fallback.", [] { return modeText(); });
  };
  return page;
}

void drawHud() {
  if (g.mode == 0 || !phud::shown()) return;
  const std::string tag = g.mode == 2 ? i18n::tr("(no-clip)") : std::string();
  phud::drawBox(util::format(
      "FREECAM %s   speed %.1fx   FOV %.0f   |   WASD move  Space/Ctrl up/down  Shift fast  Z/X zoom  %s exit ghost",
      tag.c_str(), g.speed, g.fov, ui::hotkeyKeyName(ui::hotkeyKey(kHotkey)).c_str()));
}

// Relies on the stored flag alone, as the state of the earlier load is gone. Collision, movement
// and visibility come back, but the character stays where it is because home isn't known.
void recoverAfterReload() {
  int active = 0;
  if (!phud::readState("freecam_active", &active) || active == 0) return;
  game::renderScriptCams(false);
  pcall::word(pid::kClearFocus);
  const game::Entity ped = game::playerPed();
  if (!ped.zero()) {
    pcall::word(pid::kSetCollision, ped, true, true, false);
    pcall::word(pid::kFreeze, ped, false);
    pcall::word(pid::kSetVisible, ped, true);
  }
  phud::writeState("freecam_active", 0, "freecam_mode", 0);
  util::log("recovered the camera after an unload during freecam");
}

bool giveBack() {
  if (!g.ghost && g.mode == 0) return false;
  // The options go back before stop, which reads them to decide whether to unfreeze and show the
  // character.
  if (g.ghost) setGhostObserver(false);
  g.detached = false;
  if (g.mode != 0) stop();
  return true;
}

void shutdown() {
  if (giveBack()) util::log("freecam: a reload came during the freecam: the camera and the player given back");
}

void tickStep(double now, float dt) { tick(now, dt); }
void drawHudStep(double, float) { drawHud(); }
void recoverStep(double, float) { recoverAfterReload(); }

void resetForTests() { g = State{}; }

}  // namespace freecam
