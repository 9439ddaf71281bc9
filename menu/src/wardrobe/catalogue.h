// The clothing catalogue: the wardrobe's table of clothing items, their
// category table and names. A small synthetic set in the catalogue's layout,
// not the game's table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "peds/metaped.h"

namespace wardrobe {

struct CatalogRow {
  uint32_t item;
  uint16_t category;   // index into the category table
  uint16_t name;       // index into the name table
  uint16_t qualifier;  // index into the name table, 0 none
  uint8_t gender;      // 0 either body, 1 men's, 2 women's
  uint8_t flags;       // 0x01 locked, 0x02 award, 0x04 not sold, 0x08 story outfit, 0x10 never unlocked
  uint16_t slotCategory;
};

struct Category {
  const char* key;
  int32_t group;  // 0 Clothing, 1 Hair & Body
  const char* men;
  const char* women;
};

size_t catalogueSize();
// Benches: a generated table in place of the synthetic set (empty: the set again).
void replaceCatalogue(std::vector<CatalogRow> table);
const CatalogRow& catalogueRow(size_t index);
size_t categoryCount();
const Category& category(size_t index);
const char* catalogueName(uint16_t index);
// The row of an item, null when the catalogue doesn't hold it.
const CatalogRow* catalogueEntry(uint32_t item);
std::string categoryName(int32_t index, bool men);
// The game category's name without a leading "proxy", then "alt".
std::string baseCategoryName(uint32_t categoryHash);

// The exists-and-not-dead-or-dying test every dressing action starts with.
bool isAlive(const game::Entity& ped);
// The game's key of the piece for the ped's body; false without one.
bool pieceKey(const game::Entity& ped, uint32_t item, metaped::Piece* out);

}  // namespace wardrobe
