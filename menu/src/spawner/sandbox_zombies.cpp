// Zombie Mode: a share of the peds around the player fist-fights the others
// (and the player).
#include <algorithm>
#include <cstdlib>

#include "core/engine.h"
#include "core/world.h"
#include "spawner/sandbox_state.h"

namespace sandbox {

namespace {
constexpr uint64_t kIsAPlayer = 0x73934974EDACB3CBull;     // IS_PED_A_PLAYER
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;   // IS_PED_DEAD_OR_DYING
constexpr uint64_t kUnarmed = 0x12D191DEF700EF66ull;       // the ped's default unarmed weapon
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;    // SET_CURRENT_PED_WEAPON
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull;   // SET_BLOCKING_OF_NON_TEMPORARY_EVENTS
constexpr uint64_t kCombatAttrib = 0xF86A1FE660886B8Cull;  // SET_PED_COMBAT_ATTRIBUTES
constexpr uint64_t kTaskCombat = 0xF8453B7B0E991B7Bull;    // TASK_COMBAT_PED
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;    // CLEAR_PED_TASKS
constexpr size_t kMostZombies = 40;

bool deadOrDying(const Entity& ped) {
  game::begin(kDeadOrDying);
  game::pushAll(ped, true);
  return game::readBool(game::call());
}
bool isPlayer(const Entity& ped) {
  game::begin(kIsAPlayer);
  game::push(ped);
  return game::readBool(game::call());
}
void turn(const Entity& ped) {
  game::begin(kUnarmed);
  game::push(ped);
  const uint32_t fists = (uint32_t)game::call()[0];
  if (fists) game::invokeNative(kSetCurrent, ped, fists, 1, 0, 0, 0, 0);
  game::invokeNative(kBlockEvents, ped, true);
  game::invokeNative(kCombatAttrib, ped, int32_t(46), true);
  game::invokeNative(kCombatAttrib, ped, int32_t(5), true);
}

// A turned ped that leaves the list gets its own reactions back.
void letGo(const Zombie& z) {
  if (!z.turned || !game::entityExists(z.ped) || deadOrDying(z.ped)) return;
  game::invokeNative(kBlockEvents, z.ped, false);
  game::invokeNative(kClearTasks, z.ped, false, false);
}
}  // namespace

void releaseZombies() {
  for (const Zombie& z : zombies.list) letGo(z);
  zombies.list.clear();
}

void tickZombies(double now) {
  if (!zombies.on || now < zombies.nextScan) return;
  zombies.nextScan = now + 1;
  std::vector<Zombie>& list = zombies.list;
  // The list follows the player: peds gone, out of Range or now the player's
  // own leave it, so the peds around are split as the player moves on. One
  // now the player's own (a recruit) is theirs to hold: not let go.
  const Vector3 here = game::entityCoords(game::playerPed());
  const game::Spared spared = game::sparedNow();
  std::vector<Zombie> kept;
  for (const Zombie& z : list) {
    if (!game::entityExists(z.ped)) continue;
    if (game::isSpared(z.ped, spared)) continue;
    if (game::distance(game::entityCoords(z.ped), here) > zombies.range) {
      letGo(z);
      continue;
    }
    kept.push_back(z);
  }
  list.swap(kept);
  for (const Target& t : nearbyTargets(zombies.range, 1)) {
    if (list.size() >= kMostZombies) break;
    if (std::any_of(list.begin(), list.end(), [&](const Zombie& z) { return z.ped == t.entity; })) continue;
    if (isPlayer(t.entity) || deadOrDying(t.entity)) continue;
    const bool turned = rand() % 100 < zombies.share;
    if (turned) turn(t.entity);
    list.push_back({t.entity, turned});
  }
  const Entity me = game::playerPed();
  const Vector3 mine = game::entityCoords(me);
  for (const Zombie& z : list) {
    if (!z.turned || deadOrDying(z.ped)) continue;
    const Vector3 at = game::entityCoords(z.ped);
    Entity target;
    float best = 0;
    if (zombies.includesYou) target = me, best = game::distance(at, mine);
    for (const Zombie& o : list) {
      if (o.turned || deadOrDying(o.ped)) continue;
      const float d = game::distance(at, game::entityCoords(o.ped));
      if (target.zero() || d < best) target = o.ped, best = d;
    }
    if (!target.zero() && !engine::isInCombatWith(z.ped, target)) game::invokeNative(kTaskCombat, z.ped, target, 0, 0);
  }
}

}  // namespace sandbox
