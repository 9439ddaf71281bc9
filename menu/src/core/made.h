// What the menu made in the game and keeps as a mission entity, listed by
// owner, so that nothing it made is left without an owner by a reload: the
// undo chain deletes the job helpers, hands an addon's spawns to the game and
// writes the rest to made_state.ini, where the next copy adopts them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/native.h"

namespace made {

// The owners.
constexpr const char* kObjects = "objects";  // Spawn by Hash objects
constexpr const char* kPeds = "peds";        // Ped Spawner peds
constexpr const char* kVehicles = "vehicles";  // the vehicle spawner's
constexpr const char* kSpooner = "spooner";  // what Spooner Mode spawned
constexpr const char* kClones = "clones";    // the NPC Inspector's clones
constexpr const char* kAddon = "addon";      // addon spawns
constexpr const char* kHelper = "helper";    // what a job makes and deletes (hidden peds, the self test's)
constexpr const char* kToGame = "to-game";   // made in a game ped's place: the game's at the unload

// Flags kept with an entity's row for the next copy (the Spooner's: placed
// frozen).
constexpr int kFrozen = 1;
void note(const char* list, const game::Entity& e, int flags = 0);
// The flags of a noted or adopted entity (0 when it has none).
int flagsOf(const game::Entity& e);
// A create the game had not finished when a copy went (its kind, "ped",
// "vehicle" or "object", the model, the spot asked for, and when that copy
// went: util::now seconds, kept when a later copy hands it on).
struct LateCreate {
  const char* kind;
  uint64_t model;
  game::Vector3 at;
  double time;
  // What is never taken for it: what stood by the spot when a copy went (of
  // its kind and model; one it had made would have been removed at once),
  // and what a copy handed to the game (of its model).
  std::vector<game::Entity> stays = {};
};
// How long after its copy went a late create is still looked for.
constexpr double kLateSeconds = 120.0;
// Noted for the next copy, with the entities of the model this copy hands
// to the game (at its save) added to what stays.
void noteLate(const LateCreate& c);
// The next copy: the creates the copy before it left unfinished, those of the
// last kLateSeconds (read once); the file is written again without them.
std::vector<LateCreate> adoptLate(double now);
void forget(const game::Entity& e);
// In a list of this copy, or in one the copy before left and no one adopted yet.
bool isListed(const game::Entity& e);
// The entities of a list this copy noted that still exist.
std::vector<game::Entity> listed(const char* list);
// The undo chain's step (not at process end): helpers deleted, addon spawns
// no longer mission entities, the rest written out for the next copy.
void saveBeforeUnload();
// The next copy: what the copy before it in this run of the game left in the
// list and is still in the world, noted again here (each list once).
std::vector<game::Entity> adopt(const char* list);
// Tests: the entities a list holds, gone ones too (no game call).
std::vector<game::Entity> entriesForTests(const char* list);
// Tests: everything forgotten, the file read again at the next adopt.
void resetForTests();

}  // namespace made
