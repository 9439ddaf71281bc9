/*
 * Flies the player, or the vehicle they are in, by setting its position each tick from the keys,
 * the pad and the camera. The toggle row and the hotkey only change a request; tick compares it
 * with what is active and takes hold of the entity, moves it or lets it go. Collision and freeze
 * are put back at release, but invincibility stays until the entity is down or 8 s have passed, to
 * cover the fall. A flag kept outside this state lets a later start undo a flight cut short by an
 * unload.
 */
#include "player/noclip.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "core/aim.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "player/calls.h"
#include "player/freecam.h"
#include "player/hud.h"
#include "player/ids.h"
#include "player/player.h"
#include "services/hotkeyrows.h"
#include "services/settings.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/pads.h"

namespace noclip {

namespace {
constexpr int kHotkey = 3;
constexpr float kRadToDeg = 57.29578f;

// passenger is set only when the target is a vehicle, and is then the player's ped.
// releaseDeadline is 0 while no released entity is waiting to lose its invincibility. now is the
// time of the last tick, for functions that aren't given one.
struct State {
  bool request = false, active = false;
  game::Entity target, passenger;
  game::Vector3 wanted{}, reached{};
  double nextRefresh = 0;
  game::Entity releasedTarget, releasedPassenger;
  double releaseDeadline = 0;
  bool movedLogged = false;
  double now = 0;
};
State g;
bool g_loaded = false;
float g_speed = 1.0f;
int32_t g_transparency = 60;

std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }

// Marked as loaded before the read, so the file is read once whether or not that works; the limits
// apply to hand-edited values too.
void loadSettings() {
  if (g_loaded) return;
  g_loaded = true;
  util::Ini ini;
  util::readIni(ini, settingsPath());
  g_speed = std::clamp(util::iniGetFloat(ini, "noclip_speed", 1.0f), 0.1f, 10.0f);
  g_transparency = std::clamp(util::iniGetInt(ini, "noclip_transparency", 60), 0, 100);
}

void saveSettings() {
  util::Ini ini;
  // Reads the file again so that the other settings in it are written back along with these two.
  util::readIni(ini, settingsPath());
  util::iniSetFloat(ini, "noclip_speed", g_speed);
  util::iniSetInt(ini, "noclip_transparency", g_transparency);
  util::saveIni(ini, settingsPath(), "");
}

void writeActive(int on) { phud::writeState("noclip_active", on); }

void transparencyOn(const game::Entity& e) {
  if (!game::entityExists(e)) return;
  if (g_transparency > 0) {
    // Transparency 60 gives alpha 102 of 255, and 100 gives 0; 0 takes the other branch and drops
    // the override altogether.
    const int32_t a = int32_t((1.0f - float(g_transparency) / 100.0f) * 255.0f + 0.5f);
    pcall::word(pid::kSetAlpha, e, a, false);
  } else {
    pcall::word(pid::kResetAlpha, e);
  }
}

// Leaves invincibility alone; endRelease takes that off later. The player's ped stays frozen if
// the Freeze option is on, a vehicle doesn't.
void restore(const game::Entity& e, bool isPlayer) {
  if (!game::entityExists(e)) return;
  pcall::word(pid::kResetAlpha, e);
  pcall::word(pid::kSetCollision, e, true, true, false);
  if (!(isPlayer && player::options().freeze)) pcall::word(pid::kFreeze, e, false);
  pcall::word(pid::kSetVelocity, e, game::makeVector3(0, 0, 0));
}

void apply(const game::Entity& target, const game::Entity& passenger) {
  g.target = target;
  g.passenger = passenger;
  g.wanted = g.reached = game::entityCoords(target);
  pcall::word(pid::kSetCollision, target, false, false, false);
  pcall::word(pid::kFreeze, target, true);
  pcall::word(pid::kSetInvincible, target, true);
  transparencyOn(target);
  if (!passenger.zero()) {
    pcall::word(pid::kSetInvincible, passenger, true);
    transparencyOn(passenger);
  }
  g.nextRefresh = g.now + 0.5;
}

void release() {
  if (!g.passenger.zero()) {
    restore(g.target, false);
    // The passenger never lost collision or got frozen, so only its transparency is undone here.
    pcall::word(pid::kResetAlpha, g.passenger);
  } else {
    restore(g.target, true);
  }
  g.releasedTarget = g.target;
  g.releasedPassenger = g.passenger;
  g.target = g.passenger = {};
  g.releaseDeadline = g.now + 8.0;
}

// An entity noclip holds again (the ped that became a passenger) keeps its
// invincibility.
bool heldAgain(const game::Entity& e) { return g.active && (e == g.target || e == g.passenger); }

void endRelease() {
  const game::Entity t = g.releasedTarget, p = g.releasedPassenger;
  const bool god = player::options().godMode;
  // God Mode keeps the player's ped invincible, but not a vehicle that was flown.
  if (game::entityExists(t) && !heldAgain(t) && (t != game::playerPed() || !god))
    pcall::word(pid::kSetInvincible, t, false);
  if (game::entityExists(p) && !heldAgain(p) && !god) pcall::word(pid::kSetInvincible, p, false);
  g.releaseDeadline = 0;
  g.releasedTarget = g.releasedPassenger = {};
}

// The released target, still in the air, onto what is under it (the first
// ground below it, or the water's surface when higher; never the roof or the
// hill over it): 0 when nothing is found, 1 on the ground, 2 on the water.
// A seabed below sea level with no surface from the water native is the
// sea's: put at sea level, as a teleport does. With nothing under it (under
// the map, inside the terrain) it goes onto the first ground from above
// instead of falling through the world: 3.
int onGround(const game::Entity& e) {
  if (!game::entityExists(e) || !pcall::yes(pid::kInAir, e)) return 0;
  const game::Vector3 p = game::entityCoords(e);
  pcall::word(pid::kRequestCollision, p);
  float g;
  bool water = false;
  int down = 0;
  if (game::surfaceBelow(p, &g, &water)) {
    if (!water && g < -0.5f && p.z >= 0.0f) {
      g = 0.0f;
      water = true;
    }
    down = water ? 2 : 1;
  } else if (game::groundZ(p, &g)) {
    down = 3;
  } else {
    return 0;
  }
  game::setEntityCoords(e, game::makeVector3(p.x, p.y, g + 1.0f));
  if (!water && !game::isPed(e)) pcall::word(pid::kVehicleOnGround, e);
  pcall::word(pid::kSetVelocity, e, game::makeVector3(0, 0, 0));
  return down;
}

float axis(int plus, int minus) { return (ui::keyDown(plus) ? 1.0f : 0.0f) - (ui::keyDown(minus) ? 1.0f : 0.0f); }

void move(float dt) {
  const game::Vector3 pos = game::entityCoords(g.target);
  // More than 3 m from where the last tick wanted it means something else moved the target, such
  // as a teleport: fly on from there rather than pull it back.
  if (game::distance(pos, g.wanted) > 3.0f) g.wanted = pos;
  const game::Vector3 rot = pcall::vector(pid::kGameplayCamRot, int32_t(2));
  const float unit = game::rotationsInDegrees() ? 0.017453292f : 1.0f;
  const float yaw = rot.z * unit, pitch = rot.x * unit;
  float forward = 0, right = 0, up = 0;
  if (!ui::isTyping()) {
    forward = axis('W', 'S');
    right = axis('D', 'A');
    up = float(ui::keyDown(VK_SPACE) || ui::keyDown('E')) - float(ui::keyDown(VK_CONTROL) || ui::keyDown('Q'));
  }
  pads::PadState pad{};
  if (util::readPadState(pad)) {
    const float ly = pad.leftY / 32767.0f, lx = pad.leftX / 32767.0f;
    // A stick within 18 % of its centre is ignored, so a worn one doesn't cause drift; the limits
    // below keep keys and stick together from going past full speed.
    if (std::fabs(ly) >= 0.18f) forward += ly;
    if (std::fabs(lx) >= 0.18f) right += lx;
    up += pad.rightTrigger / 255.0f - pad.leftTrigger / 255.0f;
  }
  forward = std::clamp(forward, -1.0f, 1.0f);
  right = std::clamp(right, -1.0f, 1.0f);
  up = std::clamp(up, -1.0f, 1.0f);
  // Speed 1.0 is 10 m/s, so a 0.02 s tick moves 0.2 m, or 0.8 m with Shift; Shift and Alt together
  // cancel out.
  const float step = g_speed * 10.0f * (ui::keyDown(VK_SHIFT) ? 4.0f : 1.0f) * (ui::keyDown(VK_MENU) ? 0.25f : 1.0f) * dt;
  // Unit vector of the camera's view: yaw 0 points along +y, and looking up turns part of forward
  // into height. The right vector has no z, so sideways flight stays level.
  const float fx = -std::sin(yaw) * std::cos(pitch), fy = std::cos(yaw) * std::cos(pitch), fz = std::sin(pitch);
  const float rx = std::cos(yaw), ry = std::sin(yaw);
  g.wanted.x += (right * rx + forward * fx) * step;
  g.wanted.y += (right * ry + forward * fy) * step;
  g.wanted.z += (forward * fz + up) * step;
  pcall::word(pid::kFreeze, g.target, true);
  pcall::word(pid::kSetCollision, g.target, false, false, false);
  game::setEntityCoords(g.target, g.wanted);
  // The game layer's headings are degrees.
  pcall::word(pid::kSetHeading, g.target, yaw * kRadToDeg);
  g.reached = game::entityCoords(g.target);
  if (!g.movedLogged && (forward != 0 || right != 0 || up != 0)) {
    g.movedLogged = true;
    util::log("noclip: moving: wanted %.1f %.1f %.1f, now at %.1f %.1f %.1f (was %.1f %.1f %.1f)", g.wanted.x,
              g.wanted.y, g.wanted.z, g.reached.x, g.reached.y, g.reached.z, pos.x, pos.y, pos.z);
  }
  // Twice a second, transparency and invincibility are set again in case something else has
  // cleared them.
  if (g.now >= g.nextRefresh) {
    g.nextRefresh = g.now + 0.5;
    transparencyOn(g.target);
    pcall::word(pid::kSetInvincible, g.target, true);
    if (!g.passenger.zero()) {
      transparencyOn(g.passenger);
      pcall::word(pid::kSetInvincible, g.passenger, true);
    }
  }
}

void stop() {
  release();
  g.active = false;
  writeActive(0);
}
}  // namespace

bool isActive() { return g.active; }
float& speed() { return g_speed; }
int32_t& transparency() { return g_transparency; }
bool& request() { return g.request; }

void turnOff() {
  g.request = false;
  if (g.active) stop();
}

// Order matters: the hotkey and the freecam settle the request first, then a pending release is
// checked, then the request is carried out, and only a live flight reaches move.
void tick(double now, float dt) {
  g.now = now;
  if (ui::hotkeyPressed(kHotkey)) {
    // Turning off is always allowed; turning on is refused while the freecam is on.
    if (g.request || !freecam::isActive()) {
      g.request = !g.request;
    } else {
      g.request = false;
      util::notify("Turn the freecam off first");
    }
    if (!freecam::isActive()) util::notify(g.request ? "Noclip on" : "Noclip off");
  }
  if (g.request && freecam::isActive()) {
    g.request = false;
    util::notify("Noclip off: the freecam is on");
  }
  if (g.releaseDeadline != 0) {
    const game::Entity t = g.releasedTarget;
    if (!game::entityExists(t) || !pcall::yes(pid::kInAir, t) || now >= g.releaseDeadline) endRelease();
  }
  const game::Entity ped = game::playerPed();
  if (g.request && !g.active) {
    // No ped yet: the request stays, and a later tick picks it up.
    if (ped.zero()) return;
    loadSettings();
    const game::Entity v = game::playerVehicle();
    if (!v.zero())
      apply(v, ped);
    else
      apply(ped, {});
    g.active = true;
    writeActive(1);
  } else if (!g.request && g.active) {
    stop();
    return;
  }
  if (!g.active || ped.zero()) return;
  if (pcall::yes(pid::kEntityDead, ped)) {
    // Without clearing the request, the next tick would start noclip again on the dead ped.
    g.request = false;
    stop();
    return;
  }
  const game::Entity v = game::playerVehicle();
  const game::Entity want = v.zero() ? ped : v;
  // Getting into or out of a vehicle in flight, or losing the target, changes which entity is held
  // without ending noclip.
  if (want != g.target || !game::entityExists(g.target)) {
    release();
    apply(want, v.zero() ? game::Entity{} : ped);
  }
  pads::keepInputFromGame(ui::isOpen() ? 3 : 1);
  pads::keepPadFromGame(false);
  move(dt);
}

void drawHud() {
  if (!g.active || !phud::shown()) return;
  phud::drawBox(util::format(
      "NOCLIP   speed %.1fx   |   WASD move  Space/Ctrl up/down  Shift fast  Alt slow  %s exit", g_speed,
      ui::hotkeyKeyName(ui::hotkeyKey(kHotkey)).c_str()));
}

// The flag outlived the state that set it, so what was held isn't known here: the player's current
// vehicle and ped are put right instead.
void recoverAfterReload() {
  int active = 0;
  if (!phud::readState("noclip_active", &active) || active == 0) return;
  const game::Entity v = game::playerVehicle();
  if (!v.zero()) {
    restore(v, false);
    pcall::word(pid::kSetInvincible, v, false);
  }
  const game::Entity ped = game::playerPed();
  if (!ped.zero()) {
    restore(ped, true);
    if (!player::options().godMode) pcall::word(pid::kSetInvincible, ped, false);
  }
  writeActive(0);
  util::log("recovered after an unload during noclip");
}

void addRows(int32_t page) {
  loadSettings();
  ui::Menu& m = ui::page(page);
  m.addToggle("Noclip", &g.request,
              "Fly through anything, on foot or in a vehicle. WASD moves where you look, Space / Ctrl up and down, "
              "Shift fast. Turn it off to drop where you are.",
              [] {
                if (g.request && freecam::isActive()) {
                  g.request = false;
                  util::notify("Turn the freecam off first");
                }
              })
      .noRemember();
  m.addFloat("Noclip Speed", &g_speed, 0.1f, 10.0f, 0.1f, "%.1fx", "Base speed 10 m/s times this. Shift x4, Alt x0.25.",
             [] { saveSettings(); });
  m.addInt("Noclip Transparency", &g_transparency, 0, 100, 10, "%d%%",
           "How see-through you and your vehicle are while flying. 0: solid.", [] {
             saveSettings();
             // Makes the next move apply the new value at once instead of up to half a second
             // later.
             if (g.active) g.nextRefresh = 0;
           });
  settings::addHotkeyRow(page, kHotkey, "Noclip Hotkey");
}

// stop fills in the released target and the deadline, so it comes first; endRelease clears them,
// so it comes after onGround. A target still falling from an earlier flight is dealt with too, as
// its deadline is not 0.
int putDown() {
  g.request = false;
  if (g.active) stop();
  if (g.releaseDeadline == 0) return -1;
  const int down = onGround(g.releasedTarget);
  endRelease();
  return down;
}

void shutdown() {
  const bool flying = g.active;
  const int down = putDown();
  if (down < 0) return;
  util::log("noclip: a reload came while %s: %s", flying ? "flying" : "the player was still falling",
            down == 3   ? "nothing under it: put on the ground over it"
            : down == 2 ? "put on the water under it"
            : down == 1 ? "put on the ground under it"
            : flying    ? "put down where it is"
                        : "no longer invincible");
}

void tickStep(double now, float dt) { tick(now, dt); }
void drawHudStep(double, float) { drawHud(); }
void recoverStep(double, float) { recoverAfterReload(); }

void resetForTests() {
  g = State{};
  // Cleared so that the next loadSettings reads the file again instead of keeping the defaults set
  // here.
  g_loaded = false;
  g_speed = 1.0f;
  g_transparency = 60;
}

}  // namespace noclip
