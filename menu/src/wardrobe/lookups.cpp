/*
 * Turns item hashes into names, categories, table rows and piece keys by reading the catalogue
 * first and the extra-pieces tables second. Extra pieces are found through a sorted hash index
 * built on first use, which also leads alias hashes to their row; naming, kind and key lookups go
 * through it. The body-fit answers and the counts per category are cached in file-level state.
 * That cache depends on the clothing loader, so nothing is kept while the loader is unavailable.
 * Rows are handled as references into their tables, because some functions work out an index from
 * a row's address.
 */
#include "wardrobe/lookups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "wardrobe/storywardrobe.h"

namespace wardrobe {
namespace {
// {hash, stored index}: index below the row count for an own item, above it
// (row + row count) for an alias.
std::vector<std::pair<uint32_t, uint32_t>> g_index;
bool g_indexBuilt = false;

// Built once, then returned as is. Aliases are matched through a second list sorted by item and
// pack, so each one costs a binary search instead of a pass over all rows.
const std::vector<std::pair<uint32_t, uint32_t>>& extraIndex() {
  if (g_indexBuilt) return g_index;
  g_indexBuilt = true;
  const uint32_t n = (uint32_t)extraRowCount();
  // (item, pack) -> row, sorted; the first row of a pair wins.
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> byPair;
  byPair.reserve(n);
  g_index.reserve(n + aliasRowCount());
  for (uint32_t i = 0; i < n; ++i) {
    const ExtraRow& r = extraRow(i);
    // A row of kind 3 goes into neither list, so its own hash doesn't find it and an alias can't
    // lead to it either.
    if (r.kind == 3) continue;
    g_index.push_back({r.item, i});
    byPair.push_back({{r.item, r.pack}, i});
  }
  // The sort has to be stable: rows with the same item and pack keep table order, and the
  // lower_bound below then lands on the first of them.
  std::stable_sort(byPair.begin(), byPair.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < aliasRowCount(); ++i) {
    const AliasRow& a = aliasRow(i);
    if (!a.alias) continue;
    const std::pair<uint32_t, uint32_t> pair{a.item, a.pack};
    auto it = std::lower_bound(byPair.begin(), byPair.end(), pair,
                               [](const auto& e, const std::pair<uint32_t, uint32_t>& v) { return e.first < v; });
    // Adding n marks the entry as an alias and can be undone with a modulo. With 100 rows, an
    // alias of row 7 is stored as 107, and 107 % 100 gives 7 again. An alias whose item and pack
    // match no row is dropped.
    if (it != byPair.end() && it->first == pair) g_index.push_back({a.alias, it->second + n});
  }
  // Sorting by hash, then by stored index, puts own rows before alias rows of the same hash, which
  // lookups with pack 0 rely on.
  std::sort(g_index.begin(), g_index.end());
  // Drops an entry that leads to the same row as the one kept just before it under the same hash:
  // with 100 rows, {h, 7} followed by {h, 107} leaves only {h, 7}. With no rows the index is
  // empty, so the modulo by zero is never reached.
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  kept.reserve(g_index.size());
  for (const auto& e : g_index)
    if (kept.empty() || kept.back().first != e.first || kept.back().second % n != e.second % n) kept.push_back(e);
  g_index.swap(kept);
  return g_index;
}

std::string hexText(const char* fmt, uint32_t v) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, (unsigned)v);
  return buf;
}
// Note 0 means no note. A note whose text is empty adds no brackets either.
std::string withNote(std::string name, uint16_t note) {
  const char* n = note ? nameString(note) : "";
  if (*n) name += std::string(" (") + n + ")";
  return name;
}
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }

// Per body variant (0, 1): one byte a catalogue piece, empty until worked out.
std::vector<uint8_t> g_fits[2];
// The last counts worked out; the fields below hold the arguments and the setting they were made
// for.
std::array<int32_t, 43> g_counts{};
bool g_countsValid = false, g_countsMen = false, g_countsEvery = false;
int32_t g_countsVariant = 0;
bool g_showEvery = false;
}  // namespace

const ExtraRow* findExtraPiece(uint32_t item, uint32_t pack) {
  const auto& ix = extraIndex();
  const uint32_t n = (uint32_t)extraRowCount();
  // Stored indexes start at 0, so searching for (item, 0) lands on the first entry of that hash.
  auto it = std::lower_bound(ix.begin(), ix.end(), std::make_pair(item, 0u));
  for (; it != ix.end() && it->first == item; ++it) {
    const ExtraRow& r = extraRow(it->second % n);
    if (!pack || r.pack == pack) return &r;
  }
  return nullptr;
}

// Subtracts addresses, so the row must be a reference into the table itself; a copied row would
// give a meaningless index.
size_t extraRowIndex(const ExtraRow& row) { return (size_t)(&row - &extraRow(0)); }

int pieceKind(uint32_t item) {
  if (catalogueEntry(item)) return 1;
  return findExtraPiece(item, 0) ? 2 : 0;
}

// The binary search needs the alias table sorted by item, then pack. The pack must match exactly:
// 0 here means rows with pack 0, not any pack as in findExtraPiece.
std::vector<uint32_t> pieceAliases(uint32_t item, uint32_t pack) {
  size_t lo = 0, hi = aliasRowCount();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const AliasRow& a = aliasRow(mid);
    if (a.item < item || (a.item == item && a.pack < pack)) lo = mid + 1;
    else hi = mid;
  }
  std::vector<uint32_t> out;
  for (; lo < aliasRowCount() && aliasRow(lo).item == item && aliasRow(lo).pack == pack; ++lo)
    if (aliasRow(lo).alias) out.push_back(aliasRow(lo).alias);
  return out;
}

// Finds the first row of the item by binary search, so the kit table must be sorted by item. Rows
// with model 0 are skipped, and an unknown item gives an empty list.
std::vector<uint64_t> kitModels(uint32_t item) {
  size_t lo = 0, hi = kitRowCount();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (kitRow(mid).item < item) lo = mid + 1;
    else hi = mid;
  }
  std::vector<uint64_t> out;
  for (; lo < kitRowCount() && kitRow(lo).item == item; ++lo)
    if (kitRow(lo).model) out.push_back(kitRow(lo).model);
  return out;
}

// Returns false and leaves out untouched when no row matches.
bool extraPieceKey(const game::Entity& ped, uint32_t item, uint32_t pack, metaped::Piece* out) {
  const ExtraRow* row = findExtraPiece(item, pack);
  if (!row) return false;
  int32_t variant = metaped::bodyVariant(ped);
  // When the ped's body can't be told, the row's gender decides: 1 gives variant 1, anything else
  // variant 0.
  if (variant < 0) variant = row->gender == 1 ? 1 : 0;
  // The pack goes in the upper 32 bits and the item in the lower 32. The item comes from the row,
  // so an alias hash ends up as the key of the piece it stands for.
  out->key = ((uint64_t)(row->pack ? row->pack : kDefaultPack) << 32) | row->item;
  // The variant sits from bit 4 up: variant 0 gives 0xFF0F0401, variant 1 gives 0xFF0F0411.
  out->keyExtra = 0xFF0F0401u | ((uint32_t)variant << 4);
  out->variant = variant;
  return true;
}

// With word 0 the first extra-pieces try already covers any pack, so the middle step is skipped.
bool pieceKeyWithWord(const game::Entity& ped, uint32_t item, metaped::Piece* out, uint32_t word) {
  if (catalogueEntry(item)) return metaped::itemKey(ped, item, out, nullptr, 0);
  if (extraPieceKey(ped, item, word, out)) return true;
  if (word != 0 && (extraPieceKey(ped, item, 0, out) || metaped::itemKey(ped, item, out, nullptr, word))) return true;
  return metaped::itemKey(ped, item, out, nullptr, 0);
}

// The note is joined to the English text before the translation lookup, which goes by the item
// hash. Item 0x1A2B is looked up as "0X00001A2B"; without a catalogue name its English text is
// "Item 00001A2B", or "Outfit 00001A2B" in the outfits category.
std::string catalogPieceName(const CatalogRow& row) {
  std::string english = catalogueName(row.name);
  if (english.empty()) {
    const bool outfit = row.category < categoryCount() && std::string(category(row.category).key) == "Outfits & Uniforms";
    english = hexText(outfit ? "Outfit %08X" : "Item %08X", row.item);
  }
  const char* note = row.qualifier ? catalogueName(row.qualifier) : "";
  if (*note) english += std::string(" (") + note + ")";
  return i18n::trName("wardrobe_item", hexText("0X%08X", row.item), english);
}

std::string extraPieceName(const ExtraRow& row) { return withNote(nameString(row.name), row.note); }

// Both lists are filled on the first call and not changed afterwards, so the returned references
// stay valid. Lower case covers only A to Z; other bytes, such as those of accented letters, stay
// as they are. An index past the end gives an empty string.
const std::string& extraPieceNames(size_t index, bool lowerCase) {
  static std::vector<std::string> names, lower;
  if (names.empty()) {
    names.reserve(extraRowCount());
    lower.reserve(extraRowCount());
    for (size_t i = 0; i < extraRowCount(); ++i) {
      names.push_back(extraPieceName(extraRow(i)));
      std::string l = names.back();
      for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
      lower.push_back(std::move(l));
    }
  }
  static const std::string empty;
  if (index >= names.size()) return empty;
  return lowerCase ? lower[index] : names[index];
}

// An index past the table gives an empty label without a gender. Here any gender but 1 reads as
// women's, while genderNote leaves gender 0 unmarked.
std::string extraPieceLabel(size_t index, bool withGender) {
  std::string label = extraPieceNames(index, false);
  if (withGender && index < extraRowCount())
    label += " " + i18n::tr(extraRow(index).gender == 1 ? "(Men's)" : "(Women's)");
  return label;
}

std::string genderNote(const CatalogRow& row, bool show) {
  if (!show || row.gender == 0) return std::string();
  return " " + i18n::tr(row.gender == 1 ? "(Men's)" : "(Women's)");
}

std::string pieceName(uint32_t item) {
  if (const CatalogRow* row = catalogueEntry(item)) return catalogPieceName(*row);
  if (const ExtraRow* row = findExtraPiece(item, 0)) return extraPieceName(*row);
  return std::string();
}

// For display, where a blank won't do: a hash with no name is shown in hex. Callers that must
// detect a missing name use pieceName, which returns an empty string.
std::string pieceTitle(uint32_t item) {
  std::string name = pieceName(item);
  return name.empty() ? util::format("Item %08X", (unsigned)item) : name;
}

std::string pieceLogName(uint32_t item, uint32_t categoryHash) {
  std::string name = pieceName(item);
  if (!name.empty()) return name;
  std::string cat = metaped::categoryName(categoryHash);
  // Both prefixes are tried in turn, and a name that is nothing but the prefix is kept. An unnamed
  // item 0xABCD in a category "proxyhat" becomes "hat piece 0000ABCD".
  for (const char* prefix : {"proxy", "alt"}) {
    const size_t n = strlen(prefix);
    if (cat.size() > n && cat.compare(0, n, prefix) == 0) cat.erase(0, n);
  }
  char buf[96];
  snprintf(buf, sizeof buf, "%s piece %08X", cat.c_str(), (unsigned)item);
  return buf;
}

std::string pieceCategoryName(uint32_t item) {
  if (const CatalogRow* row = catalogueEntry(item)) return categoryName(row->category, isJason() != 0);
  if (findExtraPiece(item, 0)) return i18n::tr("Extra Pieces");
  return std::string();
}

// Each sentence starts with a space so that the result can follow other text directly. Bit 0x10
// hides 0x01, while the other bits add up: flags 0x16 give the never-unlocks, award and not-sold
// sentences.
std::string unlockNote(const CatalogRow& row) {
  std::string note;
  if (row.flags & 0x10) note += i18n::tr(" The game never unlocks it (probably cut).");
  else if (row.flags & 0x01) note += i18n::tr(" Locked in the game until an award unlocks it.");
  if (row.flags & 0x02) note += i18n::tr(" Given by an award.");
  if (row.flags & 0x04) note += i18n::tr(" Not sold in any shop.");
  if (row.flags & 0x08) note += i18n::tr(" Part of a story outfit.");
  return note;
}

// Reads the cached wardrobe without refreshing it, so the answer is as old as the last read. Items
// without a catalogue row are left out.
std::string equippedNamesIn(int32_t listed) {
  std::string out;
  for (const WardrobeEntry& e : cachedWardrobe().entries) {
    if (!e.equipped || isBodyItem(e.item)) continue;
    const CatalogRow* row = catalogueEntry(e.item);
    if (!row || row->category != listed) continue;
    if (!out.empty()) out += ", ";
    out += catalogPieceName(*row);
  }
  return out;
}

// Goes by the slot category, not the category the piece is listed under. Extra pieces have no
// catalogue row and therefore give false.
bool isClothingPiece(uint32_t item) {
  const CatalogRow* row = catalogueEntry(item);
  if (!row || row->slotCategory >= categoryCount()) return false;
  const Category& c = category(row->slotCategory);
  return c.group == 0 && std::string(c.key) != "Other";
}

// Gender 1 and 2 decide at once. Other rows depend on whether the clothing loader has the item for
// this body, and count as fitting when the variant is neither 0 nor 1 or the loader isn't
// available. The row must be a reference into the catalogue, since its address gives the index.
bool fitsBody(const CatalogRow& row, bool men, int32_t variant) {
  if (row.gender == 1) return men;
  if (row.gender == 2) return !men;
  if (variant != 0 && variant != 1) return true;
  if (!metaped::loaderAvailable()) return true;
  std::vector<uint8_t>& fits = g_fits[variant];
  // The first question for a variant asks the loader about the whole catalogue; later ones read
  // the stored bytes. An answer other than 1 counts as no version.
  if (fits.empty()) {
    fits.resize(catalogueSize());
    int have = 0;
    for (size_t i = 0; i < catalogueSize(); ++i) {
      fits[i] = metaped::hasItemForBody(catalogueRow(i).item, (uint32_t)variant) == 1;
      have += fits[i];
    }
    util::log("wardrobe: %d of %d catalog pieces have a version for body %d", have, (int)catalogueSize(), variant);
  }
  const size_t index = (size_t)(&row - &catalogueRow(0));
  return index < fits.size() && fits[index];
}

// Returns the shared array, so a later call with other arguments changes what an earlier reference
// shows. Rows of category 43 and above aren't counted.
const std::array<int32_t, 43>& categoryCounts(bool men, int32_t variant) {
  if (g_countsValid && g_countsMen == men && g_countsVariant == variant && g_countsEvery == g_showEvery)
    return g_counts;
  g_counts.fill(0);
  for (size_t i = 0; i < catalogueSize(); ++i) {
    const CatalogRow& row = catalogueRow(i);
    if (isBodyItem(row.item) || row.category >= g_counts.size()) continue;
    if (g_showEvery || fitsBody(row, men, variant)) ++g_counts[row.category];
  }
  // Without the clothing loader every piece for both bodies fits for now: keep nothing.
  g_countsValid = metaped::loaderAvailable();
  g_countsMen = men;
  g_countsVariant = variant;
  g_countsEvery = g_showEvery;
  return g_counts;
}

// Callers may write through the reference. The counts remember which setting they were made with,
// so a change needs no reset.
bool& showEveryPiece() { return g_showEvery; }

// Also switches the show-every-piece setting off. The hash index and the extra-piece names stay,
// since they don't depend on the loader.
void resetLookupCaches() {
  g_fits[0].clear();
  g_fits[1].clear();
  g_countsValid = false;
  g_showEvery = false;
}

}  // namespace wardrobe
