// The parts files' lines and the word search over part names: plain text
// work, no game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/hash.h"

namespace modshop {

using NamedHash = util::NamedHash;
struct SlotInfo {
  uint32_t slot;
  std::string category;
  std::string name;
};
struct Kit {
  uint32_t kit;
  std::string name;
  std::vector<uint32_t> parts;
};
// Indices of the nine category names; 8 (Advanced) takes the rest.
enum Category { kPerformance, kBody, kWheels, kPaint, kLights, kWindows, kPolice, kPlates, kAdvanced };
extern const char* const kCategoryNames[9];

struct PartsTables {
  std::unordered_map<uint32_t, std::string> names;
  std::vector<SlotInfo> slots;
  std::unordered_map<uint32_t, size_t> slotIndex;
  std::map<std::string, std::vector<Kit>> kits;
};

// strtoul in base 16 as a 32-bit unsigned long reads it: blanks skipped,
// "0x" taken, stops at the first non-digit, 0 for none, FFFFFFFF above 32 bits.
uint32_t hexField(const std::string& text);
// One line of vehicle_parts.txt into the tables.
void readPartsLine(const std::string& line, PartsTables& tables);
// The category index of a category text (exact); 8 for none of the nine.
int categoryIndex(const std::string& text);
// The non-zero hex pieces of a ','-separated list (pieces trimmed or not).
std::vector<uint32_t> hexPieces(const std::string& text, bool trimPieces);
// Names holding every word of the query (any case), sorted by name, at most limit.
std::vector<NamedHash> searchNames(const std::unordered_map<uint32_t, std::string>& names, const std::string& query,
                                   size_t limit);

}  // namespace modshop
