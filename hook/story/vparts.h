// Vehicle parts through the game functions behind the add and remove natives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "torvalen.h"

namespace vparts {
constexpr uint64_t kAddNative = 0xF8D9720AB9633C40ull;
constexpr uint64_t kRemoveNative = 0xBAF45734DD937C4Eull;
constexpr int kMaxParts = 4096;

// What the resolution finds (addresses in the game image).
struct VehiclePartGame {
  uint64_t lockObject = 0;
  uint64_t lockFn = 0, unlockFn = 0;
  uint64_t entityLookup = 0;
  uint32_t componentIndexOffset = 0;
  uint64_t componentLookup = 0;
  uint64_t catalogueHolder = 0;
  uint64_t catalogueBaseHolder = 0;
  uint64_t addFn = 0;
  uint64_t removeFn = 0;
  uint32_t countOffset = 0, listOffset = 0;
  uint32_t removalOffset = 0, additionOffset = 0;
};

// First position in [start, start + window) where the pattern lies whole; 0 when none.
uint64_t find(uint64_t start, uint32_t window, const uint8_t* pattern, size_t length);
// Follows the two handlers; the reason the feature is off, empty when it is on.
std::string resolve(uint64_t addHandler, uint64_t removeHandler, VehiclePartGame& out);
// Resolves on the first call; true when the feature is on. Any thread.
bool ready();
// ready for getHookFeature, which may ask before the natives are bound (then
// false, and nothing is resolved yet).
bool usable();
const VehiclePartGame& game();
// Forgets the resolution (tests).
void forget();

// The workers; the caller holds the game's lock and a fault guard.
bool addPart(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId);
bool removePart(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId);
int listParts(const VehiclePartGame& g, const Entity* vehicle, uint32_t* out, int max);

// The workers under the game's lock and a fault guard: 1/0, list count or -1.
int guardedAdd(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId);
int guardedRemove(const VehiclePartGame& g, const Entity* vehicle, uint32_t partId);
int guardedList(const VehiclePartGame& g, const Entity* vehicle, uint32_t* out, int max);
}  // namespace vparts
