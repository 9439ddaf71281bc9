// The Loadouts pages and the builder: registration, the Loadouts page's rows,
// full slots, a saved row's help and its page, the favourite kind, filling
// the builder's places and saving it back with the setups that stay.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "loadouts_fixture.h"
#include "services/favorites.h"
#include "services/keybinds.h"
#include "ui/keycapture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"

namespace {
using loadoutsfx::dataFile;
using loadoutsfx::readFile;
using loadoutsfx::removeFile;
using loadoutsfx::writeFile;
using wcatfx::onGame;
using wcatfx::set;
// Writes loadouts_saved.ini by hand, has it read afresh with resetLoadoutsForTests where it
// changes in mid-test, and then acts on the built pages as a user would. A saved line holds name,
// weapon in hand, weapons and setups, divided by bars. Slots count from 1 in the file and on the
// pages, but from 0 in openSlot, savedSlot and the builder. Key bindings and favorites made from a
// row name the loadout by slot and name together, so the later tests check what a rename, a delete
// or a replacement does to them.
constexpr uint32_t kKz59 = 0x5DD5E66D, kDuke556 = 0x298D4E30, kFra = 0xD20C3144, kK17 = 0x5875B5DC,
                   kDuke1922 = 0x63701876, kCombatKnife = 0x4969611C, kFrag = 0xC24E18BF;

// Registers the loadout pages for each test and keeps the id of the first one. The helpers run
// builds, values and callbacks on the game thread, so tests must not read a page's rows before
// built() has filled them.
struct LoadoutPages : loadoutsfx::Fixture {
  int32_t loadouts = -1;
  void SetUp() override {
    loadoutsfx::Fixture::SetUp();
    onGame([this] { loadouts = weapons::registerLoadoutPages(); });
  }
  void TearDown() override {
    // The text entry is shared by the whole menu, so one left open by a test that stopped early is
    // closed before the next test.
    if (ui::textEntry().typing) ui::endTyping();
    loadoutsfx::Fixture::TearDown();
  }
  // Returns the live page and not a copy. Another built() of the same id fills it anew, so row
  // pointers taken before are then out of date; tests copy a row they want to activate for that
  // reason.
  ui::Menu& built(const std::string& id) {
    const int32_t p = ui::findPage(id);
    EXPECT_GE(p, 0) << id;
    onGame([p] { ui::buildPage(p); });
    return ui::page(p);
  }
  static std::vector<std::string> labels(const ui::Menu& m) {
    std::vector<std::string> out;
    for (const ui::Row& r : m.rows) out.push_back(r.label);
    return out;
  }
  // Null when no row has the label, otherwise a pointer into m.rows that lasts until the page is
  // built again.
  static const ui::Row* row(const ui::Menu& m, const std::string& label) {
    for (const ui::Row& r : m.rows)
      if (r.label == label) return &r;
    return nullptr;
  }
  // Some values depend on what the player carries at that moment, so the text is asked for on the
  // game thread.
  static std::string value(const ui::Row& r) {
    std::string v;
    onGame([&] { v = ui::Row::valueText(r); });
    return v;
  }
  // Enter on the entry as typed: its callback with the text.
  static void enterText() {
    // Callback and text are copied before endTyping closes the entry, so neither depends on what
    // is left in it afterwards.
    const auto cb = ui::textEntry().onEnter;
    const std::string text = ui::textEntry().text;
    ui::endTyping();
    ASSERT_TRUE((bool)cb);
    onGame([&] { cb(text); });
  }
};
// Gives an empty text when there are no notices, so a comparison fails with a readable message
// instead of reading from an empty list.
std::string lastNotice() {
  const std::vector<std::string> all = loadoutsfx::notices();
  return all.empty() ? "" : all.back();
}
// Both ends are included. slotLines(1, 2) gives "slot.1=L1|0|5DD5E66D|" and
// "slot.2=L2|0|5DD5E66D|", each with its line break, and no count line.
std::string slotLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "slot." + std::to_string(i) + "=L" + std::to_string(i) + "|0|5DD5E66D|\n";
  return text;
}
}  // namespace

TEST_F(LoadoutPages, FivePagesAndThreeKeptOutOfRememberOptions) {
  const struct {
    const char* id;
    const char* title;
    bool remember;
  } pages[] = {{"loadouts", "Loadouts", true},
               {"loadout_builder", "Build a Loadout", false},
               {"loadout_saved", "Loadout", false},
               {"loadout_save_as", "Save Current As...", false},
               {"loadout_presets", "Preset Loadouts", true}};
  for (size_t i = 0; i < 5; ++i) {
    // Pages are reached by their distance from the first id, so the order of registration is
    // checked along with the titles.
    const ui::Menu& m = ui::page(loadouts + (int32_t)i);
    EXPECT_EQ(m.id, pages[i].id);
    EXPECT_EQ(m.title, pages[i].title);
    EXPECT_EQ(m.remember, pages[i].remember) << pages[i].id;
    EXPECT_TRUE((bool)m.builder);
  }
  const favorites::Kind* kind = favorites::findKind("loadout");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->title, "Loadouts");
}

TEST_F(LoadoutPages, TheLoadoutsPageShowsKindsSlotsAndFreeSlots) {
  // count makes 190 slots with one of them filled, hence "189 / 190" free. It also leaves room for
  // exactly one step of 10 up to 200, after which the row for more slots has to go.
  writeFile(dataFile(L"loadouts_saved.ini"), "count=190\nslot.2=Mine|0|5DD5E66D,4969611C|\n");
  set("player-weapon", "5875B5DC");
  const ui::Menu& m = built("loadouts");
  // Empty slots get no rows of their own. The filled one keeps its number, and the others are
  // summed up in Free Slots.
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Long Guns", "Handguns", "Melee", "Throwable",
                                                 "Save Current Loadout...", "Save Current As...", "Build a Loadout",
                                                 "Preset Loadouts", "2. Mine", "Free Slots", "Add More Slots"}));
  EXPECT_EQ(row(m, "Long Guns")->help, "What you carry: 2 places on your body.");
  EXPECT_EQ(row(m, "Melee")->help, "What you carry: 1 place on your body.");
  EXPECT_EQ(value(*row(m, "Handguns")), "Klose K17");
  EXPECT_EQ(value(*row(m, "Long Guns")), "none");
  EXPECT_EQ(value(*row(m, "Preset Loadouts")), "4");
  EXPECT_EQ(value(*row(m, "Free Slots")), "189 / 190");
  EXPECT_EQ(row(m, "Add More Slots")->help, "10 more loadout slots (190 now, up to 200).");
  const ui::Row* saved = row(m, "2. Mine");
  ASSERT_NE(saved->thing, nullptr);
  EXPECT_EQ(saved->thing->kind, "loadout");
  EXPECT_EQ(saved->thing->key, "2. Mine");
  EXPECT_EQ(saved->rightLabel, "Open");
  onGame([] { weapons::addMoreSlots(); });
  // The same page as m, built again, so the row pointer taken above is not to be used from here
  // on.
  const ui::Menu& full = built("loadouts");
  EXPECT_EQ(row(full, "Add More Slots"), nullptr) << "none at 200";
}

TEST_F(LoadoutPages, SavingWhenEverySlotIsUsed) {
  const struct {
    std::string file;
    const char* notice;
  } cases[] = {{slotLines(1, 10), "Every slot is used: Add More Slots, or Save Current As... over one"},
               {slotLines(1, 200), "All 200 slots are used: Save Current As... over one"}};
  // Ten filled slots can still be extended, so the notice offers Add More Slots. With 200 the
  // limit is reached and only saving over one is left.
  for (const auto& c : cases) {
    writeFile(dataFile(L"loadouts_saved.ini"), c.file);
    weapons::resetLoadoutsForTests();
    ui::clearNotices();
    const ui::Menu& m = built("loadouts");
    ui::Row r = *row(m, "Save Current Loadout...");
    onGame([&] { ui::Row::activate(r); });
    EXPECT_EQ(lastNotice(), c.notice);
    // No entry may open, since a typed name would have no slot to go to.
    EXPECT_FALSE(ui::textEntry().typing);
  }
  // A free slot: the entry proposes its name and saves there.
  writeFile(dataFile(L"loadouts_saved.ini"), slotLines(1, 3));
  weapons::resetLoadoutsForTests();
  set("player-weapon", "5DD5E66D");
  ui::Row r = *row(built("loadouts"), "Save Current Loadout...");
  onGame([&] { ui::Row::activate(r); });
  ASSERT_TRUE(ui::textEntry().typing);
  // Slots 1 to 3 are filled, so the first free one is 4, and the proposed name takes its number.
  EXPECT_EQ(ui::textEntry().text, "Loadout 4");
  enterText();
  EXPECT_EQ(lastNotice(), "Saved \"Loadout 4\" in slot 4: 1 weapon, 0 with parts or finishes");
}

TEST_F(LoadoutPages, ASavedRowsHelpNamesItsPartsAndItsHands) {
  weapons::Loadout l;
  l.weapons = {kDuke1922, kK17, kKz59};
  l.inHand = kK17;
  wmods::Setup a, b, plain;
  a.weapon = b.weapon = kDuke1922;
  a.base = 0x0094BE96;  // a unique variant's base part
  b = a;
  plain.weapon = kK17;
  // a and b are the same pistol setup twice, and plain has no part or finish of its own. The help
  // says 2 weapons, so setups are counted one by one, duplicates included, and plain ones are left
  // out.
  l.setups = {a, b, plain};
  std::string help;
  onGame([&] { help = weapons::savedLoadoutHelp(l); });
  // The KZ-59 is last in l.weapons but first in the text: weapons are grouped by kind, long guns
  // before handguns.
  EXPECT_EQ(help,
            "Long Guns: Kozlov KZ-59. Handguns: Duke 1922, Klose K17. 2 weapons with their own parts and finishes. In "
            "your hands: Klose K17. Enter equips it, exactly as saved; Right: its page.");
  l.setups = {a};
  // Without a weapon in hand the sentence about the hands is dropped, so "Enter" follows directly
  // on the parts, now in the singular.
  l.inHand = 0;
  onGame([&] { help = weapons::savedLoadoutHelp(l); });
  EXPECT_NE(help.find(" 1 weapon with its own parts and finishes. Enter"), std::string::npos) << help;
}

TEST_F(LoadoutPages, TheFavouriteKindAddsOnlyFilledSlots) {
  writeFile(dataFile(L"loadouts_saved.ini"), "count=20\nslot.3=Fave|0|5DD5E66D|\n");
  const favorites::Kind* kind = favorites::findKind("loadout");
  ASSERT_NE(kind, nullptr);
  ui::Menu page;
  // Slot 12 exists but is empty, 0 and 201 lie outside the slots 1 to 200, and the last two are no
  // numbers.
  for (const char* key : {"12", "0", "201", "x", ""}) {
    bool added = true;
    onGame([&] { added = kind->addRow(page, key); });
    EXPECT_FALSE(added) << key;
  }
  EXPECT_TRUE(page.rows.empty());
  bool added = false;
  onGame([&] { added = kind->addRow(page, "3"); });
  EXPECT_TRUE(added) << "the slot number of a favorite made before";
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(page.rows[0].label, "3. Fave");
}

// A favorite names its loadout: deleted, and another saved in its slot, the
// favorite shows gone, not the new one.
TEST_F(LoadoutPages, AFavoriteFollowsItsLoadoutNotItsSlot) {
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.2=Mine|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  const ui::Row* saved = row(built("loadouts"), "2. Mine");
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(saved->thing, nullptr);
  const std::string key = saved->thing->key;
  const favorites::Kind* kind = favorites::findKind("loadout");
  ASSERT_NE(kind, nullptr);
  struct Case {
    const char* file;
    bool added;
  } cases[] = {{"slot.2=Mine|0|5DD5E66D|\n", true},
               {"slot.2=Mine|0|5DD5E66D,4969611C|\n", true},  // overwritten: still Mine
               {"slot.2=Newer|0|5DD5E66D|\n", false},
               {"slot.3=Mine|0|5DD5E66D|\n", false},
               {"", false}};
  // The key "2. Mine" is tried against each file in turn. Slot and name must both fit: other
  // weapons under the same name are accepted, while Newer in slot 2 or Mine in slot 3 is not.
  for (const Case& c : cases) {
    writeFile(dataFile(L"loadouts_saved.ini"), c.file);
    weapons::resetLoadoutsForTests();
    ui::Menu page;
    // Starts as the wrong answer, so a call that didn't take place fails in each case.
    bool added = !c.added;
    onGame([&] { added = kind->addRow(page, key); });
    EXPECT_EQ(added, c.added) << c.file;
  }
}

TEST_F(LoadoutPages, ASavedLoadoutsPageListsEveryStoredWeapon) {
  // 1B06D571 has no name to show, so its row falls back to the hash. The first setup belongs to
  // 63701876, which isn't among the weapons, and the second has no base part, so its weapon still
  // reads as stock.
  writeFile(dataFile(L"loadouts_saved.ini"),
            "slot.1=Kit|5875B5DC|5DD5E66D,5875B5DC,1B06D571|63701876:0094BE96:;5DD5E66D:00000000:\n");
  weapons::resetLoadoutsForTests();
  onGame([] { weapons::loadSavedLoadouts(); });
  // openSlot hands out the variable itself, counted from 0, so 0 opens slot.1.
  weapons::openSlot() = 0;
  const ui::Menu& m = built("loadout_saved");
  EXPECT_EQ(m.title, "Kit");
  // Five actions and three weapons make 8 rows. The setup without a weapon in the list adds none.
  ASSERT_EQ(m.rows.size(), 8u);
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Equip", "Overwrite With What I Carry", "Edit in Builder", "Rename...",
                                                 "Delete", "Kozlov KZ-59", "Klose K17", "0x1B06D571"}));
  EXPECT_EQ(value(*row(m, "Kozlov KZ-59")), "stock");
  EXPECT_EQ(value(*row(m, "Klose K17")), "stock (in hand)");
  // No valid open slot: no rows.
  weapons::openSlot() = 5;
  EXPECT_TRUE(built("loadout_saved").rows.empty());
  // Overwrite keeps the name.
  set("player-weapon", "298D4E30");
  weapons::openSlot() = 0;
  ui::Row over = *row(built("loadout_saved"), "Overwrite With What I Carry");
  onGame([&] { ui::Row::activate(over); });
  EXPECT_EQ(weapons::savedSlot(0).name, "Kit");
  EXPECT_EQ(weapons::savedSlot(0).weapons, (std::vector<uint32_t>{kDuke556}));
}

TEST_F(LoadoutPages, TheBuilderFillsFromWhatIsCarried) {
  for (const char* w : {"298D4E30", "5DD5E66D", "5875B5DC", "4969611C"}) set("player-weapon", w);
  onGame([] { weapons::openBuilderFromCarried(); });
  // The builder's own six places, not a copy, so c also shows what later calls change. Each place
  // belongs to the kind at the same index in kinds.
  const int32_t* c = weapons::builderChoices();
  const int kinds[] = {weapons::kLongGuns, weapons::kLongGuns, weapons::kHandguns, weapons::kHandguns, weapons::kMelee,
                       weapons::kThrowable};
  // Choice 0 is Keep and choice n stands for option n - 1. The lambda gives 0 for Keep.
  auto chosen = [&](int place) -> uint32_t {
    return c[place] > 0 ? weapons::builderOptions(kinds[place])[(size_t)c[place] - 1] : 0;
  };
  EXPECT_EQ(chosen(0), kDuke556);
  EXPECT_EQ(chosen(1), kKz59);
  EXPECT_EQ(chosen(2), kK17);
  EXPECT_EQ(c[3], 0);
  EXPECT_EQ(chosen(4), kCombatKnife);
  EXPECT_EQ(c[5], 0);
  // -1 means that no saved slot is being edited, as the choices come from the player and not from
  // a loadout.
  EXPECT_EQ(weapons::builderEditingSlot(), -1);
  const ui::Menu& m = built("loadout_builder");
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Long Gun 1", "Long Gun 2", "Handgun 1", "Handgun 2", "Melee",
                                                 "Throwable", "Equip This Loadout", "Save As Loadout...",
                                                 "Start From What I Carry", "Clear Choices"}));
  EXPECT_EQ(m.rows[0].options[0], "Keep");
  // One more than the weapons, for the Keep at index 0.
  EXPECT_EQ(m.rows[0].options.size(), weapons::builderOptions(weapons::kLongGuns).size() + 1);
  EXPECT_EQ(value(m.rows[1]), "Kozlov KZ-59");
  // One long gun: Long Gun 2 stays on Keep.
  onGame([] { weapons::fillBuilderFrom({kFra, kFrag}); });
  EXPECT_EQ(chosen(0), kFra);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(chosen(5), kFrag);
  // The same rifle twice is kept twice in the loadout.
  weapons::builderChoices()[1] = weapons::builderChoices()[0];
  // The weapons come out in the order of the places, and places on Keep add nothing.
  EXPECT_EQ(weapons::builderLoadout().weapons, (std::vector<uint32_t>{kFra, kFra, kFrag}));
  EXPECT_EQ(weapons::builderLoadout().name, "your loadout");
}

TEST_F(LoadoutPages, SavingTheBuilderNewAndBackIntoItsSlot) {
  writeFile(dataFile(L"loadouts_saved.ini"),
            "slot.1=A|0|5DD5E66D|\nslot.2=B|0|5DD5E66D|\nslot.3=Kit|298D4E30|5DD5E66D,298D4E30|"
            "5DD5E66D:00000000:;298D4E30:00000000:\n");
  weapons::resetLoadoutsForTests();
  // Nothing chosen.
  onGame([] { weapons::loadSavedLoadouts(); weapons::buildBuilderLists(); });
  onGame([] { weapons::saveBuilderLoadout(); });
  EXPECT_EQ(lastNotice(), "Pick at least one weapon first");
  // A new loadout goes to the first free slot.
  onGame([] { weapons::fillBuilderFrom({kFra}); });
  onGame([] { weapons::saveBuilderLoadout(); });
  ASSERT_TRUE(ui::textEntry().typing);
  EXPECT_EQ(ui::textEntry().text, "Loadout 4");
  enterText();
  EXPECT_EQ(lastNotice(), "Saved \"Loadout 4\" in slot 4");
  EXPECT_EQ(weapons::savedSlot(3).weapons, (std::vector<uint32_t>{kFra}));
  // Edit slot 3: Long Gun 2 (Duke 556, in hand) becomes the FRA; Save Back.
  onGame([] { weapons::openBuilderFromSlot(2); });
  EXPECT_EQ(weapons::builderEditingSlot(), 2);
  const std::vector<uint32_t>& longs = weapons::builderOptions(weapons::kLongGuns);
  const auto fra = std::find(longs.begin(), longs.end(), kFra);
  ASSERT_NE(fra, longs.end());
  int32_t* c = weapons::builderChoices();
  // Which of the two places holds the Duke 556 isn't taken for granted. Both are looked up, the
  // other one must be the KZ-59, and the Duke's place is then set to the FRA's index plus 1,
  // because 0 is Keep.
  const uint32_t first = longs[(size_t)c[0] - 1], second = longs[(size_t)c[1] - 1];
  EXPECT_EQ(first == kDuke556 ? second : first, kKz59);
  (first == kDuke556 ? c[0] : c[1]) = (int32_t)(fra - longs.begin()) + 1;
  // While a slot is being edited, the row that otherwise reads "Save As Loadout..." names the slot
  // as its target.
  EXPECT_EQ(built("loadout_builder").rows[7].label, "Save Back to Its Slot");
  onGame([] { weapons::saveBuilderLoadout(); });
  EXPECT_EQ(ui::textEntry().text, "Kit");
  enterText();
  const weapons::Loadout& kit = weapons::savedSlot(2);
  EXPECT_EQ(kit.name, "Kit");
  // Of the two stored setups the KZ-59's stays with its weapon, and the FRA doesn't inherit the
  // Duke's.
  ASSERT_EQ(kit.setups.size(), 1u);
  EXPECT_EQ(kit.setups[0].weapon, kKz59) << "the replaced weapon's setup is dropped";
  EXPECT_EQ(kit.inHand, 0u) << "the weapon in hand left";
  EXPECT_EQ(weapons::builderEditingSlot(), 2);
  // Clear Choices, then Save.
  ui::Row clear = *row(built("loadout_builder"), "Clear Choices");
  onGame([&] { ui::Row::activate(clear); });
  ui::clearNotices();
  // The builder was editing slot 3 until now, yet empty choices are turned down here too instead
  // of being saved over Kit.
  onGame([] { weapons::saveBuilderLoadout(); });
  EXPECT_EQ(lastNotice(), "Pick at least one weapon first");
}

// A key binding on a saved loadout's own row acts on that loadout, whichever
// is open; a loadout saved later in its slot is another one.
TEST_F(LoadoutPages, ABindingOnALoadoutsRowActsOnThatLoadout) {
  keybinds::resetKeybinds();
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.2=Mine|0|5DD5E66D|\nslot.5=Other|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  onGame([] { weapons::loadSavedLoadouts(); });
  weapons::openSlot() = 1;
  const int32_t saved = ui::findPage("loadout_saved");
  built("loadout_saved");
  const int32_t over = ui::findRow(saved, "Overwrite With What I Carry");
  ASSERT_GE(over, 0);
  // A binding is made in two steps that need this order: the row is picked first, then the key is
  // captured for it. Key 74 is J, as the notice in a later test shows.
  onGame([&] {
    keybinds::onRowPicked(saved, over);
    keybinds::onCaptured(74);
  });
  ui::resetCapture();
  ASSERT_EQ(keybinds::list().size(), 1u);
  // A copy, so the lambda below doesn't depend on the list keeping its storage.
  const keybinds::Binding b = keybinds::list()[0];
  // Looks the row up anew at each press and runs nothing when there is no page for it, which is
  // how a binding without its loadout stays without effect.
  auto fire = [&b] {
    onGame([&b] {
      int32_t p = -1, r = -1;
      keybinds::findRow(b, &p, &r);
      if (p >= 0) ui::runRow(p, r);
    });
  };
  set("player-weapon", "298D4E30");
  weapons::openSlot() = 4;  // Other open
  built("loadout_saved");
  fire();
  EXPECT_EQ(weapons::savedSlot(1).weapons, (std::vector<uint32_t>{kDuke556})) << "Mine takes what is carried";
  EXPECT_EQ(weapons::savedSlot(4).weapons, (std::vector<uint32_t>{kKz59})) << "Other stays as it was";
  EXPECT_EQ(weapons::savedSlot(4).name, "Other");

  // Mine deleted, another saved in its slot: the binding finds nothing.
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.2=Newer|0|5DD5E66D|\nslot.5=Other|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  // Slot 2 is the open one again, so the binding must refuse Newer by its name and can't be saved
  // by another slot being open.
  weapons::openSlot() = 1;
  fire();
  EXPECT_EQ(weapons::savedSlot(1).weapons, (std::vector<uint32_t>{kKz59})) << "Newer is not Mine";
  keybinds::resetKeybinds();
}

namespace {
// A fresh settings.ini with no bindings or favorites; the favorites pages
// once per program.
struct Keyed : LoadoutPages {
  void SetUp() override {
    LoadoutPages::SetUp();
    // Writes still waiting are finished before the file is removed; one finishing later could
    // bring old settings back. The lists in memory are emptied after that, and the lookup is
    // rebuilt because it is made from them.
    util::flushWrites();
    removeFile(dataFile(L"settings.ini"));
    keybinds::resetKeybinds();
    favorites::entries().clear();
    favorites::things().clear();
    favorites::rebuildLookup();
    // Static, so the id outlives the test and the pages are registered once. The second condition
    // registers them again if the kind page is no longer there.
    static int32_t fav = -1;
    if (fav < 0 || ui::findPage("favorites_kind") < 0) onGame([] { fav = favorites::registerPages(); });
  }
  void TearDown() override {
    keybinds::resetKeybinds();
    favorites::entries().clear();
    favorites::things().clear();
    favorites::rebuildLookup();
    LoadoutPages::TearDown();
  }
  // = on the row with that label of the page (built first).
  void pressEquals(const std::string& id, const std::string& label) {
    const int32_t p = ui::findPage(id);
    ui::Menu& m = built(id);
    int32_t r = -1;
    for (size_t i = 0; i < m.rows.size(); ++i)
      if (m.rows[i].label == label) r = (int32_t)i;
    ASSERT_GE(r, 0) << label;
    // toggleRow takes the selected row of the page on top. The stack is therefore cleared, the
    // page opened and the row selected first, in the same call as the toggle.
    onGame([&] {
      ui::navStack().clear();
      ui::openPage(p);
      ui::navStack().back().selected = r;
      favorites::toggleRow();
    });
  }
  // A label that isn't on the page is a failure of its own, so expecting false can't pass just
  // because the row is missing.
  bool starred(const std::string& id, const std::string& label) {
    const int32_t p = ui::findPage(id);
    ui::Menu& m = built(id);
    for (size_t i = 0; i < m.rows.size(); ++i)
      if (m.rows[i].label == label) return favorites::isFavoriteRow(p, (int32_t)i);
    ADD_FAILURE() << "no row " << label;
    return false;
  }
  // A binding on the row of the open loadout's page.
  const keybinds::Binding& bind(int slot, const std::string& rowKey, int key) {
    // The row belongs to whichever loadout is open, so the slot is set before the build and stays
    // open afterwards. The reference returned points into the list of bindings and shouldn't be
    // kept across changes to it.
    weapons::openSlot() = slot;
    const int32_t p = ui::findPage("loadout_saved");
    built("loadout_saved");
    const int32_t r = ui::findRow(p, rowKey);
    EXPECT_GE(r, 0) << rowKey;
    onGame([&] {
      keybinds::onRowPicked(p, r);
      keybinds::onCaptured(key);
    });
    ui::resetCapture();
    return keybinds::list().back();
  }
  // Answers whether a row was run: false when findRow gives no page or runRow declines. gone is
  // optional and lets a test tell a loadout that no longer exists from a row that merely didn't
  // run.
  bool fire(const keybinds::Binding& b, bool* gone = nullptr) {
    bool ran = false;
    onGame([&] {
      int32_t p = -1, r = -1;
      keybinds::findRow(b, &p, &r, gone);
      if (p >= 0) ran = ui::runRow(p, r);
    });
    return ran;
  }
};
}  // namespace

// A favorite made when a loadout's key was its slot number keeps its star on
// that loadout's row, and = takes it off there and on Favorites > Loadouts.
TEST_F(Keyed, AFavoriteByItsSlotNumberKeepsItsStar) {
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.3=Fave|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  for (int onKindPage = 0; onKindPage < 2; ++onKindPage) {
    SCOPED_TRACE(onKindPage ? "Favorites > Loadouts" : "the Loadouts page");
    // Finished first, so that a write from the round before can't replace the settings written
    // next.
    util::flushWrites();
    // The stored key is the bare number 3, while the row's own key is now "3. Fave". The two have
    // to be recognised as the same loadout.
    writeFile(dataFile(L"settings.ini"), "favthing.1=loadout|3|3. Fave\n");
    onGame([] { favorites::load(); });
    ASSERT_EQ(favorites::thingCount(), 1);
    EXPECT_TRUE(starred("loadouts", "3. Fave"));
    if (onKindPage) {
      onGame([] {
        ui::navStack().clear();
        ui::openPage(favorites::favoritesPage());
      });
      const int32_t fav = favorites::favoritesPage();
      const int32_t link = ui::findLinkRow(fav, "Loadouts");
      ASSERT_GE(link, 0);
      // Goes in through the link row as Enter would, so the kind page is set up for Loadouts and
      // open before its first row is toggled.
      onGame([&] {
        ui::navStack().back().selected = link;
        ui::Row::activate(ui::page(fav).rows[(size_t)link]);
      });
      const int32_t kind = ui::currentPage();
      ASSERT_EQ(ui::page(kind).rows[0].label, "3. Fave");
      onGame([] {
        ui::navStack().back().selected = 0;
        favorites::toggleRow();
      });
    } else {
      pressEquals("loadouts", "3. Fave");
    }
    EXPECT_EQ(favorites::thingCount(), 0) << "taken off, not a second one added";
    EXPECT_FALSE(starred("loadouts", "3. Fave"));
  }
}

// A rename keeps a loadout's bindings and favorites: they act on it under its
// new name, after a restart too.
TEST_F(Keyed, ARenameKeepsItsBindingsAndFavorites) {
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.2=Mine|0|5DD5E66D|\nslot.5=Other|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  bind(1, "Overwrite With What I Carry", 74);
  pressEquals("loadouts", "2. Mine");
  ASSERT_EQ(favorites::thingCount(), 1);
  weapons::openSlot() = 1;
  onGame([] { weapons::renameOpenSlot("Ours"); });
  ASSERT_EQ(weapons::savedSlot(1).name, "Ours");
  EXPECT_TRUE(starred("loadouts", "2. Ours"));
  EXPECT_EQ(keybinds::rowText(keybinds::list()[0]), "2. Ours > Overwrite With What I Carry");
  set("player-weapon", "298D4E30");
  // Another loadout is opened, so the binding has to reach slot 2 by itself and can't rely on the
  // open one.
  weapons::openSlot() = 4;
  // Starts as true, so the check for false shows that findRow wrote its answer.
  bool gone = true;
  EXPECT_TRUE(fire(keybinds::list()[0], &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(weapons::savedSlot(1).weapons, (std::vector<uint32_t>{kDuke556})) << "Ours takes what is carried";
  EXPECT_EQ(weapons::savedSlot(4).weapons, (std::vector<uint32_t>{kKz59}));

  // After a restart: read back from settings.ini.
  keybinds::resetKeybinds();
  // Bindings and favorites are read back from settings.ini here, so they work below only if the
  // file leads to the loadout under its new name.
  onGame([] {
    keybinds::load();
    favorites::load();
  });
  weapons::resetLoadoutsForTests();
  ASSERT_EQ(keybinds::list().size(), 1u);
  gone = true;
  EXPECT_TRUE(fire(keybinds::list()[0], &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(weapons::savedSlot(1).name, "Ours");
  EXPECT_TRUE(starred("loadouts", "2. Ours"));
}

// A binding or favorite of a deleted loadout says it is gone and never acts on
// the one saved next in its slot under the name offered.
TEST_F(Keyed, ADeletedLoadoutsKeysNeverActOnTheNextInItsSlot) {
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.3=Loadout 3|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  bind(2, "Overwrite With What I Carry", 74);
  bind(2, "Delete", 75);
  pressEquals("loadouts", "3. Loadout 3");
  weapons::openSlot() = 2;
  onGame([] {
    weapons::deleteOpenSlot();
    weapons::deleteOpenSlot();
  });
  ASSERT_TRUE(weapons::savedSlot(2).weapons.empty());
  // Slots 1 and 2 are put in front of what the delete left in the file. That makes slot 3 the
  // first free one, so the name offered is "Loadout 3" again and the new loadout has the same slot
  // and name as the deleted one.
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.1=A|0|5DD5E66D|\nslot.2=B|0|5DD5E66D|\n" +
                                                   readFile(dataFile(L"loadouts_saved.ini")));
  weapons::resetLoadoutsForTests();
  set("player-weapon", "298D4E30");
  ui::Row save = *row(built("loadouts"), "Save Current Loadout...");
  onGame([&] { ui::Row::activate(save); });
  ASSERT_EQ(ui::textEntry().text, "Loadout 3");
  enterText();
  ASSERT_EQ(weapons::savedSlot(2).name, "Loadout 3");
  EXPECT_FALSE(starred("loadouts", "3. Loadout 3")) << "the new one is no favorite";

  set("player-weapon", "5DD5E66D");
  // Goes over a copy, as firing might change the list. The new loadout holds the Duke 556 while
  // the KZ-59 is carried, so a wrong overwrite would show in its weapons and a wrong delete would
  // leave none.
  for (const keybinds::Binding& b : std::vector<keybinds::Binding>(keybinds::list())) {
    bool gone = false;
    EXPECT_FALSE(fire(b, &gone)) << b.row;
    EXPECT_TRUE(gone) << b.row;
    // Pressed once more, so an action that needs two presses would be caught as well.
    fire(b);
  }
  EXPECT_EQ(weapons::savedSlot(2).weapons, (std::vector<uint32_t>{kDuke556})) << "neither overwritten nor deleted";
  onGame([] { keybinds::fire(keybinds::list()[0]); });
  EXPECT_EQ(lastNotice(), "J: 3. Loadout 3 > Overwrite With What I Carry is gone: nothing done");
  keybinds::resetKeybinds();
  onGame([] { keybinds::load(); });
  ASSERT_EQ(keybinds::list().size(), 2u);
  bool gone = false;
  // Index 1 is the Delete binding. That its loadout is gone has to come from settings.ini now,
  // because slot and name alone would fit the new one.
  fire(keybinds::list()[1], &gone);
  EXPECT_TRUE(gone) << "after a restart";
  EXPECT_EQ(weapons::savedSlot(2).weapons, (std::vector<uint32_t>{kDuke556}));
}

// Saved back from the builder under another name, a loadout is the same one
// renamed: its bindings follow it. Saved over with another through Save
// Current As..., the one before is gone.
TEST_F(Keyed, TheBuilderSavesBackARenameSaveAsReplaces) {
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.3=Kit|0|5DD5E66D|\nslot.4=Spare|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  bind(2, "Equip", 74);
  bind(3, "Equip", 75);
  onGame([] {
    // The option lists come first, since the choices that opening a slot fills in are positions in
    // them.
    weapons::buildBuilderLists();
    weapons::openBuilderFromSlot(2);
    weapons::saveBuilderLoadout();
  });
  ASSERT_TRUE(ui::textEntry().typing);
  {
    // The same steps as enterText, but with another name than the one proposed.
    const auto typed = ui::textEntry().onEnter;
    ui::endTyping();
    onGame([&] { typed("Kit 2"); });
  }
  ASSERT_EQ(weapons::savedSlot(2).name, "Kit 2");
  bool gone = true;
  fire(keybinds::list()[0], &gone);
  EXPECT_FALSE(gone) << "Kit 2 is Kit";
  // The binding itself now carries the new name; it isn't just led to the loadout from the old
  // one.
  EXPECT_EQ(keybinds::list()[0].item, "3. Kit 2");

  set("player-weapon", "298D4E30");
  const ui::Menu& as = built("loadout_save_as");
  // The rows of this page include empty slots and start at slot 1, so index 3 is slot 4. The
  // assertion on the key guards that position.
  ui::Row over = as.rows[3];
  ASSERT_EQ(over.key, "4. Spare");
  onGame([&] { ui::Row::activate(over); });
  ASSERT_TRUE(ui::textEntry().typing);
  {
    const auto typed = ui::textEntry().onEnter;
    ui::endTyping();
    onGame([&] { typed("Other"); });
  }
  ASSERT_EQ(weapons::savedSlot(3).name, "Other");
  gone = false;
  // The slot is the same, but what was saved there is another loadout, so unlike after the
  // builder's save the binding isn't carried over.
  fire(keybinds::list()[1], &gone);
  EXPECT_TRUE(gone) << "Spare was replaced";
}

// Save Current As...'s rows keep their English keys in another language.
TEST_F(LoadoutPages, SaveAsRowKeysAreEnglishInEveryLanguage) {
  // The destructor puts English back even when an assertion ends the test early, which a call on
  // the last line would miss.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  writeFile(dataFile(L"loadouts_saved.ini"), "slot.2=Mine|0|5DD5E66D|\n");
  weapons::resetLoadoutsForTests();
  // The translation is filed under the English pattern, number placeholder included, so one entry
  // covers the empty rows of different slots.
  i18n::setTable("de-DE", {{i18n::textKey("%d. (empty)"), "%d. (leer)"}});
  const ui::Menu& m = built("loadout_save_as");
  ASSERT_GE(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[0].label, "1. (leer)");
  // The label follows the language and the key doesn't, so something stored by key still fits the
  // row after a change of language.
  EXPECT_EQ(m.rows[0].key, "1. (empty)");
  EXPECT_EQ(m.rows[1].key, "2. Mine");
}
