// Spawn by Hash: a typed hash, model key or name resolved to what the game
// makes of it, with the actions that fit; the catalogue search, the recent
// list (spawn_by_hash.ini) and the objects placed from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace spawnByHash {

enum Type : int {
  Auto = 0,
  Vehicle = 1,
  Ped = 2,
  Object = 3,
  Clothing = 4,
  VehiclePart = 5,
  Weapon = 6,
  VehiclePreset = 7,
  Item = 8,
};
constexpr int kTypeCount = 9;

// What parse makes of the typed text. kind: 0 empty, 1 not a hash, 2 number,
// 3 name.
struct Parsed {
  int kind = 0;
  uint64_t value = 0;
  bool wide = false;  // a 64-bit model key rather than a 32-bit hash
  std::string text;
};

struct Found {
  int type = 0;
  uint64_t hash = 0;
  std::string title;
  std::string detail;
  std::string message;  // English; shown translated
  bool named = true;
};

// One search hit or recent entry.
struct Entry {
  int type = 0;
  uint64_t hash = 0;
  std::string name;
  bool operator==(const Entry& o) const { return type == o.type && hash == o.hash && name == o.name; }
};

// Plain text work (no game).
Parsed parse(const std::string& typed);
// "0x%016llX" for a model type, else "0x%08X" of the low 32 bits.
std::string hashText(uint64_t value, bool modelType);
// One value of the recent file ("type|hash|name..."); false for a line to skip.
bool readRecentValue(const std::string& value, Entry* out);
// The picker label and the English short name of a type.
const char* typeLabel(int type);
const char* shortName(int type);
bool isModelType(int type);

// The page (first call builds the three pages; later calls return the index).
int32_t registerPages();
void setType(unsigned t);

// Resolving.
void resolve();
bool resolveHash(uint32_t hash, int type, Found& record);
bool resolveModel(uint64_t key, int asked, Found& record, bool* known, bool* pending, bool allowAsking);
void describeModel(Found& record);
void checkModel(uint64_t key);
// The check's record of a key's kind (the cache empties when full first).
void rememberKind(uint64_t key, int kind);

// The search over the menu's catalogues.
std::vector<Entry> search(const std::string& name, int type);

// The recent list.
void loadRecent();
void addRecent(int type, uint64_t hash, const std::string& name);
void saveRecent();
void loadEntry(const Entry& entry);
constexpr const char* kRecentHeader = "# Lumicade: Spawner > Spawn by Hash, the last ones used (type|hash|name)\n";

// Objects placed from the page.
void spawnObject(uint64_t key, const std::string& title);
void placeObject(uint64_t key, const std::string& title);
void deleteObjects(bool all);
bool& freezeObjects();
std::vector<game::Entity>& spawnedObjects();
size_t existingObjects();

// The preset job.
void applyPreset(uint32_t hash, const std::string& title);

// The module state (tests read and set it).
std::string& typedText();
int32_t& typeIndex();
Found& found();
std::vector<Entry>& results();
std::vector<Entry>& recent();
uint64_t pendingKey();
size_t cacheSize();
int32_t resultsPage();
int32_t recentPage();
// Tests: back to the state of a fresh load (pages forgotten, recent unread).
void resetForTests();

}  // namespace spawnByHash
