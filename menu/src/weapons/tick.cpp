// The weapons' per-frame step and its options: the catalogue built once the
// game is ready, Infinite Ammo and No Reload, and what happens where the
// player's shots land.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/aim.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/models.h"
#include "places/bookmarks.h"
#include "ui/menu.h"
#include "weapons/ammo.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace weapons {
namespace {
constexpr uint64_t kInfiniteClip = 0x494358BE0455E1F9ull;
constexpr uint64_t kGetCurrent = 0x465FE2ABC5781BB4ull;
constexpr uint64_t kIsShooting = 0x32F80E5ECB9E97D7ull;
constexpr uint64_t kRefillCurrent = 0x543FAA0BF5D54848ull;
constexpr uint64_t kCamCoord = 0xF467A691A6ACDFDFull, kCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kLosProbe = 0x5CE1AA79C886F927ull, kShapeResult = 0xAEF704E212175383ull;
constexpr uint64_t kIsPed = 0xD225B15A307E896Eull, kSetHealth = 0x742054EA53D89812ull;
constexpr uint64_t kExplosion = 0x6256DACF8290A709ull, kScriptFire = 0xFBAFC777947C9E81ull;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;

Options g_options;
// Earliest times for the next refill and the next shot effect, on the same clock as tick's
// argument. Zero makes both due at once.
double g_nextRefill = 0, g_nextEffect = 0;
// The ped No Reload was last held on: a story character left at a switch
// gets its magazine back.
game::Entity g_clipPed;

game::Vector3 camCoord() {
  game::begin(kCamCoord);
  return game::readVector(game::call());
}
void setClip(const game::Entity& ped, bool on) { game::invokeNative(kInfiniteClip, ped, on); }

// Teleport Gun shots less than this apart are one run with one undo entry,
// the spot before its first shot, as long as nothing else changed the stack.
constexpr double kRunGap = 1.0;
// tick stores the time of the shot here before calling shotEffects, which takes no time of its
// own.
double g_shotAt = 0, g_runLastShot = -1e9;
// No real stack has this size, so the first shot can't be taken for part of a run.
size_t g_runStack = SIZE_MAX;
game::Vector3 g_runTop{};
// Size and top position together tell whether the stack changed since the last shot. Comparing
// floats exactly is fine here, since the remembered value is a copy of the same entry.
bool runStackAsLeft() {
  const std::vector<bookmarks::UndoEntry>& stack = bookmarks::undoStack();
  if (stack.size() != g_runStack || stack.empty()) return false;
  const game::Vector3& top = stack.back().position;
  return top.x == g_runTop.x && top.y == g_runTop.y && top.z == g_runTop.z;
}
// Measures from the latest shot, not the first: shots at 10.0, 10.4 and 11.2 share one entry, and
// one at 12.5 starts another. A clock that went backwards also ends the run.
void undoEntryForRun() {
  const bool goesOn = g_shotAt - g_runLastShot < kRunGap && g_shotAt >= g_runLastShot && runStackAsLeft();
  if (!goesOn) bookmarks::pushUndo();
  g_runLastShot = g_shotAt;
  g_runStack = bookmarks::undoStack().size();
  if (!bookmarks::undoStack().empty()) g_runTop = bookmarks::undoStack().back().position;
}
}  // namespace

// The live settings by reference. The menu rows and turnOffExcept work with the addresses of its
// fields, so it must stay one object for the whole session.
Options& options() { return g_options; }

void resetTickForTests() {
  g_options = Options{};
  g_nextRefill = g_nextEffect = 0;
  g_shotAt = 0, g_runLastShot = -1e9, g_runStack = SIZE_MAX, g_runTop = {};
  g_clipPed = {};
}

void tick(double now) {
  const game::Entity ped = game::playerPed();
  if (ped.zero()) return;
  // Waits for the model checks to finish and then builds once; built keeps later frames from
  // asking again.
  if (!catalogue().built && models::allChecked()) buildCatalogue();
  if (g_options.noReload) {
    // The clip setting sits on the ped, so the former one is released before the new one is held.
    // It may be gone by now, hence the existence check.
    if (g_clipPed != ped && !g_clipPed.zero() && game::entityExists(g_clipPed)) setClip(g_clipPed, false);
    g_clipPed = ped;
    setClip(ped, true);
  }
  wmods::tickGunplay(now);
  if (g_options.infiniteAmmo && now >= g_nextRefill) {
    // At most four refills a second.
    g_nextRefill = now + 0.25;
    alignas(16) uint8_t slot[16] = {};
    game::invokeNative(kGetCurrent, ped, (const void*)slot, 0, 0);
    uint32_t hash;
    memcpy(&hash, slot, 4);
    // An empty slot or bare hands have nothing to fill.
    if (hash != 0 && hash != kUnarmed) fillAmmo(ped, hash);
  }
  // The options and the time are tested first, so the native is asked only when an effect could
  // follow. Shots less than 0.08 s apart share one effect.
  if ((g_options.impactEffect != kEffectOff || g_options.oneHitKills) && now >= g_nextEffect &&
      (uint32_t)game::invokeNative(kIsShooting, ped) != 0) {
    g_nextEffect = now + 0.08;
    g_shotAt = now;
    shotEffects();
  }
}

// Finds what the crosshair covers by a probe 1000 units straight out from the camera, not from the
// gun. Both outputs are left untouched when it returns false, and entity can be zero when the hit
// was on plain scenery.
bool aimHit(game::Vector3* position, game::Entity* entity) {
  const game::Vector3 camera = camCoord();
  game::begin(kCamRot);
  game::push((int32_t)2);
  const game::Vector3 rotation = game::readVector(game::call());
  const game::Vector3 d = game::directionFromRotation(rotation);
  const game::Vector3 end = game::makeVector3(camera.x + 1000.0f * d.x, camera.y + 1000.0f * d.y,
                                              camera.z + 1000.0f * d.z);
  const int32_t handle = (int32_t)(uint32_t)game::invokeNative(kLosProbe, camera, end, -1, game::playerPed(), 7);
  alignas(16) uint8_t hit[16] = {};
  alignas(16) float at[4] = {};
  alignas(16) float normal[4] = {};
  alignas(16) game::Entity struck{};
  const int32_t result = (int32_t)(uint32_t)game::invokeNative(kShapeResult, handle, (const void*)hit,
                                                               (const void*)at, (const void*)normal,
                                                               (const void*)&struck);
  if (result != 2 || !hit[0]) return false;
  *position = game::makeVector3(at[0], at[1], at[2]);
  *entity = struck;
  return true;
}

// Works in two steps, first the one-hit kill and then the chosen impact effect, so both can apply
// to the same shot.
void shotEffects() {
  game::Vector3 at;
  game::Entity hit;
  if (!aimHit(&at, &hit)) return;
  const game::Entity ped = game::playerPed();
  // The player's own (the other story character, a car they sit in, guards,
  // the player's car) are never what a shot deletes, kills or pushes.
  const int effect = g_options.impactEffect;
  // isSpared is asked only when something would kill, delete or push the entity; other effects
  // don't use the answer.
  const bool spared = !hit.zero() && (g_options.oneHitKills || effect == kDeleteGun || effect == kForceGun) &&
                      game::isSpared(hit);
  if (g_options.oneHitKills && !hit.zero() && !spared && (uint32_t)game::invokeNative(kIsPed, hit) != 0)
    game::invokeNative(kSetHealth, hit, 0, ped, 0, 0);
  const game::Vector3 me = game::entityCoords(ped);
  if (effect == kExplosive || effect == kIncendiary) {
    const float dx = at.x - me.x, dy = at.y - me.y, dz = at.z - me.z;
    // Skips blasts too close to the player by comparing squared distances: size 1 or less needs 3
    // units, size 4 needs 6. A one-hit kill has already been done by this point.
    if (dx * dx + dy * dy + dz * dz < 9.0f * std::max(g_options.explosionSize, 1.0f)) return;
  }
  switch (effect) {
    case kExplosive:
      game::invokeNative(kExplosion, at, g_options.explosionType, g_options.explosionSize,
                         g_options.explosionSound ? 1 : 0, 0, 1.0f);
      break;
    case kIncendiary:
      game::invokeNative(kScriptFire, at, 25.0f, 0, 1.0f, 0);
      break;
    case kTeleportGun:
      // Has to come before the move, so that the entry holds the spot the player leaves.
      undoEntryForRun();
      // One unit above the hit, so the player or their vehicle doesn't end up inside the surface.
      game::setEntityCoords(game::playerVehicleOrPed(), game::makeVector3(at.x, at.y, at.z + 1.0f));
      break;
    case kDeleteGun:
      if (!hit.zero() && !spared) game::deleteEntity(hit);
      break;
    case kForceGun: {
      if (hit.zero() || spared) break;
      const game::Vector3 cam = camCoord();
      const float dx = at.x - cam.x, dy = at.y - cam.y, dz = at.z - cam.z;
      const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A hit almost at the camera gives no usable direction, and the division below would blow
      // up.
      if (length <= 0.01f) break;
      // Scales the line from camera to hit to a length of 60, whatever the distance, and then adds
      // 10 upwards. An offset of (30, 0, -40) is 50 long, so k is 1.2 and the force is (36, 0,
      // -38).
      const float k = 60.0f / length;
      game::invokeNative(kApplyForce, hit, 1, game::makeVector3(k * dx, k * dy, k * dz + 10.0f),
                         game::makeVector3(0, 0, 0), 0, 0, 1, 1, 0, 1);
      break;
    }
    default:
      break;
  }
}

void refillAllAmmo() {
  buildCatalogue();
  const game::Entity ped = game::playerPed();
  // Goes through the whole catalogue, not just what is carried. Weapons emptied by Remove All Ammo
  // are then restored separately through their own records.
  for (const Weapon& w : catalogue().weapons) fillAmmo(ped, w.hash);
  game::invokeNative(kRefillCurrent, ped);
  ammo::refillEmptied();
  util::notify("Ammo refilled");
}

void removeAllAmmo() {
  // Both go off first; otherwise the next refill, a quarter of a second later at most, would undo
  // the removal. removeAll only queues the work, so the ammo goes a little later.
  g_options.infiniteAmmo = g_options.noReload = false;
  setClip(game::playerPed(), false);
  ammo::removeAll();
}

void turnOff() {
  // Remembered before the options are cleared, so the ped is touched only if No Reload was on.
  const bool clip = g_options.noReload;
  g_options.infiniteAmmo = g_options.noReload = false;
  g_options.impactEffect = kEffectOff;
  g_options.oneHitKills = false;
  if (clip) setClip(game::playerPed(), false);
  wmods::turnOffGunplay();
}

// Asks kept about the option's address, which serves as its identity. Only No Reload is handled
// here, as its effect sits on the ped and clearing the flag alone wouldn't end it.
void turnOffExcept(bool (*kept)(const void* value)) {
  if (!g_options.noReload || kept(&g_options.noReload)) return;
  g_options.noReload = false;
  setClip(game::playerPed(), false);
}

void addOptionRows(ui::Menu& ammoPage, ui::Menu& gunModes) {
  ammoPage.addAction("Refill All Ammo", "Max ammo for every weapon.", refillAllAmmo);
  ammoPage.addToggle("Infinite Ammo", &g_options.infiniteAmmo, "Keeps the weapon in your hands full.", nullptr);
  // Turning it off must clear the ped's setting here, because tick does nothing for No Reload once
  // the flag is false. Turning it on needs no call, since tick applies it each frame.
  ammoPage.addToggle("No Reload", &g_options.noReload, "Bottomless magazine.", [] {
    if (!g_options.noReload) setClip(game::playerPed(), false);
  });
  ammoPage.addAction("Remove All Ammo",
                     "Empties every gun you carry, magazine included. Throwables are left alone. Turns Infinite Ammo "
                     "and No Reload off.",
                     removeAllAmmo);
  // The list stores the chosen index in impactEffect, so these names must stay in the order of the
  // effect constants that shotEffects switches on.
  static const std::vector<std::string> kEffects = {"Off",        "Explosive",  "Incendiary",
                                                    "Teleport Gun", "Delete Gun", "Force Gun"};
  gunModes.addList("Impact Effect", &g_options.impactEffect, kEffects, "What happens where your shots land.", nullptr);
  gunModes.addInt("Explosion Type", &g_options.explosionType, 0, 80, 1, "%d",
                  "The game's explosion type for Explosive rounds.", nullptr);
  gunModes.addFloat("Explosion Size", &g_options.explosionSize, 0.1f, 10.0f, 0.1f, "%.1fx", "Explosion scale.", nullptr);
  gunModes.addToggle("Explosion Sound", &g_options.explosionSound, "Audible explosions.", nullptr);
  gunModes.addToggle("One-Hit Kills", &g_options.oneHitKills, "Any ped you shoot dies at once.", nullptr);
}

}  // namespace weapons
