// The menu's copies of game data against the stand-in's own, entry by entry:
// a wrong entry on either side fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "menu/src/builds/clothing_1021.h"
#include "menu/src/peds/bodytable_synthetic.h"
#include "menu/src/peds/catalogue_synthetic.h"
#include "menu/src/player/weathertable.h"
#include "menu/src/weapons/itemcatalog.h"
#include "menu/src/weapons/weapons.h"
#include "testgame/bodytable.h"
#include "testgame/clothing_layout.h"
#include "testgame/gamemodels.h"
#include "testgame/gameobjects.h"
#include "testgame/items.h"
#include "testgame/joaat.h"
#include "testgame/weapontable.h"
#include "testgame/weathertypes.h"

namespace {
// The first two '|' fields of a catalogue line: category and name.
void fields(const char* line, std::string* category, std::string* name) {
  // "Boats|canoe|x" has its bars at 5 and 11, giving "Boats" and the 5 characters after the first
  // bar. Without a second bar the name runs to the end of the line. Without any bar, a + 1 wraps
  // to 0 and both outputs become the whole line.
  const std::string l(line);
  const size_t a = l.find('|');
  *category = l.substr(0, a);
  const size_t b = l.find('|', a + 1);
  *name = l.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}
// The lines of a file of menu/data that are not comments.
std::vector<std::string> dataLines(const char* file) {
  // A file that can't be opened gives an empty list, which the callers' size checks then report.
  // Order and duplicates are kept, since callers compare by index.
  std::ifstream in(std::string(LUMICADE_DATA_DIR) + "/" + file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}
}  // namespace

TEST(GameData, WeatherTypesMatchTheStandIns) {
  const size_t game = sizeof tgweather::kGameTypes / sizeof tgweather::kGameTypes[0];
  // The sizes must stop the test when they differ: the loop indexes both tables with one counter
  // and would read past the shorter one. The other table tests here do the same.
  ASSERT_EQ((size_t)weather::kTypeCount, game);
  for (size_t i = 0; i < game; ++i)
    EXPECT_STREQ(weather::kTypes[i].name, tgweather::kGameTypes[i]) << "entry " << i;
}

TEST(GameData, TheItemCatalogueMatchesTheStandIns) {
  ASSERT_EQ(items::kCatalogueSize, (size_t)tgitems::kGameItemCount);
  for (size_t i = 0; i < items::kCatalogueSize; ++i) {
    const items::ItemRow& r = items::kCatalogue[i];
    const tgitems::GameItem& g = tgitems::kGameItems[i];
    EXPECT_EQ(r.hash, g.hash) << "entry " << i;
    EXPECT_EQ((int)r.category, g.category) << r.name;
    EXPECT_STREQ(r.name, g.name) << "entry " << i;
  }
}

TEST(GameData, BuiltinPedsMatchTheStandIns) {
  const size_t game = sizeof gamemodels::kGamePeds / sizeof gamemodels::kGamePeds[0];
  ASSERT_EQ(models::kBuiltinPedCount, game);
  for (size_t i = 0; i < game; ++i) {
    const gamemodels::GamePed& g = gamemodels::kGamePeds[i];
    std::string category, name;
    fields(models::builtinPeds[i], &category, &name);
    EXPECT_EQ(name, g.name) << "entry " << i;
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // Comparing it with the flag checks both directions: an animal filed elsewhere fails, and so
    // does another ped filed under "Animals/".
    EXPECT_EQ(category.rfind("Animals/", 0) == 0, g.animal) << g.name;
    // One direction only: a police ped must be in this category, but a ped without the flag may be
    // there too.
    if (g.police) EXPECT_EQ(category, "Police & Law") << g.name;
  }
}

// The body table against the bodies of the stand-in's look models; every
// class has a row.
TEST(GameData, TheBodyTableMatchesTheStandIns) {
  const size_t game = sizeof tgbody::kBodyModels / sizeof tgbody::kBodyModels[0];
  ASSERT_EQ(sizeof wearlook::kBodyRows / sizeof wearlook::kBodyRows[0], game);
  std::string classes;
  for (size_t i = 0; i < game; ++i) {
    EXPECT_EQ(wearlook::kBodyRows[i].hash, tghash::joaat(tgbody::kBodyModels[i].name)) << tgbody::kBodyModels[i].name;
    EXPECT_EQ(wearlook::kBodyRows[i].bodyClass, tgbody::kBodyModels[i].bodyClass) << tgbody::kBodyModels[i].name;
    if (i) {
      // Strictly less, so a repeated hash fails as well as one out of order.
      EXPECT_LT(wearlook::kBodyRows[i - 1].hash, wearlook::kBodyRows[i].hash) << "sorted at " << i;
    }
    classes += wearlook::kBodyRows[i].bodyClass;
  }
  for (char c : std::string("mfMFbki")) EXPECT_NE(classes.find(c), std::string::npos) << c;
}

TEST(GameData, BuiltinVehiclesMatchTheStandIns) {
  const size_t game = sizeof gamemodels::kGameVehicles / sizeof gamemodels::kGameVehicles[0];
  ASSERT_EQ(models::kBuiltinVehicleCount, game);
  int boatsElsewhere = 0, rejected = 0;
  for (size_t i = 0; i < game; ++i) {
    const gamemodels::GameVehicle& g = gamemodels::kGameVehicles[i];
    std::string category, name;
    fields(models::builtinVehicles[i], &category, &name);
    EXPECT_EQ(name, g.name) << "entry " << i;
    // Adds 1 for a boat whose category is anything but exactly "Boats"; a subcategory would count
    // as elsewhere too.
    boatsElsewhere += g.boat && category != "Boats";
    rejected += !g.valid;
  }
  // The cases the model check's tests need are in the data.
  EXPECT_GE(boatsElsewhere, 1);
  EXPECT_GE(rejected, 1);
}

TEST(GameData, TheDataFolderListsAreTheBuiltinLists) {
  // Whole lines are compared, so fields after the name, spacing and order must agree as well.
  // Comment and blank lines don't shift the index, because they are dropped on reading.
  const std::vector<std::string> vehicles = dataLines("vehicles.txt"), peds = dataLines("peds.txt");
  ASSERT_EQ(vehicles.size(), models::kBuiltinVehicleCount);
  for (size_t i = 0; i < vehicles.size(); ++i) EXPECT_EQ(vehicles[i], models::builtinVehicles[i]) << i;
  ASSERT_EQ(peds.size(), models::kBuiltinPedCount);
  for (size_t i = 0; i < peds.size(); ++i) EXPECT_EQ(peds[i], models::builtinPeds[i]) << i;
}

TEST(GameData, ClothingSignaturesMatchTheStandInsRoutines) {
  namespace c = clothing1021;
  const c::Signature* const menu[] = {&c::kResolve,        &c::kMeta,           &c::kRemove,         &c::kKeyLookup,
                                      &c::kIsLoaded,       &c::kFileRequest,    &c::kItemRemoval,    &c::kCreateInventory,
                                      &c::kTie,            &c::kAddItem,        &c::kStartBuild,     &c::kBuildRecordA1,
                                      &c::kBuildRecordA2,  &c::kBuildRecordB1,  &c::kBuildRecordB2,  &c::kEmptyRoutine,
                                      &c::kModelLookup,    &c::kLookReader,     &c::kOutfitRecord,   &c::kDressing};
  ASSERT_EQ(sizeof menu / sizeof menu[0], (size_t)tgclothing::kRoutineCount);
  for (int i = 0; i < tgclothing::kRoutineCount; ++i) {
    const tgclothing::Routine& g = tgclothing::kRoutines[i];
    EXPECT_EQ(menu[i]->offset, g.rva) << g.name;
    // Stops on a different length, because the comparison below reads g.count bytes from both
    // sides.
    ASSERT_EQ(menu[i]->count, g.count) << g.name;
    EXPECT_EQ(memcmp(menu[i]->bytes, g.bytes, g.count), 0) << g.name;
  }
  // The looks' files check is the first bytes of the loader's is-loaded test.
  EXPECT_EQ(c::kFilesCheck.offset, c::kIsLoaded.offset);
  // Compares just the shorter check's own length, so a change to the start of kIsLoaded must be
  // made in kFilesCheck too.
  EXPECT_EQ(memcmp(c::kFilesCheck.bytes, c::kIsLoaded.bytes, c::kFilesCheck.count), 0);
  EXPECT_EQ(c::kPedPool, tgclothing::kPedPool);
}

// objects.txt's sample against the stand-in's objects: category, name and key.
TEST(GameData, ObjectsTxtMatchesTheStandInsObjects) {
  const std::vector<std::string> lines = dataLines("objects.txt");
  const size_t game = sizeof gameobjects::kGameObjects / sizeof gameobjects::kGameObjects[0];
  ASSERT_EQ(lines.size(), game);
  for (size_t i = 0; i < game; ++i) {
    const gameobjects::GameObject& g = gameobjects::kGameObjects[i];
    std::string category, name;
    fields(lines[i].c_str(), &category, &name);
    EXPECT_EQ(category, g.category) << "entry " << i;
    EXPECT_EQ(name, g.name) << "entry " << i;
    // The search starts where the name ends. For "Props|crate|1A2B" that is 5 + 1 + 5 = 11, the
    // second bar, and the key text is "1A2B". A line with two fields has nothing left there, so
    // the key text is empty.
    const size_t key = lines[i].find('|', category.size() + 1 + name.size());
    const std::string keyText = key == std::string::npos ? "" : lines[i].substr(key + 1);
    // An empty key stands for 0 and is handled apart, since stoull throws on an empty string. Base
    // 16 reads "1A2B" as 6699.
    EXPECT_EQ(keyText.empty() ? 0 : std::stoull(keyText, nullptr, 16), g.key) << g.name;
  }
}

TEST(GameData, WeaponsAndVariantsMatchTheStandIns) {
  ASSERT_EQ(weapons::kWeaponRowCount, tgweapontable::kWeaponCount);
  for (size_t i = 0; i < tgweapontable::kWeaponCount; ++i) {
    const weapons::WeaponRow& m = weapons::kWeaponRows[i];
    const tgweapontable::GameWeapon& g = tgweapontable::kGameWeapons[i];
    EXPECT_EQ(m.hash, g.hash) << "entry " << i;
    EXPECT_EQ(m.category, g.category) << g.name;
    EXPECT_STREQ(m.name, g.name) << "entry " << i;
  }
  // Variants are a second table with its own length, so it needs its own stop before the index
  // runs over both sides.
  ASSERT_EQ(weapons::kVariantRowCount, tgweapontable::kVariantCount);
  for (size_t i = 0; i < tgweapontable::kVariantCount; ++i) {
    const weapons::VariantRow& m = weapons::kVariantRows[i];
    const tgweapontable::GameVariant& g = tgweapontable::kGameVariants[i];
    EXPECT_EQ(m.part, g.part) << "entry " << i;
    EXPECT_EQ(m.weapon, g.weapon) << g.name;
    EXPECT_EQ(m.slot, g.slot) << g.name;
    EXPECT_STREQ(m.name, g.name) << "entry " << i;
  }
}

// The menu's tables keep their own rules: category order, every variant on a
// weapon of the table, unique hashes and the counts of each variant kind.
TEST(GameData, TheWeaponTablesHoldTogether) {
  // One counter for each variant kind, indexed by the kind itself.
  int kinds[3] = {};
  for (size_t i = 0; i < weapons::kWeaponRowCount; ++i) {
    const weapons::WeaponRow& r = weapons::kWeaponRows[i];
    EXPECT_LT(r.category, weapons::kCategoryCount) << r.name;
    if (i) {
      // Equal neighbours are allowed, so the rows of one category form a single unbroken run.
      EXPECT_LE(weapons::kWeaponRows[i - 1].category, r.category) << r.name;
    }
    // Compares with the earlier rows only, which covers each pair once. The table is ordered by
    // category rather than hash, so checking neighbours would not find duplicates.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(weapons::kWeaponRows[j].hash, r.hash) << r.name;
  }
  for (size_t i = 0; i < weapons::kVariantRowCount; ++i) {
    const weapons::VariantRow& v = weapons::kVariantRows[i];
    bool base = false;
    for (const weapons::WeaponRow& r : weapons::kWeaponRows) base = base || r.hash == v.weapon;
    EXPECT_TRUE(base) << v.name;
    // Must stop the test rather than just record a failure: the kind is the index into the three
    // counters on the next line.
    ASSERT_LT(v.kind, 3u) << v.name;
    ++kinds[v.kind];
    // Holds both ways: a shop-exclusive variant needs a shop and a description, and any other kind
    // must leave both empty. Empty means a zero first character, so the fields can't be null
    // pointers.
    EXPECT_EQ(v.kind == weapons::kShopExclusive, v.shop[0] != 0) << v.name;
    EXPECT_EQ(v.kind == weapons::kShopExclusive, v.description[0] != 0) << v.name;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(weapons::kVariantRows[j].part, v.part) << v.name;
  }
  // Each variant adds to exactly one counter, so these fix the table at 28 + 2 + 100 = 130 rows.
  // Adding, removing or reclassifying a variant means updating the numbers here.
  EXPECT_EQ(kinds[0], 28);
  EXPECT_EQ(kinds[1], 2);
  EXPECT_EQ(kinds[2], 100);
}
