// Restore points of the story characters: the failsafe page and the way
// back for a character who lost their head or body. Each character has a
// latest and a first good (golden) point, kept in restore_point.ini.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"
#include "ui/menu.h"

namespace failsafe {
struct RestorePoint;
// The Restore Character (Failsafe) page ("restore_failsafe"), made on the
// first call; its builder and the value of its row Now (kept for 1 s).
int32_t registerPage();
void buildPage(ui::Menu& page);
std::string nowText();
bool playedLacksHeadOrBody();
// Restores the character played (-1) or c from its latest, or with fromGolden
// its first good point. Worker jobs only (they wait).
bool restore(int character, bool fromGolden);
bool restoreCharacter(int c, bool fromGolden, bool automatic);
int restoreBoth(bool fromGolden);
void restoreBothLatest();
// Head and body put back by key, else look 0 of the model; true when both are there.
bool repairCharacter(int c, const game::Entity& ped, const RestorePoint* point);
void repairHeadBody(int c, const game::Entity& ped);
void syncWardrobe(int c, const RestorePoint& point);
// Queues one restore job, or only toasts while another is queued or running.
void startRestoreJob(const std::string& name, std::function<void()> action);

constexpr uint32_t kHeads = 0x378AD10C, kAltHeads = 0xC43CD230, kProxyHeads = 0x61326BC9, kCostume = 0x596DBAB8;
constexpr size_t kMostPieces = 96, kMostLookItems = 64;

struct RestorePoint {
  uint64_t modelKey = 0;
  int64_t time = 0;
  std::string session;
  std::string reason;
  std::vector<metaped::Worn> pieces;
  std::vector<uint32_t> lookItems;
  uint64_t signature = 0;
  bool empty() const { return pieces.empty(); }
};

// The points (character 1 Jason, 0 Lucia) and the two settings.
RestorePoint& latest(int c);
RestorePoint& golden(int c);
// latest when not empty, else golden when not empty, else null.
const RestorePoint* characterPoint(int c);
bool* repairAutoOption();
bool* holdSavesModelOption();
bool savedThisSession(int c);
bool triedThisSession(int c);
// Set while a restore or repair is queued or running.
bool& restoreBusy();

void load();
std::wstring filePath();
std::string fileText();
void save();
std::string pointText(const RestorePoint& point);
RestorePoint parsePoint(const std::string& text);
bool readPieceToken(const std::string& token, std::vector<metaped::Worn>* out);
uint64_t lookSignature(const std::vector<metaped::Worn>& pieces, uint64_t model);
// A head and a body: a costume, a body base, or 4 body layers.
bool isWhole(const std::vector<metaped::Worn>& pieces);
void setPoint(int c, const RestorePoint& point, bool force);
void takeOriginalOutfit(int c);
bool hasPoint(int c);
std::string pointTime(const RestorePoint& point);
std::string pointSummary(const RestorePoint& point);

struct LookSummary {
  bool readable = false;
  bool head = false;
  bool costume = false;
  int32_t bodyBase = 0;
  int32_t bodyLayers = 0;
};
LookSummary lookSummary(const game::Entity& ped);
LookSummary summaryOf(const std::vector<metaped::Worn>& pieces);
bool bodyOk(const LookSummary& summary, int c, bool strict);
// 1 head and body there, 0 one missing, 255 unreadable, -1 not a character index.
int32_t checkHeadBody(const game::Entity& ped, int c);
// "head, body ok", "no body", "no head" or "no head and no body".
std::string statusText(bool head, bool body);
bool canTakePoint(const game::Entity& ped, std::string* reason);
bool takeLook(int c, const game::Entity& ped, RestorePoint* point, std::string* reason);
void fillPoint(RestorePoint* point, const game::Entity& ped, const std::string& reason);
// Keeps the look before another feature changes the story character.
void keepPointBefore(const char* change);
void saveCurrentAsPoint();

// The per-frame step: the head and body watch, the holding of the game's
// saves and the point kept at a session's start (now in seconds).
void tick(double now);
void watchHeadBody(double now);
void holdSaves(double now);
// Whether the game's saves are held now.
bool savesHeld();

// Tests: the state of a fresh load.
void resetState();
void resetWatch();
void resetPage();
}  // namespace failsafe
