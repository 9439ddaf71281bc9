// The game's items as the stand-in game knows them: hash, category, name,
// its collection category (0: the collection doesn't track it), and how many
// the story character holds and the collection has found at the start. A small
// synthetic set, kept apart from the menu's catalogue in the same order (a
// test compares the two entry by entry).
#pragma once

#include <cstdint>

namespace tgitems {

struct GameItem {
  uint32_t hash;
  int category;
  const char* name;
  uint32_t collection;
  int held, found;
};

inline constexpr GameItem kGameItems[] = {
    {0x5A170001, 0, "Comet Girl - Blue", 0xC0770000, 0, 0},
    {0x5A170002, 0, "Comet Girl - Gold", 0xC0770000, 0, 0},
    {0x5A170003, 0, "Comet Girl - Green", 0xC0770000, 0, 0},
    {0x5A170004, 0, "Comet Girl - Red", 0xC0770000, 0, 0},
    {0x5A170005, 0, "Comet Girl - Silver", 0xC0770000, 0, 0},
    {0x5A170006, 0, "Rookie Slugger - Gold", 0xC0770000, 0, 0},
    {0xDA6C12D7, 1, "Ancient Bracelet", 0xC0770001, 0, 0},
    {0x5A170101, 1, "Gold Doubloon", 0xC0770001, 0, 1},
    {0x5A170102, 1, "Pocket Watch", 0xC0770001, 0, 0},
    {0x5A170201, 2, "Speed Monthly Issue 1", 0xC0770002, 0, 0},
    {0x5A170202, 2, "Speed Monthly Issue 2", 0xC0770002, 0, 0},
    {0x5A170301, 3, "Harbor Nights", 0x00000000, 0, 0},
    {0x5A170401, 4, "Torn Map", 0x00000000, 0, 0},
    {0x5A170501, 5, "Gym Pass", 0x00000000, 0, 0},
    {0x5A170601, 6, "Gold Watch", 0x00000000, 0, 0},
    {0x5A170701, 7, "Warehouse Keycard", 0x00000000, 0, 0},
    {0x08C43C79, 8, "Coffee", 0x00000000, 0, 0},
    {0x5A170801, 8, "Hot Dog", 0x00000000, 1, 0},
    {0x5A170802, 8, "Soda Can", 0x00000000, 1, 0},
    {0x11B52F05, 9, "Adrenaline", 0x00000000, 0, 0},
    {0x5A170901, 9, "Med Kit", 0x00000000, 0, 0},
    {0x5A171001, 10, "Lockpick", 0x00000000, 0, 0},
    {0xB6FB86ED, 11, "Gold", 0x00000000, 0, 0},
    {0x5A171101, 11, "Marked Bills", 0x00000000, 0, 0},
    {0x81A7F37E, 12, "Adult Green Iguana (Good)", 0x00000000, 0, 0},
    {0x5A171201, 12, "Adult Green Iguana (Pristine)", 0x00000000, 0, 0},
    {0x5A171202, 12, "Adult Green Iguana (Ruined)", 0x00000000, 0, 0},
    {0x5A171203, 12, "Bald Eagle (Good)", 0x00000000, 0, 0},
    {0xB01B907F, 12, "Bald Eagle (Ruined)", 0x00000000, 0, 0},
    {0x5A171204, 12, "Bengal Tiger (Pristine)", 0x00000000, 0, 0},
    {0x5A171301, 13, "Car Battery", 0x00000000, 0, 0},
    {0x4C3A3065, 14, "Unnamed Consumable 1", 0x00000000, 0, 0},
    {0x5A171401, 14, "Unnamed Consumable 2", 0x00000000, 0, 0},
};
inline constexpr int kGameItemCount = sizeof kGameItems / sizeof kGameItems[0];

}  // namespace tgitems
