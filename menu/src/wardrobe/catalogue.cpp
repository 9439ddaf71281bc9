/*
 * Holds the table of wardrobe pieces with their categories and names, and finds a piece by its
 * item hash. The table is filled on first use from the built-in rows, or swapped whole by
 * replaceCatalogue, and a sorted index is rebuilt with it each time. Lookups go through rows() and
 * index(), which make sure that both exist. The ped helpers at the end tell whether a ped is alive
 * and get the key for an item, with the catalogue deciding which source is asked first.
 */
#include "wardrobe/catalogue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/hash.h"
#include "core/i18n.h"
#include "core/world.h"
#include "wardrobe/lookups.h"

namespace wardrobe {
namespace {
constexpr uint64_t kIsPedDeadOrDying = 0x7736AFC7CCE82124ull;

// The position here is the category number used in kRows, so a new entry in the middle shifts all
// later ones. The number after the name is 0 for clothes and 1 from Hairstyles on, which also
// tells the two "Other" entries apart. The last two texts are the men's and the women's name.
const Category kCategories[] = {
    {"T-Shirts & Tops", 0, "T-Shirts, Tanks & Long Sleeve Tops", "T-Shirts, Tanks & Crop Tops"},
    {"Shirts", 0, "Shirts", "Shirts & Blouses"},
    {"Sweatshirts", 0, "Sweatshirts & Sweaters", "Sweatshirts"},
    {"Hoodies", 0, "Hoodies", "Hoodies"},
    {"Jackets & Coats", 0, "Jackets & Blazers", "Jackets, Blazers & Shrugs"},
    {"Vests & Gilets", 0, "Gilets", "Gilets"},
    {"Bras & Bikini Tops", 0, "Base Layer Tops", "Bras, Bikini Tops & Sports Bras"},
    {"Bodysuits & Swimsuits", 0, "Bodysuits & Swimsuits", "Swimsuits & Bodysuits"},
    {"Dresses & Jumpsuits", 0, "Dresses & Jumpsuits", "Dresses, Rompers & Jumpsuits"},
    {"Coveralls & Unitards", 0, "Coveralls & Hazmat Suits", "Unitards & Coveralls"},
    {"Pants", 0, "Pants", "Pants"},
    {"Shorts", 0, "Shorts & Swim Shorts", "Shorts"},
    {"Skirts", 0, "Skirts", "Skirts & Sarongs"},
    {"Bikini Bottoms & Leggings", 0, "Swim Briefs", "Bikini Bottoms"},
    {"Leggings", 0, "Base Layer Leggings", "Leggings & Tights"},
    {"Shoes", 0, "Footwear", "Footwear"},
    {"Socks", 0, "Socks", "Socks"},
    {"Hats & Caps", 0, "Headwear", "Headwear"},
    {"Helmets", 0, "Helmets", "Helmets"},
    {"Masks", 0, "Masks & Bandanas", "Masks & Bandanas"},
    {"Glasses", 0, "Eyewear", "Eyewear"},
    {"Headphones & Earbuds", 0, "Headphones & Earbuds", "Headphones & Earbuds"},
    {"Necklaces & Chains", 0, "Chains & Pendants", "Necklaces & Chokers"},
    {"Watches", 0, "Watches & Wristwear", "Watches & Wristwear"},
    {"Bracelets", 0, "Bracelets", "Bracelets"},
    {"Rings", 0, "Rings", "Rings"},
    {"Gloves", 0, "Gloves", "Gloves"},
    {"Bags", 0, "Bags", "Bags"},
    {"Body Armor", 0, "Body Armor", "Body Armor"},
    {"Outfits & Uniforms", 0, "Outfits", "Outfits"},
    {"Other", 0, "Other", "Other"},
    {"Hairstyles", 1, "Hairstyles", "Hairstyles"},
    {"Hair Color", 1, "Hair Color", "Hair Color"},
    {"Facial Hair", 1, "Facial Hair", "Facial Hair"},
    {"Facial Hair & Brow Color", 1, "Facial Hair Color", "Facial Hair Color"},
    {"Eyebrows", 1, "Brow Gel", "Brow Gel"},
    {"Makeup", 1, "Makeup", "Makeup"},
    {"Nails", 1, "Nails", "Nails"},
    {"Tattoos", 1, "Tattoos", "Tattoos"},
    {"Piercings & Earrings", 1, "Piercings & Earrings", "Earrings & Piercings"},
    {"Grills", 1, "Grillz", "Grillz"},
    {"Chest Hair", 1, "Chest Hair", "Chest Hair"},
    {"Other", 1, "Other", "Other"},
};

// The synthetic names: index 0 is the empty text.
const char* const kNames[] = {"",           "Test Shirt",  "Test Shirt B", "Test Jacket", "Test Dress", "Test Pants",
                              "Test Pants B", "Test Shoes", "Test Cap",     "Test Shades", "Test Watch", "Test Tattoo",
                              "Black",      "White",      "Test Hairstyle", "Test Earrings", "Test Bra"};

// Rows in category order; the item hashes are joaat of the names in the first column.
struct Source {
  const char* item;
  // Positions, not hashes: category in kCategories, name and qualifier in kNames.
  uint16_t category, name, qualifier;
  uint8_t gender, flags;
  uint16_t slot;
};
// For example, tg_shirts_a has category 1, name 1 and qualifier 12: Shirts, "Test Shirt", "Black".
// A qualifier of 0 is the empty text.
const Source kRows[] = {
    {"tg_shirts_a", 1, 1, 12, 0, 0, 1},    {"tg_shirts_b", 1, 2, 13, 1, 0, 1},
    {"tg_jackets_a", 4, 3, 0, 0, 0x04, 4}, {"tg_bras_a", 6, 16, 0, 0, 0, 6},
    {"tg_dress_a", 8, 4, 0, 2, 0x08, 8},
    {"tg_pants_a", 10, 5, 12, 0, 0, 10},   {"tg_pants_b", 10, 6, 0, 0, 0x01, 10},
    {"tg_shoes_a", 15, 7, 0, 0, 0, 15},    {"tg_hats_a", 17, 8, 0, 0, 0x02, 17},
    {"tg_shades_a", 20, 9, 0, 0, 0, 20},   {"tg_watches_a", 23, 10, 0, 0, 0x10, 23},
    {"tg_tattoo_a", 38, 11, 0, 0, 0, 38},  {"tg_hair_b", 31, 14, 0, 0, 0, 31},
    {"tg_earrings_a", 39, 15, 0, 0, 0, 39},
};

std::vector<CatalogRow> g_rows;
// {item, row} sorted by item; the first row of an item wins.
std::vector<std::pair<uint32_t, uint32_t>> g_index;

void index(std::vector<CatalogRow> table) {
  g_rows = std::move(table);
  g_index.clear();
  for (size_t i = 0; i < g_rows.size(); ++i) g_index.push_back({g_rows[i].item, (uint32_t)i});
  // The sort must be stable: rows with the same item stay in table order, so the lower_bound in
  // catalogueEntry lands on the first of them.
  std::stable_sort(g_index.begin(), g_index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}
const std::vector<CatalogRow>& rows() {
  // Empty means not built yet. The built-in rows are hashed once and kept for later calls.
  if (g_rows.empty()) {
    std::vector<CatalogRow> out;
    for (const Source& s : kRows)
      out.push_back({util::joaat(s.item), s.category, s.name, s.qualifier, s.gender, s.flags, s.slot});
    index(std::move(out));
  }
  return g_rows;
}
const std::vector<std::pair<uint32_t, uint32_t>>& index() {
  // Called for its effect: g_index is filled only together with the rows.
  rows();
  return g_index;
}
}  // namespace

// Pointers and references to earlier rows are no longer valid after this. An empty table brings
// the built-in rows back at the next lookup.
void replaceCatalogue(std::vector<CatalogRow> table) { index(std::move(table)); }

size_t catalogueSize() { return rows().size(); }
// No range check: index must be below catalogueSize(). category() likewise needs one below
// categoryCount().
const CatalogRow& catalogueRow(size_t index) { return rows()[index]; }
size_t categoryCount() { return sizeof kCategories / sizeof kCategories[0]; }
const Category& category(size_t index) { return kCategories[index]; }
const char* catalogueName(uint16_t index) {
  // An index past the end gives the empty text, the same as index 0.
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "";
}

const CatalogRow* catalogueEntry(uint32_t item) {
  const auto& ix = index();
  const auto it = std::lower_bound(ix.begin(), ix.end(), item,
                                   [](const std::pair<uint32_t, uint32_t>& p, uint32_t v) { return p.first < v; });
  // lower_bound gives the first entry not below item, which may be a different item, so equality
  // is tested too. Null means the item isn't in the catalogue.
  return it != ix.end() && it->first == item ? &rows()[it->second] : nullptr;
}

std::string categoryName(int32_t index, bool men) {
  // The sign is tested first, because a negative index cast to size_t would become a huge number.
  // Both cases give an empty name.
  if (index < 0 || (size_t)index >= categoryCount()) return std::string();
  const char* name = men ? kCategories[index].men : kCategories[index].women;
  return i18n::trName("category", name, name);
}

std::string baseCategoryName(uint32_t categoryHash) {
  std::string n = metaped::categoryName(categoryHash);
  // Each prefix is tried once, "proxy" before "alt": "proxyaltshirts" becomes "shirts", but
  // "altproxyshirts" only "proxyshirts". A name that is nothing but the prefix is kept, so it
  // never becomes empty.
  for (const char* prefix : {"proxy", "alt"}) {
    const std::string p = prefix;
    if (n.size() > p.size() && n.compare(0, p.size(), p) == 0) n.erase(0, p.size());
  }
  return n;
}

bool isAlive(const game::Entity& ped) {
  // A ped that no longer exists counts as not alive, and the native isn't called for it.
  if (!game::entityExists(ped)) return false;
  return (uint32_t)game::invokeNative(kIsPedDeadOrDying, ped, true) == 0;
}

bool pieceKey(const game::Entity& ped, uint32_t item, metaped::Piece* out) {
  // Only items outside the catalogue are looked up as extra pieces. If that finds no key, the ped
  // is asked as for a catalogue item.
  if (!catalogueEntry(item) && extraPieceKey(ped, item, 0, out)) return true;
  return metaped::itemKey(ped, item, out, nullptr, 0);
}

}  // namespace wardrobe
