// The Vehicle Spawner's pages over a small catalogue: row identity, the
// query's fields, labels, rejected models, category counts, typed models,
// the Versions page's kits and favourites.
#include <windows.h>

#include <algorithm>

#include <cstdio>

#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/text.h"
#include "peds/models.h"
#include "services/favorites.h"
#include "core/i18n.h"
#include "services/search.h"
#include "ui/menu.h"
#include "vehicles/modshop.h"
#include "vehicles/options.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/vehicles.h"
#include "vparts_fixture.h"

using namespace vehfx;

namespace {
// Fields are category, model name, key and an optional version (name, title, preset). The number
// of lines matters: the "Models Checked" row expects a total of 9, and the search for an empty
// query expects 8 rows, so a line added here shifts both.
const char* const kLines[] = {
    "Sports|dominator|0x0000000000001111",
    "Classic|dominator|0x0000000000001111",  // the same key and version: one row
    "Muscle|dominator|0x0000000000001111|name=Dom Police;preset=0x12345678",
    "Muscle|gauntlet|0x0000000000003333|title=The Dominating One",
    "Sports|Banshee_Fast|0x0000000000004444",
    "Sports|ghostcar|0x0000000000005555",
    "Captured|gauntlet|0x0000000000003333|name=My Gauntlet;preset=0x0BADF00D",
    "Captured|banshee_fast|0x0000000000004444|preset=0x0BADF00D",
    "Empty|onlyrejected|0x0000000000006666",
};

// Written in binary mode, so each \n in the text stays one byte on disk. The attributes are set to
// normal first because opening an existing read-only or hidden file for writing fails on Windows.
// A failed ASSERT_TRUE leaves only this helper; the calling SetUp goes on.
void writeData(const wchar_t* name, const std::string& text) {
  const std::wstring path = util::dataFolder() + name;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Changes every record with the key, not just the first: a key on several lines, such as 0x3333,
// has all its versions changed. A key that isn't loaded changes nothing. The tests use -1 for a
// model the game build rejected.
void setState(uint64_t key, int8_t state) {
  for (const models::Model& m : models::list(models::kVehicles))
    if (m.key == key) const_cast<models::Model&>(m).state = state;
}

// Each test starts from the same nine lines and the same kits, with pages, favourites, search and
// spawner state reset.
struct SpawnerPages : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    DeleteFileW((util::dataFolder() + L"vehicles_captured.txt").c_str());
    models::loadKind(models::kVehicles, L"vspawner_none.txt", kLines, sizeof kLines / sizeof kLines[0]);
    // Must follow loadKind, since setState looks through the loaded list. These two are the only
    // rejected models: one of three in Sports, and all there is in Empty.
    setState(0x5555, -1);
    setState(0x6666, -1);
    // Two kits of dominator: the second unnamed; gauntlet's second kit is
    // named like the car, banshee's kit has one preset, ghostcar's none.
    writeData(L"vehicle_parts.txt",
              "S|0A0A0A0A|0|Spoiler\n"
              "K|dominator|AAAA0001|Street|11110001,11110002\n"
              "K|dominator|AAAA0002||22220001,22220002\n"
              "K|gauntlet|BBBB0001|The Dominating One|33330001\n"
              "K|gauntlet|BBBB0002|The Dominating One|33330002\n"
              "K|banshee_fast|CCCC0001|Track|44440001\n"
              "K|ghostcar|DDDD0001|Bare|\n");
    // The resets come after the parts file is written and before registerSpawnerPages, so the
    // pages registered last are the ones the tests look at.
    modshop::resetForTests();
    ui::resetPages();
    favorites::resetFavorites();
    search::resetSearch();
    vehicles::resetSpawnerPagesForTests();
    vehicles::resetRotationForTests();
    spawner = vehicles::registerSpawnerPages();
  }
  // The parts file goes before modshop is reset, and models::load() replaces the small catalogue.
  // The base fixture is torn down last, as it was set up first.
  void TearDown() override {
    DeleteFileW((util::dataFolder() + L"vehicle_parts.txt").c_str());
    modshop::resetForTests();
    ui::resetPages();
    models::load();
    vpfx::Fixture::TearDown();
  }
  int32_t spawner = -1;
};

// Builds the page before reading it, so some tests call it just to refresh the rows after changing
// an option.
std::vector<std::string> labels(int32_t page) {
  ui::buildPage(page);
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}

// Looks only at rows already built, so call labels or buildPage first. The pointer goes into the
// page's own rows: don't keep it across another build. With equal labels the first row wins.
const ui::Row* row(int32_t page, const std::string& label) {
  for (const ui::Row& r : ui::page(page).rows)
    if (r.label == label) return &r;
  return nullptr;
}

// Rows of the search page for a filter (its Search row first).
std::vector<std::string> searched(const std::string& filter) {
  const int32_t page = vehicles::vehicleSearchPage();
  ui::page(page).filter = filter;
  std::vector<std::string> out = labels(page);
  // Needs at least one row. The Search row is there even when nothing matches, so no match gives
  // an empty list here.
  out.erase(out.begin());
  return out;
}

// For "DOM", the two plain dominator lines give one row, Dom Police is a version of its own, and
// the Muscle gauntlet matches by title. The Captured gauntlet shares that key but not the title,
// so it stays out.
TEST_F(SpawnerPages, ModelRowsOneRowPerKeyAndVersionWithTheirLabels) {
  using L = std::vector<std::string>;
  // Upper case finds lower case; "dom" meets the name and the title.
  EXPECT_EQ(searched("DOM"), (L{"Dominator", "Dom Police", "The Dominating One"}));
  // The display form "Banshee Fast" is searched, and an unnamed version is
  // a captured version in every category.
  EXPECT_EQ(searched("shee f"), (L{"Banshee Fast", "Banshee Fast (captured version)"}));
  // Rejected models are left out of the results until showRejected is on.
  EXPECT_TRUE(searched("ghost").empty());
  vehicles::spawner().showRejected = true;
  EXPECT_EQ(searched("ghost"), L{"Ghostcar"});
  const ui::Row* ghost = row(vehicles::vehicleSearchPage(), "Ghostcar");
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->availability, 2);
  EXPECT_NE(ghost->help.find("REJECTED by this game build"), std::string::npos) << ghost->help;

  // Search All's matches: an empty query keeps every listed record.
  ui::Menu all;
  vehicles::addSearchMatches(all, "");
  EXPECT_EQ(all.rows.size(), 8u);  // rejected ones shown; the Classic dominator is the Sports one
  struct Case {
    const char* label;
    const char* identity;
  };
  // An identity is the key as 16 hex digits, a bar, then the version's text. The plain model keeps
  // the bar with nothing after it.
  for (const Case& c : {Case{"Dominator", "0000000000001111|"},
                        Case{"Dom Police", "0000000000001111|name=Dom Police;preset=0x12345678"},
                        Case{"My Gauntlet", "0000000000003333|name=My Gauntlet;preset=0x0BADF00D"}}) {
    const ui::Row* r = nullptr;
    for (const ui::Row& x : all.rows)
      if (x.label == c.label) r = &x;
    ASSERT_TRUE(r) << c.label;
    ASSERT_TRUE(r->thing) << c.label;
    EXPECT_EQ(r->thing->kind, "vehicle");
    EXPECT_EQ(r->thing->key, c.identity);
    EXPECT_EQ(r->rightLabel, "Versions");
  }
  // The rows' help is the info text of their record.
  EXPECT_EQ(all.rows[0].help, vehicles::modelInfoText(*models::find(models::kVehicles, 0x1111)) +
                                  "  Right: every version of it.");
  // Without a filter the search page holds only its Search row.
  EXPECT_EQ(searched("").size(), 0u);
}

// A translated title whose first letter is a capital beyond ASCII is found
// by what the player types, in either case.
TEST_F(SpawnerPages, ATranslatedTitleIsFoundInEitherCase) {
  // The title starts with a capital U umlaut in UTF-8. The literals are split because b is a hex
  // digit: joined, it would be read as part of the \x escape before it.
  i18n::setTable("de-DE", {{"name.vehicle.dominator", "\xC3\x9C" "berflieger"}});
  for (const char* typed : {"\xC3\xBC" "berfl", "\xC3\x9C" "BERFL"}) {
    const std::vector<std::string> got = searched(typed);
    EXPECT_NE(std::find(got.begin(), got.end(), "\xC3\x9C" "berflieger"), got.end())
        << typed << ": " << testing::PrintToString(got);
  }
  // Puts the language back for the tests that follow; the checks above don't end the test on
  // failure, so this line is still reached.
  i18n::setTable("en-US", {});
}

TEST_F(SpawnerPages, CategoryLinksCountListedModels) {
  // Reads the rows as last built, so labels(spawner) has to run again after showRejected changes.
  const auto countOf = [&](const std::string& label) {
    const ui::Row* r = row(spawner, label);
    return r ? ui::Row::valueText(*r) : std::string("(no link)");
  };
  labels(spawner);
  EXPECT_EQ(countOf("Sports"), "2");  // ghostcar rejected
  EXPECT_EQ(countOf("Muscle"), "2");
  EXPECT_EQ(countOf("Captured"), "2");
  EXPECT_EQ(countOf("Empty"), "(no link)");
  vehicles::spawner().showRejected = true;
  labels(spawner);
  EXPECT_EQ(countOf("Sports"), "3");
  // A duplicate is dropped from search but still counts in its own category.
  EXPECT_EQ(countOf("Classic"), "1");
  EXPECT_EQ(countOf("Empty"), "1");
  const ui::Row* checked = row(spawner, "Models Checked");
  ASSERT_TRUE(checked);
  // The total takes in every line, the duplicate and the rejected models too.
  EXPECT_EQ(ui::Row::valueText(*checked), util::format("%d / 9", (int)models::checkedCount(0)));
  const ui::Row* pictures = row(spawner, "Vehicle Pictures");
  ASSERT_TRUE(pictures);
  EXPECT_FALSE(pictures->remember);
  // The Muscle link opens its category with the filter emptied.
  const ui::Row* muscle = row(spawner, "Muscle");
  ASSERT_TRUE(muscle);
  // A filter that matches nothing: the full list below can appear only if the link's action
  // cleared it.
  ui::page(vehicles::vehicleCategoryPage()).filter = "zzz";
  // Copied because the action may rebuild the rows that muscle points into.
  ui::Row copy = *muscle;
  if (copy.action) copy.action();
  EXPECT_EQ(labels(vehicles::vehicleCategoryPage()),
            (std::vector<std::string>{"Search in Muscle", "Dom Police", "The Dominating One"}));
  // A category out of range gives a page without even its Search row.
  vehicles::spawnerCategory() = 99;
  EXPECT_TRUE(labels(vehicles::vehicleCategoryPage()).empty());
}

TEST_F(SpawnerPages, VersionsPageLabelsItsKitsPresets) {
  using L = std::vector<std::string>;
  const int32_t versions = vehicles::versionsPage();
  EXPECT_EQ(ui::pageKey(versions), "vehicle_versions");
  EXPECT_FALSE(ui::page(versions).remember);
  EXPECT_EQ(ui::findPage("vehicle_spawner"), spawner);
  EXPECT_EQ(labels(versions), L{"No vehicle"});
  vehicles::versionsModel() = 0x1111;
  // A kit with several presets numbers them; an unnamed kit takes the car's name and its place
  // among the kits, here Version 2.
  EXPECT_EQ(labels(versions), (L{"Dominator (as the game makes it)", "Street 1", "Street 2", "Dominator (Version 2) 1",
                                 "Dominator (Version 2) 2"}));
  EXPECT_EQ(ui::page(versions).title, "Dominator");
  const ui::Row* second = row(versions, "Dominator (Version 2) 2");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->help, "Preset 2 of 2 on this version's kit (AAAA0002): the game's own paint, trim, livery and parts "
                          "for it.");
  vehicles::versionsModel() = 0x3333;
  // Kits with a single preset get no number, so the second kit, named like the first, is told
  // apart by "(Version 2)".
  EXPECT_EQ(labels(versions), (L{"The Dominating One (as the game makes it)", "The Dominating One",
                                 "The Dominating One (Version 2)"}));
  vehicles::versionsModel() = 0x4444;
  EXPECT_EQ(labels(versions), (L{"Banshee Fast (as the game makes it)", "Track"}));
  vehicles::versionsModel() = 0x5555;
  // A kit with an empty preset list adds no row of its own; the page says "No presets" instead.
  EXPECT_EQ(labels(versions), (L{"Ghostcar (as the game makes it)", "No presets"}));
  // Right on a model row opens the page for it.
  ui::page(vehicles::vehicleSearchPage()).filter = "gauntlet";
  ui::buildPage(vehicles::vehicleSearchPage());
  const ui::Row* gauntlet = row(vehicles::vehicleSearchPage(), "The Dominating One");
  ASSERT_TRUE(gauntlet);
  // Cleared first, so that 0x3333 below can come only from the row's action.
  vehicles::versionsModel() = 0;
  onGame([&] { gauntlet->rightAction(); });
  EXPECT_EQ(vehicles::versionsModel(), 0x3333u);
}

TEST_F(SpawnerPages, FavouriteRowsNeedTheirExactVersion) {
  struct Case {
    const char* key;
    bool added;
    const char* label;
  };
  // The key must match a whole identity: an unknown version is refused, and so is the bare key
  // without its bar. Ghostcar is added although it is rejected and showRejected is off.
  for (const Case& c : {Case{"0000000000001111|", true, "Dominator"},
                        Case{"0000000000001111|name=Dom Police;preset=0x12345678", true, "Dom Police"},
                        Case{"0000000000001111|name=Gone", false, ""}, Case{"0000000000001111", false, ""},
                        Case{"0000000000005555|", true, "Ghostcar"}}) {
    ui::Menu m;
    EXPECT_EQ(vehicles::addFavoriteRow(m, c.key), c.added) << c.key;
    // A refused key must leave the menu empty. The assert also guards the read of rows[0] below.
    ASSERT_EQ(m.rows.size(), c.added ? 1u : 0u) << c.key;
    if (c.added) EXPECT_EQ(m.rows[0].label, c.label);
  }
  EXPECT_FALSE(vehicles::spawner().showRejected);
  ASSERT_TRUE(favorites::findKind("vehicle"));
  bool source = false;
  for (const search::Source& s : search::sources()) source = source || s.name == "Vehicles";
  EXPECT_TRUE(source);
}

TEST_F(SpawnerPages, TypedModelsAreKeysOnlyAfterAHexPrefix) {
  vehicles::spawner().spawnInside = false;
  struct Case {
    const char* typed;
    uint64_t key;
    const char* name;
  };
  // Surrounding whitespace is trimmed and the prefix works in either case. "0x" has no digits
  // after it, so it is hashed as a name. "0x2222zz" is read up to the first character that isn't a
  // hex digit, giving 0x2222, while the logged name keeps the whole text.
  const Case cases[] = {{"  0X2222 ", 0x2222, "0X2222"},
                        {"0x", util::nameHash("0x"), "0x"},
                        {"\tbanshee\r\n", util::nameHash("banshee"), "banshee"},
                        {"0x2222zz", 0x2222, "0x2222zz"}};
  for (const Case& c : cases) {
    vehicles::spawnTypedModel(c.typed);
    runJobs();
    EXPECT_EQ(logLines(util::format("spawn \"%s\": key 0x%016llX,", c.name, (unsigned long long)c.key)), 1) << c.typed;
  }
  // Text of nothing but whitespace queues no spawn and writes no log line.
  const size_t before = logSince().size();
  vehicles::spawnTypedModel(" \t ");
  EXPECT_EQ(vehicles::waitingSpawns(), 0u);
  EXPECT_EQ(logSince().size(), before);
}

}  // namespace
