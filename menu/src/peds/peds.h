// The Model Changer's model side: display names of ped models, outfit
// variants, the shared model rows and the ped spawner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/models.h"

namespace ui {
struct Menu;
}

namespace peds {

using Entity = game::Entity;
using FollowUp = std::function<void(const Entity&)>;

// The text after the first "name=" of the tags, else the pretty model name.
std::string modelTitle(const models::Model& model);
// The translated ped name of a catalogue key, else "0x%016llX".
std::string modelName(uint64_t key);
// The next (step >= 1) or previous outfit variant of a model; false without two.
bool nextOutfit(uint64_t key, int step, uint64_t* outKey, std::string* outName = nullptr);

// "Animals" or "Animals/...".
bool isAnimalCategory(const std::string& path);
// Part n of the path split at '/', empty past the end.
std::string categoryPart(const std::string& path, int n);

// Model rows built while spawn mode is on spawn; off, they change model.
bool& spawnMode();
bool& showRejected();
// One action row per listed model of the indexes matching the filter.
void addModelRows(ui::Menu& page, const std::vector<int32_t>& indexes, const std::string& filter);

// The spawner.
struct Spawn {
  uint64_t key = 0;
  std::string name;
  bool despawn = false;
  FollowUp followUp;
};
bool& despawnPrevious();
void queueSpawn(uint64_t key, const std::string& name, FollowUp followUp = nullptr);
void spawnPed(uint64_t key, const std::string& name);
void runSpawn(const Spawn& spawn);
void pruneSpawned();
const std::vector<Entity>& spawned();
const Entity& lastSpawned();
const std::string& lastSpawnedName();
void deleteLastSpawned();
void deleteAllSpawned();
// The typed text of Spawn by Model Name: "0x..." a key, else a name.
void spawnByTypedName(const std::string& typed);
void beginSpawnByName();

// The model change job (Become / Wear the look of).
void queueModelChange(uint64_t key, const std::string& name);

// The job body of every model change; look above 0 becomes that look.
void changeOrWearModel(uint64_t key, const std::string& name, int look);
// Jason (true) or Lucia through the character swap.
void becomeLead(bool isJason);
// The notice of a body change that went through: the new model's name, and
// its own looks when it has more than one.
void noteBecame(const std::string& name);

// The person the player faces: peds within radius, those in front first.
std::vector<Entity> facingFirst(float radius);
Entity facedOrNearestHuman();
Entity copyTarget();
void playAsNearestNpc();
void copyNearestNpc();
bool queueSwitchToNpc(const Entity& ped);
void switchToNpc(const Entity& ped);

// Tests: back to the state of a fresh load.
void resetState();
void resetSpawner();
void resetNearby();

}  // namespace peds
