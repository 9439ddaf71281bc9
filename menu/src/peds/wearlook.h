// Wear Their Look: Jason or Lucia wears another character's look while the
// game still treats the player as them. The records kept per story character
// (index 0 Lucia, 1 Jason), wear_look.ini, putting a look on, keeping it on,
// the entry points the Model Changer, the wardrobe and the restore failsafe
// call, and the way back's entry points. Game's script thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini.h"
#include "core/native.h"
#include "peds/metaped.h"

namespace wearlook {

constexpr int kLucia = 0, kJason = 1;
constexpr uint32_t kLuciaId = 0xD058819F, kJasonId = 0x072B3FF4;
// "Lucia" or "Jason" (not translated); "" for another index.
const char* characterName(int c);

// The look a character wears.
struct WornLook {
  uint64_t model = 0;  // name key of the model; 0 none chosen
  int32_t look = 0;
  bool on = false;
};

// The changes the user made over the worn look.
struct LookChanges {
  std::vector<metaped::Worn> keptOn;
  std::vector<uint32_t> keptOff;
};

// The way back's record of a character; "saved" fields go to wear_look.ini.
struct WayBackState {
  bool guard = false;                     // saved
  std::vector<uint32_t> donorItems;       // saved
  uint64_t donorModel = 0;                // saved
  int32_t donorLook = -1;                 // saved
  std::vector<uint32_t> baseItems;        // saved
  std::vector<metaped::Worn> lastSeenClean;  // saved
  double lastSeenSavedAt = -1e9;
  bool lastSeenSavePending = false;
  std::vector<metaped::Worn> beforeLook;  // saved
  bool restored = false;                  // saved
  std::vector<uint32_t> wardrobeItems;
  double wardrobeReadAt = -1e9;
  bool wardrobeRead = false;
  int32_t sightings = 0;
  int32_t fixesInWindow = 0;
  double fixWindowStart = 0;
  bool paused = false;  // saved
  bool donorReadQueued = false;
  double donorReadQueuedAt = -1e9;
  std::vector<uint32_t> ownItems;      // saved; at most kMostItems, the newest
  std::vector<uint32_t> settledItems;  // saved; at most kMostItems, the newest
  std::vector<uint32_t> lastFixedSet;  // sorted, unique
  int32_t sameSetRepeats = 0;
  double lastFixAt = -1e9;
  int32_t failedFixes = 0;
  uint64_t lastWornHash = 0;
  double baseReadAt = -1e9;
  uint64_t donorReadKey = 0;
  double donorReadAt = -1e9;
};
constexpr size_t kMostItems = 400;

// One reading of a piece: its category and a tag (the item, else the game
// component's address) compared for equality only.
struct TaggedPiece {
  uint32_t category = 0;
  uint64_t tag = 0;
};

// What the last build of a character's look found, kept while the menu is
// loaded (never saved).
struct LookWatch {
  std::vector<uint64_t> watched;  // head, body-layer and hair tags the look brought
  uint64_t lookHead = 0;          // 0: the look has no head of its own
  std::vector<metaped::Worn> lookPieces;  // clothing and accessories right after the build
  std::vector<metaped::Worn> seenPieces;  // seen at the start of the last build that looked for game picks
  bool seenValid = false;
  bool seenInMission = false;  // seenPieces seen in a mission (its outfit); off once the look is seen on after it
  bool applied = false;      // a build succeeded since the menu was loaded
  bool keepPaused = false;   // Keep It On paused for the character
  double cameOffLoggedAt = 0;
};

// One set for both characters, kept while the menu is loaded.
struct Session {
  bool building = false;
  double lastBuildAt = 0;
  std::map<uint64_t, uint32_t> categoryOfTag;  // emptied past kMostTags
  double nextKeepCheck = 0;
  double putBackWindowStart = 0;
  int32_t putBacks = 0;
  double playerPedChangedAt = 0;
  game::Entity lastPlayerPed;
};
constexpr size_t kMostTags = 2000;

// The records (c 0 Lucia, 1 Jason; anything else reads as Lucia's).
WornLook& wornLook(int c);
LookChanges& lookChanges(int c);
WayBackState& wayBack(int c);
LookWatch& lookWatch(int c);
Session& session();

// wear_look.ini: read once per process; save writes the whole state at once.
void load();
void save();
std::wstring filePath();
extern const char* const kFileHeader;
std::string itemListText(const std::vector<uint32_t>& items);
std::vector<uint32_t> readItemList(const util::Ini& ini, std::string_view key);
std::string pieceListText(const std::vector<metaped::Worn>& pieces);
std::vector<metaped::Worn> readPieceList(const util::Ini& ini, std::string_view key);
// The state into a store and out of one (tests and load/save).
void readState(const util::Ini& ini);
util::Ini stateIni();
// Tests: the state of a fresh load, not loaded yet.
void resetState();

// Lists of pieces.
std::vector<uint32_t> uniqueItems(const std::vector<metaped::Worn>& pieces, bool bodyLayersOnly);
bool sameItems(const std::vector<metaped::Worn>& a, const std::vector<metaped::Worn>& b);
std::string describePieces(const std::vector<metaped::Worn>& pieces);

// The options (one set for both characters).
bool* matchBodyOption();
bool* keepItOnOption();
// 0 Wear Their Look, 1 Become Them.
int32_t* modeOption();
void saveOptions();

// Wearing and building (worker jobs). wear: 1 worn, 0 refused (reason
// written), -1 failed after a notice.
int wear(uint64_t modelKey, int look, std::string* reason = nullptr);
bool build(int c, const game::Entity& ped, bool putBack);
bool buildWithClothes(int c, const game::Entity& ped, std::string* reason = nullptr);
void dropClothesFromChanges(int c);
void takeGamePicks(int c, const game::Entity& ped, bool compare);
void watchLanding(int c, const game::Entity& ped, const std::vector<TaggedPiece>& before,
                  const std::vector<uint64_t>& keepWatched);
bool waitSettled(const game::Entity& ped, int tries);

// Readers.
bool readTags(const game::Entity& ped, std::vector<TaggedPiece>* out);
bool readItems(const game::Entity& ped, std::vector<metaped::Worn>* out);
std::vector<metaped::Worn> readOutfitPieces(const game::Entity& ped);
// 0 Lucia, 1 Jason, -1 neither or no such ped.
int characterOf(const game::Entity& ped);
std::string modelTitle(uint64_t modelKey);

// Body classes: 'm', 'f', 'M', 'F', 'b', 'k', 'i', 0 none; the character
// whose body fits a class (-1 neither).
struct BodyRow {
  uint32_t hash;  // joaat of the model name
  char bodyClass;
};
// Sorted by hash.
const BodyRow* bodyTable(size_t* count);
char bodyClassOfHash(uint32_t hash);
char bodyClass(uint64_t modelKey);
int fitFor(char bodyClass);

// The Wear Their Look page.
std::string statusText();
void wearAgain();
void stepOutfit(int step);

// Queries.
bool isOnPlayer();
bool isOn(const game::Entity& ped);
bool anyOn();
bool anyLookOrGuard();
// Bits of the story characters wearing a look: 1 Lucia, 2 Jason.
int onMask();
uint64_t lookModel();
int lookIndex();
// Pieces of a worn look on the ped: 1 some, 0 none, -1 not a story character.
int hasLookPieces(const game::Entity& ped);
bool isRebuilding();

// Keeping the look on: the per-frame step and the wardrobe's changes.
void tick(double now);
bool lookStillOn(int c, const game::Entity& ped);
void logCameOff(int c, const game::Entity& ped);
void takeOff(const game::Entity& ped, uint32_t item);
void putOn(const game::Entity& ped, const metaped::Worn& piece);
void pruneKeptOn(int c, const game::Entity& ped);
bool rebuildAfterChange(const game::Entity& ped);
void noteOwnPieces(const game::Entity& ped);

// The way back, its guard and Revert.
int findLookPieces(int c, const game::Entity& ped, std::vector<metaped::Worn>* out, bool refreshWardrobe,
                   bool strict);
void guardTick(double now);
int revert(std::string* message, int flags);
void revertToSelf();
// Drops the wardrobe's changes to the player's worn look.
void dropChanges();
void stepOutfitJob(int c, int step);
void putLookBackJob(int c);
// Switches back to the lead a Match Body swap moved away from; false when it
// did not.
bool undoMatchBodySwap();
// The restore failsafe: every worn look off, and the character's clean look
// (c 1 Jason, 0 Lucia) for the way back.
void switchOffAll();
void setCleanLook(int c, const std::vector<metaped::Worn>& pieces);
void resumeAfterRepair(int mask);
}  // namespace wearlook
