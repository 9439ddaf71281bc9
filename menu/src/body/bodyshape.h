// Body Shape: the slider tables, the settings of Jason (0) and Lucia (1) and
// bodyshape.ini. Body Shape numbers the characters 0 Jason, 1 Lucia, -1
// anything else, the other way round from the rest of the menu.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ini.h"

namespace bodyshape {

enum Kind : uint8_t { kShape = 0, kFat = 1, kMuscle = 2 };

struct Slider {
  const char* key;
  const char* label;
  int part;  // 0 to 5, kPartNames
  uint32_t control;
  uint32_t negative;  // 0: none
  Kind kind;
};

enum FaceOp : uint8_t { kWidth, kHeight, kDepth, kSize, kOut, kUp, kForward, kBack };

struct FaceSlider {
  const char* key;
  const char* label;
  int page;  // 0 to 5, kFacePageNames
  const char* bone;
  const char* second;  // null: none
  FaceOp op;
  float atMinus100, atPlus100;
  bool inRandomFace;
};

struct FitSlider {
  const char* key;
  const char* label;
  const char* help;
  float lowest;  // cm; the highest is 10 for all
};

struct BounceSlider {
  const char* key;
  const char* label;
  const char* help;
  float highest;  // the lowest is 0
  float byDefault;
};

constexpr int kBodyRows = 36, kFaceRows = 30, kFitRows = 8, kBounceRows = 4, kParts = 6, kFacePages = 6;
constexpr float kFitHighest = 10;
constexpr size_t kMostBase = 4096;

extern const Slider kSliders[kBodyRows];
extern const FaceSlider kFaceSliders[kFaceRows];
extern const FitSlider kFitSliders[kFitRows];
extern const BounceSlider kBounceSliders[kBounceRows];
extern const char* const kPartNames[kParts];
extern const char* const kFacePageNames[kFacePages];

struct Character {
  float body[kBodyRows] = {};
  float size = 100;
  float face[kFaceRows] = {};
  float fit[kFitRows] = {};
  float bounce[kBounceRows] = {0, 0, 50, 50};
  bool stand = true;
  std::map<uint32_t, float> base;
  float ownSize = 0;
};

// Records 0 Jason and 1 Lucia.
Character& character(int index);

struct Changes {
  bool body = false, face = false, fit = false, bounce = false;
};
Changes& changes();

struct SaveSchedule {
  bool pending = false;
  double due = 0;
  // Since the last write that landed: the wait before the next try of a
  // refused one (0: none refused), and whether a refusal was logged.
  double backOff = 0;
  bool refused = false;
};
SaveSchedule& saveSchedule();

void loadIni();
// False when the disk refused it: the text stays the file's and the player
// is told (once until a write lands; the tries after it are quiet). False
// too, with nothing tried, while the file is held in memory (unreadable).
bool saveIni();
std::wstring iniPath();
// The file's keys for both records, in the order they are written.
util::Ini fileIni();
// Both records from a file's keys (what loadIni does with the file).
void readRecords(const util::Ini& ini);
extern const char* const kIniHeader;

void scheduleSave();
void resetCharacters();
bool isActive(const Character& record);
// -1, 0 or 1; also kept as the played character.
int playedCharacter();
int lastPlayed();
float partAverage(const Character& record, int kind);
void randomBody(Character& record);

// Tests: the state of a fresh load.
void resetState();

}  // namespace bodyshape
