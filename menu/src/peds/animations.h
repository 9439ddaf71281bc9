// Animations: the game's scenario animations by category, played on the
// player, the nearest person or everyone nearby; replay, random, stop,
// search, favorites and the menu-wide search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace animations {

struct Record {
  uint32_t hash;
  uint8_t category;
  const char* label;
};
const Record* table(size_t* count);

constexpr int kCategoryCount = 19;
constexpr int kAnimals = 17;
const char* categoryName(int index);

// The three pages, the favorites kind and the search source; the page
// "animations".
int32_t registerPages();
// False when this game build cannot play it (then it is not the last played).
bool play(uint32_t hash, const std::string& label);
void stop();
void playRandom();
void addRows(ui::Menu& page, int category, const std::string& query);
bool addFavoriteRow(ui::Menu& page, const std::string& key);

// Inside, for tests.
struct Settings {
  int32_t playOn = 0;  // 0 You, 1 Nearest Ped, 2 Everyone Nearby
  int32_t method = 0;  // 0 In Place, 1 At Your Position
  bool enter = true;
  int32_t category = -1;
  uint32_t lastHash = 0;
  std::string lastLabel;
};
Settings& settings();
// The lower-cased query in the label, the category, or their translations.
bool matches(const Record& row, const std::string& lowerQuery);
std::vector<game::Entity> performers();
// The row Random Animation plays: draws from rand() until a row of another
// category than Animals, or the 50th Animals row.
size_t randomRow();
void resetForTests();

}  // namespace animations
