// The Model Changer: display names of ped models, outfit variants, the shared
// model rows and the ped spawner; the person you face; the story characters,
// starred looks, the way back and its per-frame step; saved NPC slots.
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

// No look asked for: the model change alone (Character Looks number from 0).
constexpr int kNoLook = -1;
// The job body of every model change; a look of 0 or more becomes that look.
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

// The story's persistent characters: Jason, Lucia and 20 others.
struct StoryCharacter {
  uint32_t id;
  const char* name;  // null for a character without one
};
constexpr uint32_t kJasonCharacter = 0x072B3FF4u, kLuciaCharacter = 0xD058819Fu;
extern const StoryCharacter kStoryCharacters[22];
// The translated name, else "Character 0x%08X".
std::string storyCharacterName(const StoryCharacter& row);
// The character's ped, spawned by the game when it has none (jobs only: waits
// up to 3 s); zero when the game has no such character now.
Entity persistentCharacterPed(uint32_t id);
void queueSpawnStoryCharacter(uint32_t id, const std::string& name);
void queueBecomeStoryCharacter(uint32_t id, const std::string& name);
// The job bodies.
void spawnStoryCharacter(uint32_t id, const std::string& name);
void becomeStoryCharacter(uint32_t id, const std::string& name);
// The Story Characters page's rows.
void addStoryCharacterRows(ui::Menu& page);

// Looks starred in the wardrobe's Character Looks, kept in
// saved_character_looks.ini.
struct StarredLook {
  uint64_t key = 0;
  int32_t look = 0;
  bool operator==(const StarredLook& o) const { return key == o.key && look == o.look; }
};
constexpr int kMaxStarredLooks = 150;
std::wstring starredLooksPath();
// Reads the file once per load.
void loadStarredLooks();
const std::vector<StarredLook>& starredLooks();
bool writeStarredLooks(const std::vector<StarredLook>& list);
void toggleStarredLook(uint64_t key, int32_t look);
bool isLookStarred(uint64_t key, int32_t look);
StarredLook& selectedLook();
void spawnStarredLook(uint64_t key, int32_t look);
void queueBecomeLook(uint64_t key, int32_t look);

// Restore Original Character: a toast, then one job at a time.
void queueRestore();
void runRestore();
void alreadyYourselfNotice();
// The per-frame step: the Restore key, the first-time notices, the Phone Guard.
void tick(double now);
void tickStep(double now, float dt);

// Saved NPC slots (1-based; the wardrobe keeps them).
int32_t& selectedSlot();
void saveNpcToSlot(int32_t slot, bool fromInspector);
void spawnSavedNpc(int32_t slot);
void becomeSavedNpc(int32_t slot);
// The filled slots, counted again at most once a second unless forced.
int32_t filledSavedNpcSlots(bool force);

// Tests: back to the state of a fresh load.
void resetState();
void resetSpawner();
void resetNearby();
void resetStory();
void resetStarred();
void resetSavedNpcs();

}  // namespace peds
