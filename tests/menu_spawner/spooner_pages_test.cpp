// The Spooner, Spawn, Objects, Category and Controls pages, Spawn by Model
// Name, and a flag of an attached record.
#include <string>
#include <vector>

#include "core/hash.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"
#include "ui/menu.h"
#include "ui/nav.h"

using namespace spoonerfx;

namespace {
// row() points into the page's live row list, so the pointer is good only until the page is built
// again; a label that isn't there gives nullptr.
struct Pages : Fixture {
  const ui::Row* row(int32_t page, const std::string& label) {
    for (const ui::Row& r : ui::page(page).rows)
      if (r.label == label) return &r;
    return nullptr;
  }
};
}  // namespace

TEST_F(Pages, TheSpoonerPageHasItsRowsAndItsToggleClosesTheMenu) {
  const int32_t p = spooner::pages().spooner;
  EXPECT_FALSE(ui::page(p).remember);
  EXPECT_STREQ(ui::page(p).sinceVersion, "0.12.0");
  EXPECT_TRUE(ui::page(p).id.empty());
  const std::vector<std::string> want = {
      "Spooner Mode", "Status", "Controls", "Spooner Mode Hotkey", "Spawn", "Selected", "Attach to Vehicle",
      "Spooner Objects", "---- Settings ----", "Flight Speed", "Camera FOV", "Move Step", "Turn Step",
      "Freeze When Placed", "Freeze Vehicles & Peds When Placed", "Spawn on Ground", "Attach Solid", "Solid Style",
      "Delete All Spawned"};
  std::vector<std::string> got;
  for (const ui::Row& r : ui::page(p).rows) got.push_back(r.label);
  EXPECT_EQ(got, want);
  // The menu is opened and checked first, so that the closed menu further down can only come from
  // the toggle.
  ui::open();
  ui::openPage(p);
  ASSERT_TRUE(ui::isOpen());
  // A copy, so the row stays whole while its own action runs, whatever that does to the page.
  ui::Row toggle = *row(p, "Spooner Mode");
  onGame([&] { ui::Row::activate(toggle); });
  EXPECT_TRUE(spooner::mode().requested);
  EXPECT_FALSE(ui::isOpen());
  onGame([] { spooner::forceOff(); });
  EXPECT_FALSE(spooner::mode().requested);
}

TEST_F(Pages, SpawnObjectsAndCategoryPagesFollowTheCatalogue) {
  const std::vector<std::string> spawn = labels(spooner::pages().spawn);
  // Five rows, with the object count in the third: kObjects has nine entries in six categories.
  // The key stays plain "Objects", so code that looks for the row doesn't depend on the count.
  ASSERT_EQ(spawn.size(), 5u);
  EXPECT_EQ(spawn[2], "Objects (9)");
  EXPECT_EQ(ui::page(spooner::pages().spawn).rows[2].key, "Objects");
  EXPECT_EQ(ui::page(spooner::pages().spawn).rows[4].key, "Peds");
  spooner::shownTab() = 0;
  const std::vector<std::string> objects = labels(spooner::pages().objects);
  // One note row, then the six categories in the order the file first names them: Barriers,
  // Furniture, Boxes, Street/Lights, Street/Signs, Ramps. That puts Street/Lights at index 4.
  ASSERT_EQ(objects.size(), 1u + 6u);
  EXPECT_EQ(objects[0], "Not every object in the game");
  EXPECT_EQ(objects[1], "Barriers (2)");
  EXPECT_EQ(objects[4], "Street/Lights (1)");
  EXPECT_EQ(ui::page(spooner::pages().objects).rows[4].key, "Street/Lights");
  spooner::shownCategory() = 0;
  const std::vector<std::string> category = labels(spooner::pages().category);
  EXPECT_EQ(category, (std::vector<std::string>{"tg_prop_barrier_a", "tg_prop_cone_a"}));
  EXPECT_EQ(ui::page(spooner::pages().category).title, "Barriers");
  // A new line shows when the Spawn page opens again; a stale category index shows nothing.
  writeData(L"objects.txt", std::string(kObjects) + "Barriers|tg_prop_fence_a\n");
  // Building the Spawn page is what reads objects.txt again; the Category page built after it then
  // has barrier, cone and fence. Without this call the new line would not be expected to show.
  labels(spooner::pages().spawn);
  EXPECT_EQ(labels(spooner::pages().category).size(), 3u);
  // Only six categories exist, so index 40 has to give an empty page and not a read past the end.
  spooner::shownCategory() = 40;
  EXPECT_TRUE(labels(spooner::pages().category).empty());
  removeData(L"objects.txt");
  labels(spooner::pages().spawn);
  EXPECT_EQ(labels(spooner::pages().objects), std::vector<std::string>{"objects.txt is missing or empty"});
}

TEST_F(Pages, SpawnByModelNameTakesHexKeysAndTrimmedNames) {
  onGame([] { spooner::spawnByModelName(" 0X3333 "); });
  // The Recent entry is there before any job has run. The key is read as hex despite the capital
  // X, and the name is the typed text without its blanks.
  ASSERT_FALSE(spooner::recent().empty());
  EXPECT_EQ(spooner::recent()[0].key, 0x3333u);
  EXPECT_EQ(spooner::recent()[0].name, "0X3333");
  onGame([] { spooner::spawnByModelName("  tg_prop_cone_a "); });
  EXPECT_EQ(spooner::recent()[0].key, util::nameHash("tg_prop_cone_a"));
  EXPECT_EQ(spooner::recent()[0].name, "tg_prop_cone_a");
  const size_t before = spooner::recent().size();
  onGame([] { spooner::spawnByModelName("   "); });
  // Blank input is dropped after trimming: it adds no Recent entry, and the two tracked objects
  // below show that it queued no spawn either.
  EXPECT_EQ(spooner::recent().size(), before);
  runJobs();
  ASSERT_EQ(spooner::tracked().size(), 2u);
  EXPECT_EQ(spooner::tracked()[1].name, "tg_prop_cone_a");
  onGame([] { spooner::spawnAgain(); });
  runJobs();
  EXPECT_EQ(spooner::tracked().size(), 3u);
}

TEST_F(Pages, ControlsListEveryActionUnderItsGroupAndResetToDefaults) {
  const std::vector<std::string> rows = labels(spooner::pages().controls);
  // Five rows come first, then two headings, 27 actions and the reset. Camera's heading at 5
  // leaves rows 6 to 18 for 13 actions; Editing's at 19 leaves 20 to 33 for 14.
  ASSERT_EQ(rows.size(), 5u + 2u + 27u + 1u);
  EXPECT_EQ(rows[5], "---- Camera ----");
  EXPECT_EQ(rows[6], "Fly Forward");
  EXPECT_EQ(rows[19], "---- Editing ----");
  EXPECT_EQ(rows[33], "Object Browser");
  EXPECT_EQ(rows[34], "Reset to Defaults");
  const ui::Row& forward = ui::page(spooner::pages().controls).rows[6];
  EXPECT_TRUE(forward.rawOptions);
  EXPECT_EQ(forward.options.size(), 93u);
  // Bindings are indexes into the key name list, where None is 0 and A is 1, so 5 puts the action
  // on E.
  spooner::binding(0) = 5;
  ui::Row reset = ui::page(spooner::pages().controls).rows[34];
  onGame([&] { ui::Row::activate(reset); });
  EXPECT_EQ(spooner::actionKeyName("forward"), "W");
  EXPECT_TRUE(hasNotice("Spooner controls back to their defaults"));
  // readData flushes first, so this also proves that the reset saves the settings and doesn't just
  // change them in memory.
  EXPECT_NE(readData(L"settings.ini").find("spooner_key_forward=W\n"), std::string::npos);
}

TEST_F(Pages, FrozenOffOnAnAttachedRecordWaitsForTheDetach) {
  const game::Entity truck = make(entities::kVehicle, 0x2224, 100, -180, 30, 20);
  const game::Entity prop = make(entities::kObject, 0x3333, 100, -178, 32, 20);
  spooner::settings().solidStyle = 0;  // Fixed: the solid attachment holds it frozen
  onGame([&] {
    // track, attach and select run in one game-thread call: the record must exist before it can be
    // attached, and applyFrozen later works on the selection.
    spooner::Tracked& r = spooner::track(prop, true, true);
    spooner::attach(r, truck);
    spooner::select(prop);
  });
  ASSERT_TRUE(state(prop).frozen);
  spooner::values().frozen = false;
  onGame([] { spooner::applyFrozen(); });
  // The switch went to off, but the Fixed attachment still needs the prop frozen. The record keeps
  // the wish, and detach below carries it out.
  EXPECT_TRUE(state(prop).frozen);
  onGame([] { spooner::detach(*spooner::selectedRecord()); });
  EXPECT_FALSE(state(prop).frozen);
}
