// The page tree with section pages made as the features' registrars make them.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/mainmenu.h"
#include "core/notices.h"
#include "hook_double.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {

// The registrar lambdas in SetUp capture nothing, so whatever they report or record goes through
// these variables. They outlive a single test, which is why SetUp puts each one back before
// filling the registrars.
int g_addons = 0;
int g_setType = -1;
std::vector<int> g_hotkeyRows;
bool g_startTyping = false;

// The empty key makes the page go by its title: ui::pageKey gives "Search All" for the search
// page, and the tests look pages up under such names.
int32_t pageOf(const char* title) { return ui::addPage(title, ""); }

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::resetPages();
    ui::resetNavigation();
    ui::clearNotices();
    app::registrars() = app::Registrars{};
    g_startTyping = false;
    app::cleanRecording = false;
    g_addons = 0;
    g_setType = -1;
    g_hotkeyRows.clear();
    auto& r = app::registrars();
    // Assigning a lambda adds no page yet. The page comes into being when the registrar is called,
    // and its index is what the registrar returns.
    r.wardrobe = [] { return pageOf("Wardrobe"); };
    r.animations = [] { return pageOf("Animations"); };
    r.peds = [] { return pageOf("Model Changer"); };
    r.player = [](int32_t, int32_t, int32_t) { return pageOf("Player"); };
    r.weapons = [] { return pageOf("Weapons"); };
    r.vehicles = [] { return pageOf("Vehicle"); };
    r.locations = [] { return pageOf("Locations"); };
    r.bookmarks = [] { return pageOf("Teleport"); };
    r.vehicleSpawner = [] { return pageOf("Vehicle Spawner"); };
    r.bodyguards = [] { return pageOf("Bodyguards"); };
    r.timeWeather = [] { return pageOf("Time & Weather"); };
    r.world = [](int32_t) { return pageOf("World"); };
    r.npc = [] { return pageOf("NPC Inspector"); };
    r.visuals = [] { return pageOf("Visuals"); };
    // This page starts with one row of its own, so a test can tell that the main menu appends its
    // rows after those the feature made.
    r.freecam = [] {
      int32_t p = pageOf("Creator & Freecam");
      ui::page(p).addAction("Ghost Observer", "", nullptr);
      return p;
    };
    r.spooner = [] { return pageOf("Spooner"); };
    r.sandbox = [] { return pageOf("Sandbox"); };
    r.mission = [] { return pageOf("Mission"); };
    r.addons = [] { return pageOf("Addons"); };
    r.settings = [] { return pageOf("Settings"); };
    r.favorites = [] { return pageOf("Favorites"); };
    r.search = [] { return pageOf("Search All"); };
    r.startSearchTyping = [] { g_startTyping = true; };
    r.pedSpawnerPage = [] { return pageOf("Ped Spawner"); };
    r.spawnByHash = [] { return pageOf("Spawn by Hash"); };
    r.spawnByHashSetType = [](int t) { g_setType = t; };
    r.items = [] { return pageOf("Item Spawner"); };
    // Notes the hotkey number and adds a visible row in the same call, so a test can check both
    // which hotkeys were asked for and how many rows the page ends up with.
    r.addHotkeyRow = [](int32_t p, int hotkey, const char* label) {
      g_hotkeyRows.push_back(hotkey);
      ui::page(p).addAction(label, "", nullptr);
    };
    r.addonsLoaded = [] { return g_addons; };
    // Two different counts, so that the Favorites row's value of 7 can only be the sum 3 + 4 and
    // not one of them alone.
    r.favoriteEntries = [] { return 3; };
    r.favoriteThings = [] { return 4; };
  }
  void TearDown() override {
    ui::resetPages();
    ui::resetNavigation();
    app::registrars() = app::Registrars{};
    app::cleanRecording = false;
  }
  // Builds page 0 again before reading it, so a change to g_addons since the last build shows in
  // the keys, which come back in row order.
  static std::vector<std::string> rootKeys() {
    ui::buildPage(0);
    std::vector<std::string> keys;
    for (const auto& r : ui::page(0).rows) keys.push_back(r.key);
    return keys;
  }
};

TEST_F(MainMenu, SectionsInOrderAddonsOnlyWhenLoaded) {
  app::buildMainMenu();
  EXPECT_EQ(ui::pageKey(0), "main_menu");
  const std::vector<std::string> without = {"Search All", "Favorites", "Player",   "Weapons",          "Vehicle",
                                            "Teleport",   "Spawner",   "World",    "NPC Inspector",    "Visuals",
                                            "Creator & Freecam",       "Spooner",  "Sandbox",          "Mission",
                                            "Settings"};
  EXPECT_EQ(rootKeys(), without);
  g_addons = 1;
  auto with = without;
  // The list holds 15 keys with Settings last at index 14, so inserting there puts Addons between
  // Mission and Settings.
  with.insert(with.begin() + 14, "Addons");
  EXPECT_EQ(rootKeys(), with);
  // A row's key has to equal the title of the page it links to, which catches a section wired to
  // another section's page.
  for (const auto& r : ui::page(0).rows) {
    EXPECT_EQ(r.type, ui::RowType::Link);
    EXPECT_EQ(ui::page(r.targetPage).title, r.key);
  }
  EXPECT_EQ(ui::Row::valueText(ui::page(0).rows[1]), "7");
}

// With no registrar set, no section page is made. The Spawner page belongs to the main menu
// itself, so its link stays even though the page has no rows.
TEST_F(MainMenu, OnlySectionsWithPagesAreListed) {
  app::registrars() = app::Registrars{};
  app::buildMainMenu();
  EXPECT_EQ(rootKeys(), std::vector<std::string>{"Spawner"});
  EXPECT_TRUE(ui::page(ui::findPage("spawner")).rows.empty());
}

TEST_F(MainMenu, SearchAllRaisesTheStartTypingRequest) {
  app::buildMainMenu();
  ui::open();
  // The search row is row 0 of the main page, so that page has to be the shown one before the row
  // is activated.
  ASSERT_EQ(ui::currentPage(), 0);
  ui::Row::activate(ui::page(0).rows[0]);
  EXPECT_TRUE(g_startTyping);
  EXPECT_EQ(ui::pageKey(ui::currentPage()), "Search All");
}

TEST_F(MainMenu, SpawnerPageAndSpawnByHashResetsItsType) {
  app::buildMainMenu();
  const int32_t spawner = ui::findPage("spawner");
  std::vector<std::string> keys;
  for (const auto& r : ui::page(spawner).rows) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Vehicle Spawner", "Ped Spawner", "Bodyguards", "Spawn by Hash",
                                            "Item Spawner"}));
  ui::open();
  ui::openPage(spawner);
  // 5 is neither the starting -1 nor the expected 0, so the 0 checked below can only come from
  // activating the Spawn by Hash row, row 3.
  g_setType = 5;
  ui::Row::activate(ui::page(spawner).rows[3]);
  EXPECT_EQ(g_setType, 0);
  EXPECT_EQ(ui::pageKey(ui::currentPage()), "Spawn by Hash");
  EXPECT_STREQ(ui::page(spawner).rows[4].since, "0.13.0");
}

TEST_F(MainMenu, CleanRecordingRowActsAsItsHotkeyAndIsNotRemembered) {
  app::buildMainMenu();
  const int32_t creator = ui::findPage("Creator & Freecam");
  const auto& rows = ui::page(creator).rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].key, "Ghost Observer");
  const ui::Row& clean = rows[1];
  EXPECT_EQ(clean.key, "Clean Recording Mode");
  // The row writes straight to the app's flag and carries no callback, so flipping the flag is all
  // that activating it has to do.
  EXPECT_EQ(clean.boolTarget, &app::cleanRecording);
  EXPECT_FALSE(clean.remember);
  EXPECT_FALSE(clean.action);
  EXPECT_EQ(g_hotkeyRows, (std::vector<int>{1, 2}));
  int notes = 0;
  // The lambda below has no captures and reaches the local counter through this static pointer.
  // The initializer runs once per process, so the assignment after it is what points to the new
  // counter when the test is repeated.
  static int* s_notes = &notes;
  s_notes = &notes;
  ui::services().noteChange = [] { ++*s_notes; };
  ui::Row::activate(ui::page(creator).rows[1]);
  EXPECT_TRUE(app::cleanRecording);
  EXPECT_EQ(notes, 0);  // left out of Remember Options
  // On a toggle the direction does not matter here: a step of -1 turns the switched-on flag off.
  ui::Row::adjust(ui::page(creator).rows[1], -1);
  EXPECT_FALSE(app::cleanRecording);
}

}  // namespace
