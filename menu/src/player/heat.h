// Police heat: the records the police keep while they search, found in the
// process's private memory, cleared by swapping their type word to 0, and
// their identification icons hidden or put back word by word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace heat {

struct IconBlock {
  uint32_t from = 0, to = 0;  // offsets in the record
  uint32_t saved[8] = {};
  bool cleared = false;
};
struct KeptRecord {
  uintptr_t address = 0;
  IconBlock blocks[3];  // appearance, clothing, vehicle
};

constexpr size_t kRecordSize = 216;
constexpr uint32_t kMarker = 0x6B1418B5u;
extern const uint32_t kTypeHashes[6];

int clearRecords(int* highest);
void clearHeat();
void clearIdentification();
void applyIcons();
// Turn Everything Off: the identification icons back on the kept records
// (a search under way puts them back when it ends).
void turnOff();
bool* clothingIcon();
bool* appearanceIcon();
bool* vehicleIcon();
std::string levelText();
void tick(double now);

// The search: up to most record addresses; returns how many.
int search(std::vector<uintptr_t>* out, int most);
// The heat level (1 to 6) of a record that passes the checks, else 0.
int recordLevel(uintptr_t address);
void requestIcons(const char* jobName);
bool busy();
const std::vector<KeptRecord>& kept();
// Tests: everything back to the start.
void resetState();

}  // namespace heat
