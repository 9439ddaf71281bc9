// The Freeze, Gravity, Ragdoll and Money Guns: what a shot hits and what
// each does to it, the floating and downed lists, and the cash landings.
#include <algorithm>

#include "core/aim.h"
#include "core/engine.h"
#include "core/jobs.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
// Turns the player's shots into effects. tickShotGuns gives a shot to at most one of freezeShot,
// gravityShot and ragdollShot, tested in that order, and lets moneyShot act beside them. The
// frozen, floating and downed lists are shared state that outlives a shot. Entities in them can
// vanish at any time, so the steps that walk the lists ask whether each still exists. floatStep
// ends every tickShotGuns call, while tickRagdollDowned has to be called by itself for downed peds
// to be released.
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;        // FREEZE_ENTITY_POSITION
constexpr uint64_t kSetDynamic = 0x09931CBB0403BB8Cull;    // SET_ENTITY_DYNAMIC
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;    // SET_PED_CAN_RAGDOLL
constexpr uint64_t kIsAPed = 0xD225B15A307E896Eull;        // IS_ENTITY_A_PED
constexpr uint64_t kIsAVehicle = 0xA03313B33C26950Bull;    // IS_ENTITY_A_VEHICLE
constexpr uint64_t kIsAnObject = 0x5C8A0210F5D85AB9ull;    // IS_ENTITY_AN_OBJECT
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;   // IS_PED_DEAD_OR_DYING
constexpr uint64_t kKnockedOut = 0xF5B6A5D706FBD80Full;    // TASK_KNOCKED_OUT
constexpr size_t kMostLandings = 8;

bool ask(uint64_t id, const Entity& e) {
  game::begin(id);
  game::push(e);
  return game::readBool(game::call());
}
bool deadOrDying(const Entity& ped) {
  game::begin(kDeadOrDying);
  game::pushAll(ped, true);
  return game::readBool(game::call());
}
Vector3 cameraCoord() {
  game::begin(kGameplayCamCoord);
  return game::readVector(game::call());
}

// Works as a switch: a target already listed is released and taken off the list, and any other is
// stopped, frozen and listed.
void freezeShot(const Entity& target) {
  for (size_t i = 0; i < guns.frozen.size(); ++i)
    if (guns.frozen[i] == target) {
      unfreeze(target);
      guns.frozen.erase(guns.frozen.begin() + (long)i);
      return;
    }
  setVelocity(target, game::makeVector3(0, 0, 0));
  game::invokeNative(kFreeze, target, true);
  guns.frozen.push_back(target);
}

void gravityShot(const Entity& target, double now) {
  // A repeat hit restarts the clock and adds no second entry. With a float time of 10, hits at 100
  // and 104 end the float at 114, not 120.
  for (Floating& f : guns.floating)
    if (f.caught.entity == target) {
      f.until = now + guns.floatTime;
      return;
    }
  const bool ped = ask(kIsAPed, target);
  if (ped) game::invokeNative(kCanRagdoll, target, true);
  // The Freeze Gun may have pinned this target, and a pinned entity couldn't rise.
  unfreeze(target);
  game::invokeNative(kSetDynamic, target, true);
  setGravity(target, false);
  guns.floating.push_back({{target, ped, 0}, now + guns.floatTime});
}

void moneyShot() {
  Vector3 hit;
  if (!aimProbe(150, &hit, nullptr)) return;
  const Vector3 cam = cameraCoord();
  const float d = game::distance(hit, cam);
  // Moves the landing 0.3 m back toward the camera, off the surface that was hit. At d = 10, k is
  // 0.03, so each axis moves 3% of the way. The 0.5 m limit avoids dividing by almost nothing and
  // moving past the camera.
  if (d > 0.5f) {
    const float k = 0.3f / d;
    hit = game::makeVector3(hit.x + (cam.x - hit.x) * k, hit.y + (cam.y - hit.y) * k, hit.z + (cam.z - hit.z) * k);
  }
  // Landings beyond the eighth waiting one are dropped.
  if (money.landing.size() < kMostLandings) money.landing.push_back(hit);
  if (money.busy || money.landing.empty()) return;
  // Set before the job is queued so that a second shot can't queue another. If queueing fails the
  // flag is taken back, and the landing stays listed for a later shot to try again.
  money.busy = true;
  if (!jobs::enqueue("Money Gun", dropCash)) money.busy = false;
}

void floatStep(double now) {
  // The index moves on only when nothing was erased, because erasing shifts the next entry into
  // slot i.
  for (size_t i = 0; i < guns.floating.size();) {
    Floating& f = guns.floating[i];
    const bool exists = game::entityExists(f.caught.entity);
    if (!exists || now >= f.until) {
      if (exists) setGravity(f.caught.entity, true);
      guns.floating.erase(guns.floating.begin() + (long)i);
      continue;
    }
    // The left side is the time since the last hit. With a float time of 10 and 9 s left it is 1,
    // so the target still rises at full lift. From 1.5 s on it gets 8%: a lift of 5 becomes 0.4.
    const bool rising = guns.floatTime - (f.until - now) < 1.5;
    carry(f.caught, game::makeVector3(0, 0, rising ? guns.lift : 0.08f * guns.lift), now);
    ++i;
  }
  std::vector<Entity>& frozen = guns.frozen;
  frozen.erase(std::remove_if(frozen.begin(), frozen.end(), [](const Entity& e) { return !game::entityExists(e); }),
               frozen.end());
}
}  // namespace

void tickShotGuns(double now) {
  const bool any = guns.freeze || guns.gravity || ragdoll.on || money.on;
  if (any && now >= guns.nextShot && engine::isShooting(game::playerPed())) {
    // Handles at most one shot per 0.15 s, so under 7 a second however fast the weapon fires.
    guns.nextShot = now + 0.15;
    if (guns.freeze || guns.gravity || ragdoll.on) {
      const Entity target = shotTarget();
      if (!target.zero()) {
        if (guns.freeze)
          freezeShot(target);
        else if (guns.gravity)
          gravityShot(target, now);
        else
          ragdollShot(target, now);
      }
    }
    if (money.on) moneyShot();
  }
  // Runs with all the guns off too, or things already floating would never come down.
  floatStep(now);
}

// Prefers what the 300 m probe hits and falls back to the game's free-aim target. An empty entity
// means there is nothing to act on, which the caller tests with zero().
Entity shotTarget() {
  Entity e;
  if (!aimProbe(300, nullptr, &e) || e.zero() || !game::entityExists(e)) e = game::freeAimTarget();
  if (e.zero() || !game::entityExists(e)) return {};
  if (game::isSpared(e)) return {};
  if (!ask(kIsAPed, e) && !ask(kIsAVehicle, e) && !ask(kIsAnObject, e)) return {};
  return e;
}

void ragdollShot(const Entity& target, double now) {
  if (!ask(kIsAPed, target) || deadOrDying(target)) return;
  if (ragdoll.keepAlive) shieldFor(target, now + 1.5);
  bool listed = false;
  // A ped already down only gets more time. Its recorded health stays that of the first hit, so
  // later damage doesn't lower the value to restore.
  for (Downed& d : ragdoll.downed)
    if (d.entity == target) {
      d.until = now + ragdoll.downTime;
      listed = true;
    }
  if (!listed) {
    const int health = engine::entityHealth(target);
    // Players are never knocked out or listed, but the fling below still reaches them.
    if (!engine::isPlayer(target)) {
      game::invokeNative(kCanRagdoll, target, true);
      game::invokeNative(kKnockedOut, target, int32_t(0), false);
      ragdoll.downed.push_back({target, health, now + ragdoll.downTime});
    }
  }
  fling(target, cameraCoord(), now, ragdoll.knock, 0.3f);
}

void tickRagdollDowned(double now) {
  for (size_t i = 0; i < ragdoll.downed.size();) {
    Downed& d = ragdoll.downed[i];
    if (game::entityExists(d.entity) && !deadOrDying(d.entity)) {
      const int health = engine::entityHealth(d.entity);
      // Health is put back only when it fell to 10 or less. With 200 recorded, 150 is left alone
      // and 8 becomes 200. This comes before the time check, so it also covers the last tick.
      if (health < d.health && health <= 10) engine::setEntityHealth(d.entity, d.health, Entity{});
      if (now < d.until) {
        ++i;
        continue;
      }
      engine::clearTasks(d.entity, false);
    }
    // The last entry fills the gap, so order isn't kept, and i stays put to look at the moved
    // entry next.
    ragdoll.downed[i] = ragdoll.downed.back();
    ragdoll.downed.pop_back();
  }
}

void unfreezeAll() {
  for (const Entity& e : guns.frozen)
    if (game::entityExists(e)) unfreeze(e);
  guns.frozen.clear();
}

void dropFloating() {
  for (const Floating& f : guns.floating)
    if (game::entityExists(f.caught.entity)) setGravity(f.caught.entity, true);
  guns.floating.clear();
}

}  // namespace sandbox
