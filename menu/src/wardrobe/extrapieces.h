// The extra-pieces table (clothing outside the catalogue, each tied to a
// pack), its alias and NPC kit tables and their name strings. A synthetic set
// in the tables' layouts, not the game's data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wardrobe {

constexpr uint32_t kDefaultPack = 0x44E21C90;

struct ExtraRow {
  uint32_t item;
  uint32_t pack;      // 0: the default pack
  int16_t category;   // index into the category table, -1 none
  uint16_t name;      // index into the name strings
  uint16_t note;      // colour note, index into the name strings (0 none)
  uint8_t gender;     // 1 men's, 2 women's
  uint8_t kind;       // 1 story outfit piece, 2 kit piece, 3 phone case, 4 other
};
struct AliasRow {
  uint32_t item, pack, alias;  // sorted by item, then pack
};
struct KitRow {
  uint32_t item;  // sorted by item
  uint64_t model;
};

size_t extraRowCount();
const ExtraRow& extraRow(size_t index);
size_t aliasRowCount();
const AliasRow& aliasRow(size_t index);
size_t kitRowCount();
const KitRow& kitRow(size_t index);
size_t nameStringCount();
// "" for index 0 and for an index past the table.
const char* nameString(uint16_t index);

}  // namespace wardrobe
