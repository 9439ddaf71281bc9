// A ped model's own looks (whole outfits the game puts on peds of that
// model) on build 1.0.2.1: how many a model has, which are in memory, and
// putting look N on a ped through the game's own routines. Checked once per
// load; the first fault switches it off until a reload. Game thread only;
// the put-on waits (jobs only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace looks {

// 0 done, 1 unavailable, 2 no ped, 3 no looks of its own, 4 no such look,
// 5 didn't load, 6 the game didn't take it, 7 faulted.
enum Status : int {
  kDone = 0,
  kUnavailable = 1,
  kNoPed = 2,
  kNoLooks = 3,
  kNoSuchLook = 4,
  kDidntLoad = 5,
  kNotTaken = 6,
  kFaulted = 7,
};

struct LookRecord {
  uint32_t key = 0, group = 0, extra = 0, fourth = 0;
};

struct Target {
  uint64_t object = 0;          // the ped's game object
  uint64_t modelRecord = 0;     // the model's game record
  uint64_t pedModelRecord = 0;  // the ped's model record when the operation began
  uint32_t modelIndex = 0;      // 22 bits
  uint32_t lookGroup = 0;
};

bool available(std::string* reason = nullptr);
int countOwn(const game::Entity& ped, std::string* reason = nullptr);
int countFor(const game::Entity& ped, uint64_t modelKey, std::string* reason = nullptr);
bool listOwn(const game::Entity& ped, std::vector<uint32_t>* keys, std::string* reason = nullptr);
bool listLoadedOwn(const game::Entity& ped, std::vector<int>* indices, std::string* reason = nullptr);
int requestDefaultLook(uint64_t modelKey, std::string* reason = nullptr);
int putOnOwn(const game::Entity& ped, int lookIndex, std::string* reason = nullptr);
int putOn(const game::Entity& ped, uint64_t modelKey, int lookIndex, std::string* reason = nullptr);
const char* statusName(int code);

// Inside (tests call them).
bool routinesFound(std::string* reason = nullptr);
int prepareOwn(const game::Entity& ped, Target* target, std::string* reason);
int prepareFor(const game::Entity& ped, uint64_t modelKey, Target* target, std::string* reason);
bool listFor(const Target& target, std::vector<uint32_t>* keys, std::string* reason);
int putOnTarget(const game::Entity& ped, const Target& target, int lookIndex, std::string* reason);

// Tests: back to the state of a fresh load.
void resetState();

}  // namespace looks
