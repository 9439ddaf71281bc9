// The Sandbox's per-frame step, what it makes in the game (entities and
// looped effects), the shared moves and switching everything off.
#include <algorithm>
#include <cstdlib>

#include "core/engine.h"
#include "core/aim.h"
#include "core/clock.h"
#include "core/world.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "vehicles/vehicles.h"

namespace sandbox {

namespace {
// Runs the Sandbox once per frame and undoes its effects when it is switched off. tick stores the
// frame's time, then steps the toys in a fixed order, provided the player's ped exists. launch,
// shieldFor and startEffectAt add records to shared lists; launchStep and shieldStep then renew or
// expire theirs frame by frame, and stopEffect takes an effect's handle out again. allOff ends the
// toys and hands back what they hold, and shutdown is the same call.
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;           // FREEZE_ENTITY_POSITION
constexpr uint64_t kSetDynamic = 0x09931CBB0403BB8Cull;       // SET_ENTITY_DYNAMIC
constexpr uint64_t kActivatePhysics = 0x0F1DF8CF8EFCEE52ull;  // ACTIVATE_PHYSICS
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;      // SET_ENTITY_VELOCITY
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;       // APPLY_FORCE_TO_ENTITY
constexpr uint64_t kHasGravity = 0x5EF7C058F31248D7ull;       // SET_ENTITY_HAS_GRAVITY
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ull;       // SET_ENTITY_INVINCIBLE
constexpr uint64_t kIsAPed = 0xD225B15A307E896Eull;           // IS_ENTITY_A_PED
constexpr uint64_t kIsAVehicle = 0xA03313B33C26950Bull;       // IS_ENTITY_A_VEHICLE
constexpr uint64_t kIsAPlayer = 0x73934974EDACB3CBull;        // IS_PED_A_PLAYER
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ull;        // IS_PED_RAGDOLL
constexpr uint64_t kPtfxLoaded = 0x6EC70A299A448D0Dull;       // HAS_NAMED_PTFX_ASSET_LOADED
constexpr uint64_t kPtfxRequest = 0x43F2B1700D4DCAC4ull;      // REQUEST_NAMED_PTFX_ASSET
constexpr uint64_t kUsePtfx = 0x3DCB22ED5EF24F80ull;          // USE_PARTICLE_FX_ASSET
constexpr uint64_t kLoopedAt = 0x98DF1D7AC33CD18Cull;         // looped effect at a position
constexpr uint64_t kStopLooped = 0xF774ECC4DD68F0C5ull;       // STOP_PARTICLE_FX_LOOPED
constexpr uint64_t kRemovePtfx = 0x863676D6BA6A670Aull;       // REMOVE_PARTICLE_FX
constexpr uint64_t kFreeAiming = 0xB41E31626C906982ull;       // IS_PLAYER_FREE_AIMING
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;      // IS_PED_DEAD_OR_DYING
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;       // CLEAR_PED_TASKS
constexpr uint32_t kEffectAsset = 0xC27BFEA1u;

// Time given to the latest tick. Negative means no frame has run since load or resetClock, and
// frameNow then reads the clock instead.
double g_now = -1;

bool askBool(uint64_t id, const Entity& e) {
  game::begin(id);
  game::push(e);
  return game::readBool(game::call());
}
// remove only shifts the other handles forward, so the erase is what shortens the list. A handle
// that isn't listed changes nothing.
void dropEffect(int handle) { effects.erase(std::remove(effects.begin(), effects.end(), handle), effects.end()); }

void forceFieldStep(double now) {
  if (!field.on || now < nextPulse) return;
  // Counted from this frame, not from the last due time, so a long frame is followed by one pulse
  // and not by a burst: after a pulse at 10.00 the next comes at 10.10 or later.
  nextPulse = now + 0.1;
  const Vector3 p = game::entityCoords(game::playerPed());
  for (const Target& t : nearbyTargets(field.radius, field.affects)) pushAway(t, p, field.radius, field.strength, 0.15f);
}

void droppingStep(double now) {
  for (size_t i = 0; i < dropping.size();) {
    const Dropping& d = dropping[i];
    // An entry lasts until its deadline passes, its entity is gone or it has sunk more than 2
    // below the stored height: with height 50 it leaves the list once z is under 48. Until then
    // the fall speed is set to 12 afresh in each frame.
    if (now <= d.deadline && game::entityExists(d.entity) && game::entityCoords(d.entity).z >= d.height - 2) {
      unfreeze(d.entity);
      game::invokeNative(kSetDynamic, d.entity, true);
      game::invokeNative(kActivatePhysics, d.entity);
      setVelocity(d.entity, game::makeVector3(0, 0, -12));
      ++i;
      continue;
    }
    // The last entry fills the gap, as order doesn't matter here. i stays put, so the moved entry
    // is checked next.
    dropping[i] = dropping.back();
    dropping.pop_back();
  }
}

void keepThemAlive(double now) {
  if (!ragdoll.on || !ragdoll.keepAlive) return;
  // The game's own aim target comes first. Only when there is none, and the player is free aiming,
  // does a 150 long ray from the camera look for one.
  Entity e = game::freeAimTarget();
  if (e.zero()) {
    game::begin(kFreeAiming);
    game::push(int32_t(game::playerIndex()));
    if (game::readBool(game::call())) aimProbe(150, nullptr, &e);
  }
  // Renewed in every frame of aiming, so protection runs out one second after the last of them.
  // shieldFor turns away whatever isn't a ped it may shield.
  if (!e.zero()) shieldFor(e, now + 1);
}

void shieldStep(double now) {
  for (size_t i = 0; i < shields.size();) {
    const Shield& s = shields[i];
    const bool exists = game::entityExists(s.entity);
    if (exists && now < s.until) {
      ++i;
      continue;
    }
    // The flag is cleared only on an entity that still exists, but the record goes either way. A
    // shield until 21.0 is already over in a frame at exactly 21.0.
    if (exists) setInvincible(s.entity, false);
    shields.erase(shields.begin() + (long)i);
  }
}

void launchStep(double now) {
  for (size_t i = 0; i < launches.size();) {
    const Launch& l = launches[i];
    if (now <= l.until && game::entityExists(l.entity)) {
      // Velocity is set again in each frame until the entry's time is up, which holds the launch
      // speed against whatever would slow the entity at the start.
      unfreeze(l.entity);
      setVelocity(l.entity, l.velocity);
      ++i;
      continue;
    }
    launches.erase(launches.begin() + (long)i);
  }
}
}  // namespace

void resetClock() { g_now = -1; }
void setInvincible(const Entity& e, bool on) { game::invokeNative(kInvincible, e, on); }
void setGravity(const Entity& e, bool on) { game::invokeNative(kHasGravity, e, on); }
void unfreeze(const Entity& e) { game::invokeNative(kFreeze, e, false); }
void setVelocity(const Entity& e, const Vector3& v) { game::invokeNative(kSetVelocity, e, v); }
bool godMode() { return player::options().godMode; }
// Code running between frames gets the last frame's time, so times it stores compare evenly with
// the now that the steps receive.
double frameNow() { return g_now >= 0 ? g_now : util::now(); }

void tick(double now) {
  // Set before the ped check, so frameNow keeps moving while there is no player ped. The timed
  // lists just wait then, and overdue entries are dealt with in the first full step.
  g_now = now;
  if (!game::entityExists(game::playerPed())) return;
  forceFieldStep(now);
  tickInverter(now);
  vehicleGunTick(now);
  rainTick(carRain, now);
  rainTick(pedRain, now);
  droppingStep(now);
  meteorTick(now);
  tickEject(now);
  tickTornado(now);
  tickHole(now);
  tickHeld(now);
  tickFireTrail(now);
  tickShotGuns(now);
  chainTick(now);
  tickPunch(now);
  tickIgnition(now);
  tickRagdollDowned(now);
  // Must come before shieldStep: a shield due to expire in this frame is extended first if its ped
  // is still aimed at, and so never flickers off.
  keepThemAlive(now);
  shieldStep(now);
  tickQuake(now);
  tickLowGravity(now);
  tickSlam(now);
  tickZombies(now);
  // Late in the order, so a launch queued earlier in the same frame already gets its velocity held
  // here.
  launchStep(now);
  tickTornadoEffects(now);
  tickHoleEffects(now);
  saveState(now);
  drawTornado(now);
  drawHole(now);
}

void tickStep(double now, float) { tick(now); }

namespace {
// The one in use, and a car someone the menu leaves alone sits in, stay
// listed; nobody is moved to see.
bool staysListed(const Entity& e, const Entity& mine) {
  if (!game::entityExists(e)) return false;
  return e == mine || carriesSomeoneKept(e);
}
}  // namespace

// The vehicle test comes first, so the vehicles module is asked only about vehicles. Its qualifier
// is needed: without it this function would call itself.
bool carriesSomeoneKept(const Entity& e) { return askBool(kIsAVehicle, e) && vehicles::carriesSomeoneKept(e); }

bool removeListed(Entity e) {
  if (askBool(kIsAVehicle, e)) vehicles::emptyForRemoval(e);
  return game::deleteEntity(e);
}

void trimOldest(std::deque<Entity>& list, int keep) {
  // With keep 20 and 23 entries, one of them the player's car, keep becomes 21: the two oldest
  // others go, which leaves 20 and the car.
  const Entity mine = game::playerVehicle();
  // Those that stay are kept over the cap: the others keep their number.
  for (const Entity& e : list) keep += staysListed(e, mine);
  // Walks from the front, the oldest end. Entries whose entity is already gone count towards the
  // size too, and are dropped without a delete when reached.
  for (auto it = list.begin(); (int)list.size() > keep && it != list.end();) {
    if (staysListed(*it, mine)) {
      ++it;
      continue;
    }
    // Copied first, because erase destroys the element that the iterator points at.
    Entity old = *it;
    it = list.erase(it);
    if (game::entityExists(old)) removeListed(old);
  }
}

int removeAllListed(std::deque<Entity>& list) {
  const Entity mine = game::playerVehicle(), me = game::playerPed();
  int count = 0;
  for (auto it = list.begin(); it != list.end();) {
    if (staysListed(*it, mine)) {
      ++it;
      continue;
    }
    Entity e = *it;
    it = list.erase(it);
    // The player's own ped is struck off the list but not deleted. An entry is gone from the list
    // even if its delete fails; only successful deletes are counted.
    if (game::entityExists(e) && !(e == me) && removeListed(e)) ++count;
  }
  return count;
}

// Unfreezing and waking the physics come before the velocity, which a frozen or sleeping body
// would not follow. The entry then lets launchStep hold the speed for 0.3 s. Launching the same
// entity again adds a second entry; being later in the list, it is applied last and wins.
void launch(const Entity& e, const Vector3& velocity) {
  game::invokeNative(kFreeze, e, false);
  game::invokeNative(kSetDynamic, e, true);
  game::invokeNative(kActivatePhysics, e);
  setVelocity(e, velocity);
  launches.push_back({e, velocity, frameNow() + 0.3});
}

void push(const Entity& e, const Vector3& force) {
  game::invokeNative(kApplyForce, e, int32_t(1), force, game::makeVector3(0, 0, 0), int32_t(0), false, true, true,
                     false, true);
}

// Doesn't wait for loading: the first call requests the asset and returns false, so callers have
// to try again in a later frame.
bool effectAssetReady() {
  game::begin(kPtfxLoaded);
  game::push(kEffectAsset);
  if (game::readBool(game::call())) return true;
  game::invokeNative(kPtfxRequest, kEffectAsset);
  return false;
}

// Returns 0 while the asset is still loading, so a caller can simply try again. Only positive
// handles are listed in effects.
int startEffectAt(uint32_t effect, const Vector3& position, float scale) {
  if (!effectAssetReady()) return 0;
  // Selects the asset for the next effect started, so it has to be repeated right before each
  // start.
  game::invokeNative(kUsePtfx, kEffectAsset);
  game::begin(kLoopedAt);
  game::pushAll(effect, position, game::makeVector3(0, 0, 0), scale, false, false, false, false, int32_t(0));
  const int handle = game::readInt(game::call());
  if (handle > 0) effects.push_back(handle);
  return handle;
}

// Leaves the effects list alone, unlike stopEffect, so calling it can't upset a loop over that
// list.
void removeEffect(int handle) {
  game::invokeNative(kStopLooped, int32_t(handle), false);
  game::invokeNative(kRemovePtfx, int32_t(handle), false);
}

// Takes the owner's handle by reference and zeroes it, so a second call does nothing.
void stopEffect(int& handle) {
  if (handle < 1) return;
  game::invokeNative(kStopLooped, int32_t(handle), false);
  dropEffect(handle);
  handle = 0;
}

void shieldFor(const Entity& e, double until) {
  // Players and bodyguards are left out because the end of a shield clears invincibility outright,
  // whoever had set it.
  if (!game::entityExists(e) || !askBool(kIsAPed, e) || askBool(kIsAPlayer, e) || bodyguards::isGuard(e)) return;
  for (Shield& s : shields)
    if (s.entity == e) {
      // A shield is only ever lengthened: one until 21.0 stays so when 20.5 is asked for.
      s.until = std::max(s.until, until);
      return;
    }
  setInvincible(e, true);
  shields.push_back({e, until});
}

void endShields() {
  for (const Shield& s : shields)
    if (game::entityExists(s.entity)) setInvincible(s.entity, false);
  shields.clear();
}

// A ped still on its feet gets a shove at most every 0.6 s, with 0.3 of the sideways speed and a
// fixed lift: velocity (20, 0, 5) becomes force (6, 0, 6). Vehicles and peds already in ragdoll
// take the full velocity at each call.
void carry(Caught& record, const Vector3& velocity, double now) {
  if (record.isPed && !askBool(kIsRagdoll, record.entity)) {
    if (now - record.lastPush > 0.6) {
      push(record.entity, game::makeVector3(0.3f * velocity.x, 0.3f * velocity.y, 6));
      record.lastPush = now;
    }
    return;
  }
  unfreeze(record.entity);
  setVelocity(record.entity, velocity);
}

// Evenly spread from -x to x in 2001 steps: for x = 4, a remainder of 500 gives (0.5 - 1) * 4 =
// -2.
float randomSpread(float x) { return (float(rand() % 2001) / 1000.0f - 1.0f) * x; }

// Result 2 is the one that counts as a hit. hitPosition may be null, and is left untouched when
// nothing is hit.
bool probeLine(const Vector3& from, const Vector3& to, int flags, const Entity& ignore, Vector3* hitPosition,
               Entity* hitEntity) {
  engine::Vector3 hit{};
  if (engine::lineOfSight(game::toEngine(from), game::toEngine(to), ignore, &hit, hitEntity, flags) != 2) return false;
  if (hitPosition) *hitPosition = game::fromEngine(hit);
  return true;
}

// Switches go off before the things they drive are released. Settings such as radius and speed
// keep their values.
void allOff() {
  const bool landing = ejector.landing;
  field.on = inverter.on = launcher.on = pedRain.on = carRain.on = meteor.on = false;
  const Entity me = game::playerPed();
  // God Mode relies on the same invincibility flag, so the flag is cleared only when that option
  // is off. The slam's part below follows the same rule.
  if (landing && !godMode()) setInvincible(me, false);
  ejector.landing = false;
  ejector.blowAt = 0;
  ejector.toBlow = {};
  endEject();
  tornado.on = false;
  tornado.placed = false;
  stopSlots(tornado.slots);
  releaseCaught(tornado.caught);
  tornado.thrown.clear();
  hole.on = false;
  hole.placed = false;
  stopSlots(hole.slots);
  releaseCaught(hole.caught);
  dropHeld();
  trail.on = false;
  putOutTrail();
  chain.on = false;
  chain.pending.clear();
  punch.shockwave = punch.on = ignite.on = false;
  // Has to come before the clear, which throws away the records holding the handles.
  for (Burning& b : ignite.burning) stopEffect(b.effect);
  ignite.burning.clear();
  punch.flings.clear();
  zombies.on = false;
  releaseZombies();
  guns.gravity = guns.freeze = false;
  unfreezeAll();
  ragdoll.on = false;
  endShields();
  for (const Downed& d : ragdoll.downed) {
    game::begin(kDeadOrDying);
    game::pushAll(d.entity, true);
    // Only the living have their tasks cleared; the dead are left as they lie.
    if (!game::readBool(game::call())) game::invokeNative(kClearTasks, d.entity, false, false);
  }
  ragdoll.downed.clear();
  money.on = false;
  money.landing.clear();
  quake.on = false;
  lowgrav.on = false;
  restoreLowGravity();
  if (slam.invincible && !godMode()) setInvincible(me, false);
  slam.fallStart = -1;
  slam.armedUntil = 0;
  slam.invincible = false;
  dropFloating();
  launcher.waiting.clear();
  emptyMagazine();
  dropInverted();
  // The rain's and the gun's models at once: after Unload (or at a reload)
  // the frame step that would queue their release never runs again.
  for (std::vector<uint64_t>* keys : {&carRain.models, &pedRain.models, &launcher.models}) {
    releaseModels(*keys);
    keys->clear();
  }
  // Back to the load value, which is no valid kind or class, since the models these lists stood
  // for have just been released.
  carRain.loadedKind = pedRain.loadedKind = -1;
  launcher.modelsClass = -1;
}

void shutdown() { allOff(); }

}  // namespace sandbox
