// The model catalogue: the vehicle and ped models the menu knows, by
// category, from vehicles.txt, peds.txt, vehicles_captured.txt, the built-in
// lists and the addons' lines, and the background check of which ones the
// running game accepts. Kinds: 0 vehicles, 1 peds (animals are peds under
// "Animals/..." paths). Records are valid until the next load; the check
// appends Boats copies, so look them up again each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace models {

enum Kind : int { kVehicles = 0, kPeds = 1 };

struct Model {
  std::string name;
  std::string category;
  uint64_t key = 0;
  int8_t state = 0;  // 0 not checked yet, +1 the game accepts it, -1 it rejects it
  std::string tags;  // the line's further entries, joined with ';'
  std::string title;
};

struct Category {
  std::string name;
  std::vector<int32_t> indices;  // into the kind's model list, in filing order
};

struct CheckState {
  uint64_t cursor = 0;
  uint32_t checked = 0, accepted = 0;
  bool calibrated = false;
};

// Both kinds afresh: vehicles.txt, then peds.txt.
void load();
const std::vector<Model>& list(int kind);
const std::vector<Category>& categories(int kind);
// The first record of the kind with that key, or null.
const Model* find(int kind, uint64_t key);
// '_' becomes a blank; a-z at the start or after '_' is upper-cased.
std::string prettyName(const std::string& text);
std::string vehicleTitle(const Model& record);
// A vehicle record's version text (empty for a plain catalogue entry).
const std::string& versionText(const Model& record);
// The display name of a vehicle key; empty when no record has it.
std::string vehicleName(uint64_t key);
uint32_t checkedCount(int kind);
uint32_t acceptedCount(int kind);
bool allChecked();
// One step of the model check: at most budget records visited.
void validateSome(int budget);
// The UI script's step (budget 40).
void validateStep(double now, float dt);

// Inside the catalogue (tests call them).
void loadKind(int kind, const wchar_t* fileName, const char* const* builtin, size_t count);
void parseLine(int kind, const std::string& line);
int32_t categoryIndex(int kind, const std::string& path);
const CheckState& checkState(int kind);

}  // namespace models
