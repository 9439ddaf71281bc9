/*
 * Holds the table of natives and finds rows by id or by name. buildIndexes must run before info or
 * findByName can find anything, and the pointers they return lead into the constant table.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "natives.h"

namespace natives {
namespace {
const NativeInfo kTable[] = {
#include "native_table.inc"
};
std::unordered_map<uint64_t, const NativeInfo*> byId;
std::unordered_map<std::string, const NativeInfo*> byName;
}  // namespace

const NativeInfo* table(size_t* count) {
  if (count) *count = sizeof kTable / sizeof kTable[0];
  return kTable;
}

void buildIndexes() {
  byId.clear();
  byName.clear();
  for (const NativeInfo& row : kTable) {
    // If an id occurs twice, the later row wins.
    byId[row.id] = &row;
    std::string up = row.name;
    for (char& c : up) c = (char)std::toupper((unsigned char)c);
    byName[up] = &row;
  }
}

const NativeInfo* info(uint64_t id) {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

const NativeInfo* findByName(const char* text) {
  if (!text) return nullptr;
  // The keys are upper case and text is not converted, so callers pass upper-case names.
  auto it = byName.find(text);
  return it == byName.end() ? nullptr : it->second;
}

// "c3" gives 3, a type starting with e or v gives 2, other types give 1, and null or empty gives
// 0.
int resultWords(const char* returns) {
  if (!returns || !*returns) return 0;
  if (returns[0] == 'c') return std::atoi(returns + 1);
  if (returns[0] == 'e' || returns[0] == 'v') return 2;
  return 1;
}

bool isTickNative(uint64_t id) { return id == kPlayerPedId; }
}  // namespace natives
