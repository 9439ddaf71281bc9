// The keys of the peds pages' rows: English in every language (Story
// Characters, a category's search), and a saved NPC's bindings listed by the
// model's name and gone with the NPC a delete took, whoever is saved in its
// slot next.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "peds/models.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "peds_fixture.h"
#include "services/keybinds.h"
#include "ui/keycapture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
constexpr uint64_t kAmbient = 0x1111;  // a ped model of the stand-in's world

// Starts each test with no key bindings, saved NPC slot 1 holding model 0x1111, and freshly
// registered peds pages. TearDown also empties the ped catalogue, as the tests load their own, and
// clears a key capture that may be left open.
struct PedRowKeys : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    // Pending writes go out first; one that landed after the delete would bring settings.ini back.
    util::flushWrites();
    DeleteFileW((util::dataFolder() + L"settings.ini").c_str());
    keybinds::resetKeybinds();
    dataFile(L"saved_npcs.ini", "npc.1=0x1111\n");
    wardrobe::resetSavedNpcs();
    peds::resetState();
    ui::resetPages();
    ui::resetNavigation();
    peds::registerPages();
  }
  void TearDown() override {
    models::loadKind(models::kPeds, L"no_such_peds.txt", nullptr, 0);
    ui::resetCapture();
    keybinds::resetKeybinds();
    ui::resetNavigation();
    dataFile(L"saved_npcs.ini", "");
    wardrobe::resetSavedNpcs();
    ui::resetPages();
    Fixture::TearDown();
  }
  // Binds a key the way the menu does: a row is picked, then a key is captured for it. The page is
  // built first because the row is looked up among its rows. The result refers to the last entry
  // of the binding list, so use it before the list changes again.
  const keybinds::Binding& bind(int32_t page, const std::string& rowKey, int key) {
    worldtest::onGame([&] {
      ui::buildPage(page);
      keybinds::onRowPicked(page, ui::findRow(page, rowKey));
      keybinds::onCaptured(key);
    });
    ui::resetCapture();
    return keybinds::list().back();
  }
  // Only the third result of findRow matters here; the page and row it also gives are dropped.
  bool gone(const keybinds::Binding& b) {
    bool out = false;
    worldtest::onGame([&] {
      int32_t p = -1, r = -1;
      keybinds::findRow(b, &p, &r, &out);
    });
    return out;
  }
};

TEST_F(PedRowKeys, ListedByTheModelAndGoneWithADelete) {
  const char* catalogue[] = {"Animals|a_c_deer"};
  models::loadKind(models::kPeds, L"no_such_peds.txt", catalogue, 1);
  ASSERT_EQ(models::list(models::kPeds).size(), 1u);
  const models::Model named = models::list(models::kPeds)[0];
  // Slot 1 gets the catalogued model, which has a name to show, and slot 2 the model 0x1111.
  const std::string line = util::formatEnglish("npc.1=0x%016llX\nnpc.2=0x1111\n", (unsigned long long)named.key);
  dataFile(L"saved_npcs.ini", line);
  wardrobe::resetSavedNpcs();
  const int32_t list = ui::findPage("saved_npcs"), one = ui::findPage("saved_npc");
  peds::selectedSlot() = 1;
  const std::string name = wardrobe::savedNpcLabel(1);
  // A label with hex in it would mean the catalogue's name wasn't used, and the texts expected
  // below would prove little.
  ASSERT_EQ(name.find("0x"), std::string::npos) << name;
  bind(one, "Spawn Them", 74);
  worldtest::onGame([&] { ui::buildPage(list); });
  // Row 2 of the list page is slot 1's row, as the text "Saved NPCs > 1. " below confirms.
  bind(list, ui::page(list).rows[2].key, 75);
  EXPECT_EQ(keybinds::rowText(keybinds::list()[0]), "1. " + name + " > Spawn Them");
  EXPECT_EQ(keybinds::rowText(keybinds::list()[1]), "Saved NPCs > 1. " + name);

  // Deleted, and the same model saved again in the slot.
  worldtest::onGame([&] {
    ui::buildPage(one);
    ui::Row::activate(ui::page(one).rows[(size_t)ui::findRow(one, "Delete")]);
  });
  ASSERT_EQ(wardrobe::savedNpcModel(1), 0u);
  dataFile(L"saved_npcs.ini", line);
  // Saved NPCs are reset after the file is rewritten, so the slot is read from the new text.
  wardrobe::resetSavedNpcs();
  ASSERT_EQ(wardrobe::savedNpcModel(1), named.key);
  // Slot and model are the same as before the delete, yet both bindings stay gone: they belonged
  // to the NPC that was deleted.
  for (const keybinds::Binding& b : keybinds::list()) EXPECT_TRUE(gone(b)) << b.row;
  EXPECT_EQ(keybinds::rowText(keybinds::list()[0]), "1. " + name + " > Spawn Them") << "still named";

  // Replaced by someone of another model: slot 2's binding is gone.
  peds::selectedSlot() = 2;
  bind(one, "Become Them", 76);
  // A ped of another model stands 3 m away for saveNpcToSlot to pick up; the save is finished by
  // the jobs run below.
  pedOf(0x1112);
  worldtest::onGame([] { peds::saveNpcToSlot(2, false); });
  drainJobs();
  ASSERT_EQ(wardrobe::savedNpcModel(2), 0x1112u);
  EXPECT_TRUE(gone(keybinds::list().back()));
}

// A favorite or binding of Become Lucia made in English finds its row in
// another language, and so does one of a category's search row.
TEST_F(PedRowKeys, RowKeysAreTheEnglishTextInEveryLanguage) {
  // Puts English back when the test ends, also when a failed assertion leaves it early.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  // The German texts put the name in front or in the middle, so a key taken from the shown label
  // couldn't match the English one.
  i18n::setTable("de-DE", {{i18n::textKey("Spawn %s"), "%s herbeirufen"},
                           {i18n::textKey("Become %s"), "%s werden"},
                           {i18n::textKey("Search in %s"), "In %s suchen"},
                           {"name.category.Gangs", "Banden"}});
  const char* catalogue[] = {"Gangs|g_m_m_guardia_00"};
  models::loadKind(models::kPeds, L"no_such_peds.txt", catalogue, 1);
  // SetUp registered the pages in English, so they are registered again under the German table.
  ui::resetPages();
  peds::registerPages();
  const int32_t story = ui::findPage("story_characters");
  const struct {
    const char* key;
    const char* shown;
  } cases[] = {{"Spawn Lucia", "Lucia herbeirufen"}, {"Become Lucia", "Lucia werden"}};
  for (const auto& c : cases) {
    const int32_t r = ui::findRow(story, c.key);
    EXPECT_GE(r, 0) << c.key;
    // The miss is already recorded; going on keeps -1 from being used as an index and still tries
    // the other case.
    if (r < 0) continue;
    EXPECT_EQ(ui::page(story).rows[(size_t)r].key, c.key);
    EXPECT_EQ(ui::page(story).rows[(size_t)r].label, c.shown);
  }
  const int32_t spawner = ui::findPage("ped_spawner"), category = ui::findPage("ped_category");
  worldtest::onGame([&] {
    ui::buildPage(spawner);
    // The link is found by the English category name, although Gangs is shown as Banden.
    const int32_t link = ui::findLinkRow(spawner, "Gangs");
    ASSERT_GE(link, 0);
    // Selects the category, so it has to run before the Category page is built.
    ui::page(spawner).rows[(size_t)link].action();
    ui::buildPage(category);
  });
  ASSERT_FALSE(ui::page(category).rows.empty());
  EXPECT_EQ(ui::page(category).rows[0].label, "In Banden suchen");
  EXPECT_EQ(ui::page(category).rows[0].key, "Search in Gangs");
}
}  // namespace
