// Items: the catalogue with its lookups, held counts and collection marks,
// the word search, and the Item Spawner's pages and gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hash.h"
#include "weapons/itemcatalog.h"

namespace items {

// One search hit.
using NamedHash = util::NamedHash;

// The catalogue in force (the shipped one unless a test or benchmark put another).
struct Catalogue {
  const ItemRow* rows;
  size_t size;
  const ItemRow* begin() const { return rows; }
  const ItemRow* end() const { return rows + size; }
  const ItemRow& operator[](size_t i) const { return rows[i]; }
};
Catalogue catalogue();
// Tests and benchmarks: another catalogue (null: the shipped one).
void useCatalogueForTests(const ItemRow* rows, size_t n);

// Lookups.
std::vector<NamedHash> search(const std::string& query, size_t limit);
std::string displayName(uint32_t hash);
std::string categoryText(uint32_t hash);
bool isCatalogItem(uint32_t hash);
std::string groupText(int group);
std::string categoryName(int category);
const ItemRow* findRow(uint32_t hash);
// The indices of "Story Items", "Hunting & Wildlife" and "Hidden & Unused" (-1 if absent).
bool isSpecialCategory(int category);

// Counts and marks.
void refreshCounts(bool force);
bool countsReadable();
int heldCount(uint32_t hash);
uint32_t collectionCategory(uint32_t hash);
int numFound(uint32_t hash);
bool markFound(uint32_t hash);
bool isMissing(const ItemRow& row);
// Whether the game has the three collection natives.
bool hasCollection();

// Search.
std::vector<std::string> splitQuery(const std::string& query);
bool matches(const ItemRow& row, const std::vector<std::string>& words);

// Pages and gives.
int32_t registerPages();
void give(uint32_t hash);
// The give on the worker script: the notice text.
std::string giveNow(uint32_t hash, int amount, bool markFoundToo);
std::string addResultText(int code);
std::string rowValue(const ItemRow& row);
std::string helpText(const ItemRow& row);
void registerWhatIHave();
// Page state.
int& amount();
bool& missingOnly();
bool& markFoundOnGive();

// Tests: the state back to the start; the native check (null: the game's).
void resetForTests();
void setNativeCheckForTests(bool (*has)(uint64_t id));
// Tests: the clock the counts' age is taken from (null: util::now).
void setClockForTests(double (*now)());

}  // namespace items
