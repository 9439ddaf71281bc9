// Engine byte patterns: the built-in table, its resolution at start-up, and
// the scanner behind patternFind.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct PatternDef {
  const char* name;
  const char* text;
  int32_t operand;  // -1: the match itself is wanted
  const char* need;  // what needs it (for log lines)
};

struct PatternEntry {
  const char* name;
  void* address;  // null when unresolved
  int32_t count;  // matches found, 0 to 16
};

namespace patterns {
constexpr int kCount = 7;
constexpr int kPin = 0, kUnpin = 1, kScriptCall = 2, kNewobj = 3, kYoungSpace = 4, kOldSpace = 5, kAutosaveJob = 6;

const PatternDef& def(int index);
// Matches of a pattern text in the executable sections of the image at base,
// in the order found, at most 16. Reads behind a fault guard.
std::vector<void*> scan(const void* base, const char* text);
// Fills the entries from the image at base and logs a line per row.
void resolveAll(const void* base);
// The same for the game image found at start-up.
void resolveAll();
// Row index's entry (an empty one for another index).
const PatternEntry& entry(int index);
// "" when every listed row resolved, else the "off: engine pattern ..." text.
std::string missingText(std::initializer_list<int> rows);
std::string missingText(const std::vector<int>& rows);
}  // namespace patterns
