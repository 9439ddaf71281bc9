// The item catalogue's lookups, the player's held counts and the game's
// collection marks, and the word search over the catalogue.
#include <cstring>
#include <unordered_map>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/native.h"
#include "core/text.h"
#include "core/world.h"
#include "wardrobe/wardrobe.h"
#include "weapons/inventory.h"
#include "weapons/items.h"

namespace items {
namespace {
constexpr uint64_t kItemCount = 0x0368842118780FA2ull;  // _INVENTORY_GET_INVENTORY_ITEM_COUNT_WITH_ITEMID
constexpr uint64_t kCollectableCategory = 0xE5A161098DA2AD0Dull;  // _COLLECTABLE_GET_CATEGORY
constexpr uint64_t kCollectableFound = 0xB2C37E9607C2C225ull;     // _COLLECTABLE_GET_NUM_FOUND
constexpr uint64_t kCollectableIncrement = 0x0C793668C159D1A9ull;  // _COLLECTABLE_INCREMENT_NUM_FOUND
// How old the counts may grow, in the clock's own units, before an unforced refresh takes them
// again. The page builders ask for a refresh on each build, so builds close together share one
// count.
constexpr double kCountAge = 1.5;
constexpr int kMostHeld = 999999;

// refreshCounts fills counts, readable, inventory and lastCount, and heldCount reads them, so
// before the first refresh each hash counts as 0. The other fields are caches that outlive a
// refresh: the collection category for each hash asked so far, and one search text per catalogue
// row, at the row's own index.
struct State {
  std::unordered_map<uint32_t, int> counts;
  bool readable = false;
  uint32_t inventory = 0xFFFFFFFFu;
  // Far in the past, so the first unforced refresh isn't taken for a recent one.
  double lastCount = -1e9;
  std::unordered_map<uint32_t, uint32_t> collection;
  std::vector<std::string> searchTexts;
  std::string searchLanguage;
  bool searchBuilt = false;
};
State g;
bool (*g_has)(uint64_t) = nullptr;
const ItemRow* g_rows = nullptr;
size_t g_rowCount = 0;
double (*g_now)() = nullptr;

bool has(uint64_t id) { return g_has ? g_has(id) : game::hasNative(id); }
double now() { return g_now ? g_now() : util::now(); }

int categoryIndex(const char* name) {
  for (size_t i = 0; i < kCategoryCount; ++i)
    if (!strcmp(kCategories[i].name, name)) return (int)i;
  return -1;
}
const int kStory = categoryIndex("Story Items"), kHunting = categoryIndex("Hunting & Wildlife"),
          kHidden = categoryIndex("Hidden & Unused");

// Searches fold case over the whole text: names are shown translated.
std::string folded(std::string s) { return util::foldCase(std::move(s)); }

// The texts are built for the whole catalogue at once, because displayName scans the catalogue
// again for each row; only a change of language or catalogue, or a reset, brings another build.
// The reference holds until then.
const std::string& searchText(size_t i) {
  const std::string language = i18n::language();
  if (!g.searchBuilt || g.searchLanguage != language) {
    g.searchTexts.clear();
    g.searchTexts.reserve(catalogue().size);
    for (const ItemRow& r : catalogue()) {
      // The shipped and the translated name both go in, so either finds the item. The newline
      // keeps a word from matching across two names: "gold" followed by "ring" isn't found by
      // "goldring".
      std::string t = folded(r.name) + "\n" + folded(displayName(r.hash));
      // Groups count from 1, with 0 for no group, hence the - 1.
      if (r.group) t += "\n" + folded(kGroups[r.group - 1]) + "\n" + folded(groupText(r.group));
      g.searchTexts.push_back(std::move(t));
    }
    g.searchLanguage = language;
    g.searchBuilt = true;
  }
  return g.searchTexts[i];
}
}  // namespace

Catalogue catalogue() { return g_rows ? Catalogue{g_rows, g_rowCount} : Catalogue{kCatalogue, kCatalogueSize}; }
// Search texts are kept by row position, so another catalogue makes them stale even in the same
// language. Counts and collection categories go by hash and stay.
void useCatalogueForTests(const ItemRow* rows, size_t n) {
  g_rows = rows, g_rowCount = rows ? n : 0;
  g.searchBuilt = false;
}

// A scan from the start: of rows sharing a hash, the first wins. Null if there is none.
const ItemRow* findRow(uint32_t hash) {
  for (const ItemRow& r : catalogue())
    if (r.hash == hash) return &r;
  return nullptr;
}
bool isCatalogItem(uint32_t hash) { return findRow(hash) != nullptr; }
std::string displayName(uint32_t hash) {
  const ItemRow* r = findRow(hash);
  return r ? i18n::trNameHash("item", hash, r->name) : "";
}
std::string groupText(int group) {
  if (group < 1 || group > (int)kGroupCount) return "";
  return i18n::trName("item_group", kGroups[group - 1], kGroups[group - 1]);
}
std::string categoryName(int category) {
  if (category < 0 || category >= (int)kCategoryCount) return "";
  return i18n::trName("category", kCategories[category].name, kCategories[category].name);
}
std::string categoryText(uint32_t hash) {
  const ItemRow* r = findRow(hash);
  if (!r) return "";
  std::string t = categoryName(r->category);
  if (r->group) t += ", " + groupText(r->group);
  return t;
}
// The lower bound matters: a name absent from kCategories leaves its index at -1, which a category
// of -1 would otherwise equal.
bool isSpecialCategory(int category) {
  return category >= 0 && (category == kStory || category == kHunting || category == kHidden);
}

// With the last count at 10.0, a call at 11.4 returns at once and one at 11.5 counts again. The
// time is stamped before the reading, so a failed reading isn't retried sooner either.
void refreshCounts(bool force) {
  const double t = now();
  if (!force && t - g.lastCount < kCountAge) return;
  g.lastCount = t;
  const game::Entity ped = game::playerPed();
  g.inventory = wardrobe::inventoryIdOf(ped);
  g.readable = inventory::countItems(ped, &g.counts);
}
bool countsReadable() { return g.readable; }

// The native gives the live count for the inventory that refreshCounts last stored, held to 0 to
// kMostHeld. Without it the answer comes from the map and is as old as the last refresh.
int heldCount(uint32_t hash) {
  if (g.readable && g.inventory != 0xFFFFFFFFu && has(kItemCount)) {
    const int n = (int)(int32_t)game::invokeNative(kItemCount, g.inventory, hash, false);
    return n < 0 ? 0 : n > kMostHeld ? kMostHeld : n;
  }
  const auto it = g.counts.find(hash);
  return it == g.counts.end() ? 0 : it->second;
}

bool hasCollection() { return has(kCollectableCategory) && has(kCollectableFound) && has(kCollectableIncrement); }

// 0 means the collection doesn't track the item. The game's 0 is cached like any other answer, but
// the 0 for absent natives isn't.
uint32_t collectionCategory(uint32_t hash) {
  if (!hasCollection()) return 0;
  const auto it = g.collection.find(hash);
  if (it != g.collection.end()) return it->second;
  const uint32_t c = (uint32_t)game::invokeNative(kCollectableCategory, hash);
  g.collection[hash] = c;
  return c;
}
int numFound(uint32_t hash) {
  if (!collectionCategory(hash)) return 0;
  return (int)(int32_t)game::invokeNative(kCollectableFound, hash);
}
// An item already found returns true with no increment, so repeated calls don't raise its number.
// After an increment the number is read back, and that reading decides the result.
bool markFound(uint32_t hash) {
  const uint32_t category = collectionCategory(hash);
  if (!category) return false;
  if (numFound(hash) > 0) return true;
  game::invokeNative(kCollectableIncrement, hash, 1);
  const int n = numFound(hash);
  util::log("items: %08X marked found in the collection (category %08X): %d", (unsigned)hash, (unsigned)category, n);
  return n > 0;
}
// An item outside the collection is judged by the held count alone; a tracked one also stops being
// missing once found, even if none is held now.
bool isMissing(const ItemRow& row) {
  if (heldCount(row.hash) > 0) return false;
  return !collectionCategory(row.hash) || numFound(row.hash) == 0;
}

std::vector<std::string> splitQuery(const std::string& query) {
  std::vector<std::string> words;
  std::string word;
  // The added space closes the last word, so "gold  coin" gives "gold" and "coin", and blanks
  // alone give no words.
  for (char c : folded(query) + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Each word must occur somewhere in the row's text, in any order. The index comes from the row's
// address, so pass an element of the catalogue in force, not a copy.
bool matches(const ItemRow& row, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const size_t i = (size_t)(&row - catalogue().rows);
  if (i >= catalogue().size) return false;
  const std::string& text = searchText(i);
  for (const std::string& w : words)
    if (text.find(w) == std::string::npos) return false;
  return true;
}

std::vector<NamedHash> search(const std::string& query, size_t limit) {
  std::vector<NamedHash> out;
  const std::vector<std::string> words = splitQuery(query);
  for (const ItemRow& r : catalogue()) {
    if (out.size() >= limit) break;
    if (matches(r, words)) out.push_back({r.hash, displayName(r.hash)});
  }
  return out;
}

void setNativeCheckForTests(bool (*check)(uint64_t)) { g_has = check; }
void setClockForTests(double (*clock)()) { g_now = clock; }
// The native check, the clock and the catalogue put in by tests stay as they are.
void resetCountsForTests() { g = State{}; }

}  // namespace items
