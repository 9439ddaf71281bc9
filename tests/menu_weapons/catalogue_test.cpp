// The weapon catalogue over the stand-in's weapon table: what the build
// refuses, the categories, makers and variants left, names and searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testgame/arsenal.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"

namespace {
using wcatfx::Fixture;
using wcatfx::onGame;
using wcatfx::set;
// Both natives are counted to see how often a build asks the game: the first for each row of the
// table, the second only for the rows accepted.
constexpr uint64_t kIsWeaponValid = 0xA30CCB4C6C838EE9ull, kGroup = 0xAE6600DA1235EB35ull;

struct Catalogue : Fixture {};

// Reads the catalogue as last built, so a build has to come first.
bool hasVariant(uint32_t part) {
  for (const weapons::VariantRow* v : weapons::catalogue().variants)
    if (v->part == part) return true;
  return false;
}
}  // namespace

TEST_F(Catalogue, EveryRowAskedOnceAndTheRefusedLeftOut) {
  // The four Story & NPC Versions refused: their category goes, nothing else.
  for (const char* h : {"A13BCF8E", "5DDF8E20", "7F0243FE", "E33BF980"}) set("weapon-refuse", h);
  // Built twice on purpose: the second call has to reuse the first one's result. Asking again
  // would count 260 validity calls instead of 130.
  onGame([] {
    weapons::buildCatalogue();
    weapons::buildCatalogue();
  });
  const weapons::Catalogue& c = weapons::catalogue();
  EXPECT_EQ(worldfx::count(kIsWeaponValid), 130);
  // 130 rows less the 4 refused: a refused weapon's group is never asked.
  EXPECT_EQ(worldfx::count(kGroup), 126);
  EXPECT_EQ(c.weapons.size(), 126u);
  EXPECT_EQ(c.notAccepted, 4u);
  EXPECT_EQ(wcatfx::logLines("weapons: 126 of 130 catalog weapons are weapons in this build, 130 unique variants; "
                             "not accepted: A13BCF8E 5DDF8E20 7F0243FE E33BF980"),
            1);
  // Categories 0 to 16 without 15, which held nothing but the four refused weapons. The numbers of
  // those after it don't move up.
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 17; ++i)
    if (i != 15) expected.push_back(i);
  EXPECT_EQ(c.categories, expected);
  // Makers sorted byte-wise, each once.
  ASSERT_FALSE(c.makers.empty());
  EXPECT_EQ(c.makers.front(), "Armurerie de Belgique");
  EXPECT_EQ(c.makers.back(), "Zhang Wu");
  // Strictly less, so this checks the order and that no maker comes twice.
  for (size_t i = 1; i < c.makers.size(); ++i) EXPECT_LT(c.makers[i - 1], c.makers[i]);
  EXPECT_EQ(c.weapons[0].name, "Duke 1922");
  // The same address, not just equal contents: an entry points into the fixed table.
  EXPECT_EQ(c.weapons[0].row, &weapons::kWeaponRows[0]);
}

TEST_F(Catalogue, ARefusedGunTakesItsVariantsAlong) {
  set("weapon-refuse", "B46F4EFE");  // Girardi ES18
  onGame([] { weapons::buildCatalogue(); });
  EXPECT_EQ(wcatfx::logLines("weapons: 129 of 130 catalog weapons are weapons in this build, 129 unique variants; "
                             "not accepted: B46F4EFE"),
            1);
  // The refused gun's variant is gone, which takes the count from 130 to 129, while another gun's
  // variant stays.
  EXPECT_FALSE(hasVariant(0xAB657CD9));  // The Guardian ES18
  EXPECT_TRUE(hasVariant(0x0094BE96));
  onGame([] {
    std::vector<std::string> names;
    // The refused Girardi ES18 is missing from the hits. The order counts as well, and it isn't
    // alphabetical: ES9 comes before AZ1200.
    for (const weapons::NamedHash& h : weapons::search("girardi", 40)) names.push_back(h.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Girardi ES9", "Girardi AZ1200", "Girardi Super400", "Girardi Verro"}));
    EXPECT_EQ(weapons::displayName(0xB46F4EFE), "");
  });
}

TEST_F(Catalogue, NothingRefusedEndsTheLineWithTheCount) {
  onGame([] { weapons::buildCatalogue(); });
  const std::vector<std::string> lines = wcatfx::logged("catalog weapons are weapons");
  ASSERT_EQ(lines.size(), 1u);
  const std::string tail = "weapons: 130 of 130 catalog weapons are weapons in this build, 130 unique variants";
  // Only the end of the line is compared. It has to stop right after the variants, so an empty
  // "not accepted" list would fail.
  EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
}

TEST_F(Catalogue, SearchByWordsOfEitherName) {
  struct Case {
    const char* query;
    size_t limit;
    std::vector<std::string> names;
  };
  // Capitals, the order of the words and extra spaces make no difference, and KZ alone finds
  // KZ-59. A blank query finds nothing rather than everything. The knife row expects as many names
  // as its limit of 5.
  const Case cases[] = {
      {"kozlov hind", 40, {"Kozlov Hind"}},
      {"KZ", 40, {"Kozlov KZ-59"}},
      {"  hind   kozlov ", 40, {"Kozlov Hind"}},
      {"   ", 40, {}},
      {"", 40, {}},
      {"knife", 5, {"Bushcraft Knife", "Chef's Knife", "Combat Knife", "Diving Knife", "EDC Knife"}},
      {"no such gun", 40, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<weapons::NamedHash> hits;
    onGame([&] { hits = weapons::search(c.query, c.limit); });
    std::vector<std::string> names;
    for (const weapons::NamedHash& h : hits) names.push_back(h.name);
    EXPECT_EQ(names, c.names);
  }
  std::vector<weapons::NamedHash> hits;
  onGame([&] { hits = weapons::search("duke 1922", 40); });
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hash, 0x63701876u);
}

TEST_F(Catalogue, NamesOutsideTheCatalogue) {
  onGame([] {
    // The English name reads whatever is built; the display name builds.
    EXPECT_EQ(weapons::englishName(0x63701876), "0x63701876");
    // The order of these three matters. The first englishName finds no catalogue and gives the
    // hash as text, this call builds it, and the same englishName then gives the name.
    EXPECT_EQ(weapons::displayName(0x63701876), "Duke 1922");
    EXPECT_EQ(weapons::englishName(0x63701876), "Duke 1922");
    EXPECT_EQ(weapons::nameOf(0x63701876), "Duke 1922");
    // For an unknown hash these two fall back to "0x" and eight digits, zeros in front included,
    // while displayName gives an empty text.
    EXPECT_EQ(weapons::englishName(0x0000BEEF), "0x0000BEEF");
    EXPECT_EQ(weapons::nameOf(0x0000BEEF), "0x0000BEEF");
    EXPECT_EQ(weapons::displayName(0x0000BEEF), "");
    EXPECT_EQ(weapons::displayName(weapons::kUnarmed), "");
  });
  worldfx::clear();
  onGame([] {
    EXPECT_FALSE(weapons::isValidWeapon(0));
    EXPECT_FALSE(weapons::isValidWeapon(weapons::kUnarmed));
  });
  // Zero and unarmed are turned down without asking the game. A real weapon is asked, even though
  // the catalogue is already built by now.
  EXPECT_EQ(worldfx::count(kIsWeaponValid), 0);
  onGame([] { EXPECT_TRUE(weapons::isValidWeapon(0x63701876)); });
  EXPECT_EQ(worldfx::count(kIsWeaponValid), 1);
}

TEST_F(Catalogue, CarriedWeaponsInCatalogueOrder) {
  set("player-weapon", "29E48687");  // Baseball Bat, picked up first
  set("player-weapon", "5DD5E66D");  // Kozlov KZ-59
  set("player-weapon", "63701876");  // Duke 1922
  onGame([] {
    // Picked up as bat, KZ-59, Duke and listed the other way round, so the order can't come from
    // the pick-up. A ped handle that belongs to nobody gives an empty list.
    EXPECT_EQ(weapons::carriedWeapons(wcatfx::me()), (std::vector<uint32_t>{0x63701876, 0x5DD5E66D, 0x29E48687}));
    EXPECT_TRUE(weapons::carriedWeapons({0x1234, 0x5678}).empty());
  });
}
