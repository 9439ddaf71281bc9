// The item catalogue: a small synthetic set in the game catalogue's layout,
// not the game's items (the real catalogue is game data this project can't
// ship). The stand-in game keeps its own copy (testgame/items.h) and a test
// compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace items {

struct ItemRow {
  uint32_t hash;
  uint8_t category;  // index into kCategories
  uint16_t group;    // 0 none, else index into kGroups counted from 1
  const char* name;
  const char* description;
};

struct Category {
  const char* name;
  const char* description;
};

inline constexpr Category kCategories[] = {
    {"STAKS Cards", "Every STAKS trading card (sports stars, comics, celebrities...), by who's on it, in each of its colors."},
    {"Treasures & Relics", "Treasures to find: relics, doubloons, meteorites, the pocket watch and the rest."},
    {"Magazines & Comics", "Magazines and comics, issue by issue."},
    {"Books & Movies", "Books to read and the movies."},
    {"Notes, Photos & Letters", "Notes, letters, photos, maps, logbooks and clipboards found around the world."},
    {"Memberships & Passes", "Gym and club memberships, passes, tickets, waivers and cards."},
    {"Valuables & Watches", "Watches, rings, necklaces, chains, phones and data to sell."},
    {"Story Items", "Items missions hand you. Outside their mission they may do nothing or confuse it: save first."},
    {"Food & Drink", "Food, drinks and snacks."},
    {"Health & Boosts", "Health kits, adrenaline, smokes and the other boosts."},
    {"Tools & Lures", "Lockpicks, jammers, the Key Cloner, the parachute, fishing lures and the other tools."},
    {"Contraband & Cash", "Drugs, marked bills, bags of cash and gold."},
    {"Hunting & Wildlife", "Hunted animals, Ruined, Good or Pristine, as hunting gives them, to sell."},
    {"Supplies & Salvage", "Paint, fuel, car batteries and other supplies."},
    {"Hidden & Unused", "In the game's files with no name of their own: they may do nothing."},
};
inline constexpr size_t kCategoryCount = sizeof kCategories / sizeof kCategories[0];

// Group names, sorted ignoring case; group n is kGroups[n - 1].
inline constexpr const char* kGroups[] = {
    "Adult Green Iguana",
    "Bald Eagle",
    "Bengal Tiger",
    "Comet Girl",
    "Rookie Slugger",
};
inline constexpr size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

// By category, then by English name: the rows of one group follow each other.
inline constexpr ItemRow kCatalogue[] = {
    {0x5A170001, 0, 4, "Comet Girl - Blue", ""},
    {0x5A170002, 0, 4, "Comet Girl - Gold", ""},
    {0x5A170003, 0, 4, "Comet Girl - Green", ""},
    {0x5A170004, 0, 4, "Comet Girl - Red", ""},
    {0x5A170005, 0, 4, "Comet Girl - Silver", ""},
    {0x5A170006, 0, 5, "Rookie Slugger - Gold", ""},
    {0xDA6C12D7, 1, 0, "Ancient Bracelet", "A solid gold bracelet."},
    {0x5A170101, 1, 0, "Gold Doubloon", "A Spanish coin from a wreck."},
    {0x5A170102, 1, 0, "Pocket Watch", ""},
    {0x5A170201, 2, 0, "Speed Monthly Issue 1", ""},
    {0x5A170202, 2, 0, "Speed Monthly Issue 2", ""},
    {0x5A170301, 3, 0, "Harbor Nights", "A paperback thriller."},
    {0x5A170401, 4, 0, "Torn Map", ""},
    {0x5A170501, 5, 0, "Gym Pass", ""},
    {0x5A170601, 6, 0, "Gold Watch", ""},
    {0x5A170701, 7, 0, "Warehouse Keycard", "Opens the docks warehouse."},
    {0x08C43C79, 8, 0, "Coffee", ""},
    {0x5A170801, 8, 0, "Hot Dog", ""},
    {0x5A170802, 8, 0, "Soda Can", ""},
    {0x11B52F05, 9, 0, "Adrenaline", ""},
    {0x5A170901, 9, 0, "Med Kit", ""},
    {0x5A171001, 10, 0, "Lockpick", ""},
    {0xB6FB86ED, 11, 0, "Gold", ""},
    {0x5A171101, 11, 0, "Marked Bills", ""},
    {0x81A7F37E, 12, 1, "Adult Green Iguana (Good)", ""},
    {0x5A171201, 12, 1, "Adult Green Iguana (Pristine)", ""},
    {0x5A171202, 12, 1, "Adult Green Iguana (Ruined)", ""},
    {0x5A171203, 12, 2, "Bald Eagle (Good)", ""},
    {0xB01B907F, 12, 2, "Bald Eagle (Ruined)", ""},
    {0x5A171204, 12, 3, "Bengal Tiger (Pristine)", ""},
    {0x5A171301, 13, 0, "Car Battery", ""},
    {0x4C3A3065, 14, 0, "Unnamed Consumable 1", ""},
    {0x5A171401, 14, 0, "Unnamed Consumable 2", ""},
};
inline constexpr size_t kCatalogueSize = sizeof kCatalogue / sizeof kCatalogue[0];

}  // namespace items
