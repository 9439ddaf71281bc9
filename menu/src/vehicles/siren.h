// Police Siren: the game's four siren parts found in its memory (through the
// item catalogue, else by a search near the car's own parts) and fitted to
// any vehicle as a worker job; build 1.0.2.1 only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/native.h"
#include "vehicles/vmods.h"

namespace siren {

constexpr uint32_t kParts[4] = {0x4FD248B1, 0xE98F6CA0, 0xECEABCD5, 0x8B99F1D5};

// The vehicle action's entry: the build and busy checks, then the job.
void add(const game::Entity& vehicle);
// The job's body.
void fit(const game::Entity& vehicle);
// Copies behind a fault guard (destination first); false when it faulted.
bool guardedCopy(void* destination, const void* source, size_t count);
bool isDefinition(const void* pointer, int index);
bool definitionsValid();
// The undo chain's step: a search's buffer freed (a reload deleted the job).
void shutdown();
void searchMemory(const std::vector<vmods::FittedItem>& fittedParts);
// Scans [start, end) with the 64 KiB buffer; the counts grow by the bytes read.
void scanRange(uint64_t start, uint64_t end, uint8_t* buffer, uint64_t& yieldCount, uint64_t& totalCount);

// The stored definitions, one per part (null until found).
void* const* definitions();
// The last memory search: blocks listed, bytes read, near the car's parts, frames yielded.
struct Search {
  int blocks = 0, yields = 0;
  uint64_t read = 0, nearby = 0;
};
const Search& lastSearch();
bool busy();

// Tests: another build id (0: the hook's); everything forgotten.
void setBuildForTests(uint32_t build);
void resetForTests();

}  // namespace siren
