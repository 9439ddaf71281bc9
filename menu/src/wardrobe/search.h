// Finding clothing: the word search over every piece's name, the name filter
// rows of the wardrobe's long lists, the piece index (extra pieces by section
// and the five themed groups) and the page that lists one group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/menu.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {

// True when every word occurs in the text (case-sensitive); an empty list too.
bool allWordsIn(const std::vector<std::string>& words, const std::string& text);
// The query trimmed, lower-cased (A-Z) and split at blanks; no empty words.
std::vector<std::string> searchWords(const std::string& query);

// The filter rows of a list page being built (25 entries or a filter set).
void addSearchRows(ui::Menu& page, size_t count);
// The text entry for a page's filter.
void askSearchText(int32_t page);

// The group table: pieces of five themes across categories.
struct GroupRow {
  uint32_t item;
  uint32_t pack;  // extra pieces: 0 the default pack
  uint8_t group;  // 0 to 4
  uint8_t extra;  // 1 an extra piece, 0 a catalogue piece
};
constexpr size_t kGroupCount = 5;
size_t groupRowCount();
const GroupRow& groupRow(size_t index);
// The English name of a group ("" past the last).
const char* groupName(size_t group);

struct PieceIndex {
  // Section -> extra-pieces rows: -3 phone cases (story mode only), -2 story
  // outfit pieces, else the row's category (-1 none).
  std::map<int32_t, std::vector<uint32_t>> sections;
  // Group -> group-table rows.
  std::array<std::vector<uint32_t>, kGroupCount> groups;
};
const PieceIndex& pieceIndex(bool storyMode, bool men, bool everyBody, int32_t variant);
// How many indexes were built since the load.
int32_t pieceIndexBuilds();
void fillGroupPage(ui::Menu& page, int32_t group, bool men, bool everyBody);

// Tests: no indexes, no name table.
void resetSearch();
void resetPieceIndexes();

}  // namespace wardrobe
