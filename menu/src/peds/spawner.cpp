// The ped spawner: peds 3 m in front of the player, facing them, and the
// list of what it made.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/create.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/made.h"
#include "core/engine.h"
#include "core/hookapi.h"
#include "core/text.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "player/bodyguards.h"
#include "ui/textentry.h"

namespace peds {

namespace {
// Makes peds in front of the player and keeps track of them so they can be deleted later. Requests
// from model rows, typed names and saved NPCs pass through queueSpawn, which fills a Spawn and
// queues runSpawn as a job. g_spawned holds the peds oldest first, and g_last with g_lastName
// remembers the newest. pruneSpawned brings the list up to date before it is counted, extended or
// deleted from.
bool g_despawn = false;
std::vector<Entity> g_spawned;
// May name a ped that is gone by now, so its users test that it exists.
Entity g_last{};
std::string g_lastName;

bool same(const Entity& a, const Entity& b) { return a == b; }
// Applied on each path that deletes: the player's own ped and the bodyguards are left alone even
// if they were spawned here.
bool spared(const Entity& e) { return same(e, game::playerPed()) || bodyguards::isGuard(e); }
}  // namespace

bool& despawnPrevious() { return g_despawn; }
const std::vector<Entity>& spawned() { return g_spawned; }
const Entity& lastSpawned() { return g_last; }
const std::string& lastSpawnedName() { return g_lastName; }

void pruneSpawned() {
  // The peds the copy before a reload spawned join the list, oldest first.
  const std::vector<Entity> left = made::adopt(made::kPeds);
  // Put at the front to keep the oldest first; the next step then drops those that no longer
  // exist, adopted ones included.
  g_spawned.insert(g_spawned.begin(), left.begin(), left.end());
  g_spawned.erase(std::remove_if(g_spawned.begin(), g_spawned.end(),
                                 [](const Entity& e) { return !game::entityExists(e); }),
                  g_spawned.end());
}

void queueSpawn(uint64_t key, const std::string& name, FollowUp followUp) {
  Spawn s;
  s.key = key;
  s.name = name;
  // Settled at the press, not when the job runs. It must stay above the move below, after which
  // followUp can no longer be relied on.
  s.despawn = g_despawn && !followUp;
  s.followUp = std::move(followUp);
  jobs::enqueue(util::format("Spawning %s", name.c_str()).c_str(), [s] { runSpawn(s); });
}

void spawnPed(uint64_t key, const std::string& name) { queueSpawn(key, name); }

void runSpawn(const Spawn& s) {
  const char* name = s.name.c_str();
  // The result is only logged; whether to go on depends on the ped test. From here on each way out
  // has to release the model.
  const bool loaded = game::loadModel(s.key, 6000);
  const bool ped = game::isPedModel(s.key);
  util::log("ped spawn \"%s\": key 0x%016llX loaded %d ped %d", name, (unsigned long long)s.key, loaded, ped);
  if (!ped) {
    game::releaseModel(s.key);
    util::notify("%s is not a ped model in this game build", name);
    return;
  }
  const Entity player = game::playerPed();
  if (!game::entityExists(player)) {
    game::releaseModel(s.key);
    return;
  }
  game::Vector3 at = game::offsetFromEntity(player, 0, 3, 0);
  // The first ground under the spot (a step up counts), never the roof over it.
  float ground = 0;
  // Looks down from 1 m above the spot and takes ground less than 4 m below it. At height 10 the
  // search starts at 11: ground at 6.5 is used, ground at 5 is not and the ped keeps height 10.
  if (game::surfaceBelow(game::makeVector3(at.x, at.y, at.z + 1.0f), &ground, nullptr) && ground > at.z - 4)
    at.z = ground;
  // Headings are degrees: turned half round, the ped faces the player.
  const float heading = std::fmod(game::entityHeading(player) + 180.0f, 360.0f);
  Entity made{};
  if (game::createPed(s.key, at, heading, &made)) {
    game::releaseModel(s.key);
  } else if (vspawn::gaveUp()) {
    game::releaseModel(s.key);
    // Pruned first so that the number in the notice counts only peds that still exist.
    pruneSpawned();
    util::notify(
        "The game hasn't made %s yet and it won't be added later: it may have no room for more people (%zu spawned: "
        "Ped Spawner > Delete All Spawned).",
        name, g_spawned.size());
    return;
  } else {
    util::log("ped spawn \"%s\": first attempt failed, retrying once", name);
    // One more attempt after a short wait, with the model asked for again; a second failure ends
    // the spawn.
    hookapi::scriptWait(250);
    game::loadModel(s.key, 2000);
    const bool again = game::createPed(s.key, at, heading, &made);
    game::releaseModel(s.key);
    if (!again) {
      util::notify("Couldn't spawn %s (Torvalen.log)", name);
      return;
    }
  }
  if (!game::entityExists(made)) {
    util::notify("Couldn't spawn %s (Torvalen.log)", name);
    return;
  }
  engine::setMissionEntity(made);
  engine::setEntityHeading(made, heading);
  // The previous ped goes only now that the new one exists, so a failed spawn doesn't cost the
  // player the old one.
  if (s.despawn && game::entityExists(g_last) && !same(g_last, made) && !spared(g_last)) {
    // The deletion is given gone; old keeps the handle for the existence test, the list and the
    // log.
    const Entity old = g_last;
    Entity gone = g_last;
    // A ped the game keeps stays listed, so Delete All Spawned can try again.
    if (game::deleteEntity(gone) && !game::entityExists(old))
      g_spawned.erase(std::remove_if(g_spawned.begin(), g_spawned.end(), [&](const Entity& e) { return same(e, old); }),
                      g_spawned.end());
    else
      util::log("ped spawn: %s refused deletion", game::entityLogText(old).c_str());
  }
  // Before the push, so that adopted peds come ahead of the new one.
  pruneSpawned();
  g_spawned.push_back(made);
  made::note(made::kPeds, made);
  g_last = made;
  g_lastName = s.name;
  npc::select(made);
  util::notify("Spawned %s", name);
  // Runs last, when the ped is already listed and set as the last spawned.
  if (s.followUp) s.followUp(made);
}

void deleteLastSpawned() {
  pruneSpawned();
  // A last ped that has become a guard is passed over, and the player reads that there is nothing
  // to delete.
  if (game::entityExists(g_last) && !spared(g_last)) {
    Entity gone = g_last;
    // The call's answer alone is not enough; the ped must also be gone.
    if (!game::deleteEntity(gone) || game::entityExists(g_last)) {
      util::log("ped spawn: %s refused deletion", game::entityLogText(g_last).c_str());
      util::notify("Couldn't delete %s (Torvalen.log)", g_lastName.c_str());
      return;
    }
    pruneSpawned();
    util::notify("Deleted %s", g_lastName.c_str());
    return;
  }
  util::notify("Nothing to delete");
}

void deleteAllSpawned() {
  // Also takes in peds left from before a reload, so they are deleted with the rest.
  pruneSpawned();
  int deleted = 0;
  for (Entity e : g_spawned)
    if (game::entityExists(e) && !spared(e) && game::deleteEntity(e)) ++deleted;
  g_spawned.clear();
  g_last = {};
  // Counts what went, not the list: guards and the player stay.
  if (deleted)
    util::notify("Deleted %d spawned peds", deleted);
  else
    util::notify("No spawned peds to delete");
}

void spawnByTypedName(const std::string& typed) {
  const std::string text = util::trim(typed);
  if (text.empty()) return;
  uint64_t key = 0;
  // "0x1F" is read as the key 31. A bare "0x" is too short for this and is hashed as a name.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    key = strtoull(text.c_str() + 2, nullptr, 16);
  else
    key = util::nameHash(text);
  // The typed text also serves as the ped's name in the notices.
  queueSpawn(key, text);
}

void beginSpawnByName() { ui::beginTextEntry(i18n::tr("Model name or 0x key:"), "", spawnByTypedName); }

// Only forgets the peds; those in the world are not deleted.
void resetSpawner() {
  g_despawn = false;
  g_spawned.clear();
  g_last = {};
  g_lastName.clear();
}

}  // namespace peds
