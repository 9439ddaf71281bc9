// What the settings, reset and self-test pages ask of the feature areas: a
// table of functions the app fills at start. An entry left unset is a wiring
// fault: its call logs "settings: <slot> is not wired" once, does nothing,
// and its question has the answer "nothing there" (given beside each entry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/listeners.h"

namespace settings {

// A ped model of the catalogue as the self test picks from it.
struct PedModel {
  uint64_t key = 0;
  std::string category;
  bool accepted = false;  // the running build accepts it
};

struct FeatureCalls {
  // Turn Everything Off's sequence (app::allOff).
  void (*allOff)() = nullptr;
  // Body shape: the played character's own body back; both characters'
  // values to their defaults.
  void (*putOwnBodyBack)() = nullptr;
  void (*resetCharacters)() = nullptr;
  // Unload: what the frame steps keep in place and that no option holds
  // (Spooner Mode's solid attachments and taken-over traffic) given back.
  void (*giveBackAtUnload)() = nullptr;
  // Addon host: every addon's shutdown; an event without payload (5 all
  // off / settings reset, 6 data files reloaded); the Addon Settings page
  // (-1 unset).
  void (*shutdownAll)() = nullptr;
  void (*postBareEvent)(int type) = nullptr;
  int32_t (*settingsPageId)() = nullptr;
  // Model catalogue: re-read; every model tested (true unset); counts of a
  // kind, 0 vehicles, 1 peds (0 unset); the ped models (none unset).
  void (*loadModels)() = nullptr;
  bool (*allChecked)() = nullptr;
  uint32_t (*acceptedCount)(int kind) = nullptr;
  uint32_t (*checkedCount)(int kind) = nullptr;
  size_t (*listedCount)(int kind) = nullptr;
  std::vector<PedModel> (*pedModels)() = nullptr;
  // A ped model's display name (the key in hex unset); its next outfit
  // variant (false unset).
  std::string (*modelName)(uint64_t key) = nullptr;
  bool (*nextOutfit)(uint64_t key, int step, uint64_t* outKey, std::string* outName) = nullptr;
  // Places: re-read bookmarks.txt and locations.txt.
  void (*loadBookmarks)() = nullptr;
  void (*loadLocations)() = nullptr;
  // Restore points: characters restored from their first good points (0
  // unset); whether a character has a point, 0 Lucia, 1 Jason (false unset).
  int (*restoreBoth)(bool firstGood) = nullptr;
  bool (*hasPoint)(int character) = nullptr;
  // Wardrobe: Stay Undressed off, with the reason in its notice.
  void (*stopStayUndressed)(const char* reason) = nullptr;
  // Training: every training lock cleared.
  void (*clearLocks)() = nullptr;
  // Weapons: the carry-class reader can be used, else why (false and no
  // reason unset).
  bool (*carryAvailable)(std::string* reason) = nullptr;
};
FeatureCalls& featureCalls();

// The calls as the pages make them, with the answers of an unset entry.
namespace call {
void allOff();
void putOwnBodyBack();
void resetCharacters();
void giveBackAtUnload();
void shutdownAddons();
void postBareEvent(int type);
int32_t addonSettingsPage();
void loadModels();
bool modelsAllChecked();
uint32_t acceptedCount(int kind);
uint32_t checkedCount(int kind);
size_t listedCount(int kind);
std::vector<PedModel> pedModels();
std::string modelName(uint64_t key);
bool nextOutfit(uint64_t key, int step, uint64_t* outKey, std::string* outName);
void loadBookmarks();
void loadLocations();
int restoreBoth(bool firstGood);
bool hasPoint(int character);
void stopStayUndressed(const char* reason);
void clearLocks();
bool carryAvailable(std::string* reason);
}  // namespace call

// Every entry unset (tests).
void resetFeatureCalls();

// Each entry of the table by name, and whether it is filled.
std::vector<game::SlotFill> featureSlots();

}  // namespace settings
