// The known build's weather code and data at their fixed addresses: the
// fields the weather fix reads and writes, the 19 instructions that refer to
// them, the timed-weather routine (real code) and the season tables. Without
// room in the image (in-process test programs) the fields live in memory of
// their own and the code is absent.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace tgweatherfix {

// One row of the layout table: an instruction at rva whose displacement at
// `at` (length bytes long) refers to target.
struct Anchor {
  uint32_t rva, at, length, target;
};
const Anchor* anchors(int* n);
// The field offsets (from the image base).
enum : uint32_t {
  kMissionA = 0x98F84A8,
  kMissionB = 0x9E40E38,
  kActivity = 0x856E340,
  kStoryCount = 0x9DF7A28,
  kStorySlots = 0x9DF7A30,
  kDays = 0xAB46140,
  kDayPart = 0xAB46144,
  kTimed = 0xAB461B0,
  kTimedFlag = 0xAB461C5,
  kTimedActive = 0xAB461C6,
  kHold = 0xAB461C8,
  kForced = 0xAB461CC,
  kFrozen = 0xAB461D0,
  kScripted = 0xAB461E8,
  kSnowLevel = 0xAB46408,
  kOverride = 0xAB46418,
  kSeasonTable = 0xAB46538,
  kSeasonCount = 0xAB46540,
  kSeason = 0xAB46548,
  kPart = 0xAB4654C,
  kSnowCode = 0x1F6D020,
  kTimedRoutine = 0x3E950F0,
  kPatchAt = 0x3E95141,
};

// Settings ("story KEY VALUE"): weatherfix-broken-anchor 0|1 (the first
// instruction points 4 bytes off), weatherfix-prepatched 0|1 (the 3 bytes
// already read 41 88 D8), story-season N (the story set holds the key of
// season N), season-refuse 0|1 (the season native changes nothing),
// mission-at F / mission-end-at F (mission flag A set / cleared at frame F),
// timed-weather-at F (a script starts a timed weather through the routine,
// asking it to end 120 frames later). 1 taken, -1 bad, 0 not ours.
int configure(const std::string& key, const std::string& value);
// Writes the code and data into the image when it is large enough.
void place();
bool placed();
// The field at an offset: in the image when placed, else in own memory.
template <typename T>
T& at(uint32_t offset);
void* address(uint32_t offset);
// The season native: (season hash, part hash).
void setSeason(uint32_t seasonHash, uint32_t partHash);
// Starts a timed weather (through the routine when placed).
void startTimed(int32_t type, uint8_t scriptFlag);
void frame(int64_t f);
void reset();
void dump(FILE* f);

template <typename T>
T& at(uint32_t offset) {
  return *static_cast<T*>(address(offset));
}

}  // namespace tgweatherfix
