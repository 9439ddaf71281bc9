// The catalogue of named places (locations.txt plus the addons' places), the
// exact spots checked in game (locations_fixes.txt) and the map calibration
// fitted from them; and the Locations pages over it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/native.h"
#include "places/namedspot.h"

namespace ui {
struct Menu;
}

namespace locations {

struct Loc {
  std::string id, region, district, category, flags, name, description, searchText;
  float x = 0, y = 0, z = 0;  // z 0 (or at most 1): height not known
  bool checked = false;
  float fixedX = 0, fixedY = 0, fixedZ = 0;
  bool addon = false;  // an addon's place: at the game's own coordinates, never calibrated
};

struct Calibration {
  float A = 1.0f, B = 0.0f, shiftX = 0.0f, shiftY = 0.0f;
  int32_t checkedCount = 0;
  float avgError = 0.0f;
};

enum ListMode : int32_t { kDistrict = 0, kCategory = 1, kInteriors = 2, kSearch = 3, kNearest = 4, kRecent = 5 };

constexpr size_t kMaxRecent = 15;

void load();
void calibrate();
// False when the file could not be written.
bool saveFixes();
game::Vector3 mapSpot(const Loc& place);
std::vector<NamedSpot> searchNearest(const std::string& query, const float xy[2], size_t max);
// Whether place i holds a folded query (util::foldCase) in its English texts
// or in the texts it shows in the menu's language.
bool placeMatches(size_t i, const std::string& foldedQuery);

// The load's pieces: one line of locations.txt into a place (false: skipped),
// the lines appended to the catalogue (an addon's marked as such), and the
// fixes' lines applied.
bool parseLine(const std::string& line, Loc* out);
void addLines(const std::vector<std::string>& lines, bool fromAddon = false);
void applyFixes(const std::vector<std::string>& lines);
std::string fixesText();
// Empties the catalogue and the page state.
void clear();

const std::vector<Loc>& places();
std::vector<Loc>& editPlaces();
const std::vector<std::string>& regions();
const std::vector<std::string>& categories();
const std::map<std::string, std::vector<std::string>>& districtsByRegion();
const Calibration& calibration();

// Translated texts: a place's name, and a region, district or category.
std::string placeName(const Loc& place);
std::string groupName(const std::string& value);
std::string placeHelp(const Loc& place);
bool isInterior(const Loc& place);

// The pages.
int32_t registerPages();
int32_t pageId();
int32_t listPage();
bool teleportTo(int index);
void addPlaceRow(ui::Menu& page, int index, const std::string& value);
void fixLast();
void clearFix();

// Page state.
int32_t& lastPlace();
std::vector<uint32_t>& recent();
int32_t& listMode();
std::string& selectedRegion();
std::string& selectedDistrict();
std::string& selectedCategory();
std::string& searchText();
void resetForTests();

}  // namespace locations
