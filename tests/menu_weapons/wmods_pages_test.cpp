// The Customize Weapons pages over the stand-in's player weapons and its
// Duke 1922 with parts: the weapon in hand and carried ones, the search,
// the Weapon page's slot rows and their positions, a gun not owned, the
// About and Finishes pages, and the stat sum of the fitted parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "core/notices.h"
#include "services/search.h"
#include "testgame/inventory.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace {
using namespace tgguns;
using wcatfx::onGame;
using wcatfx::set;

constexpr uint32_t kKlose = 0x5875B5DC, kGolfDriver = 0x0208AC5F;
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;

// Registers the weapon pages anew for each test and reads them through helpers. Work that touches
// the game or builds pages goes through onGame, while the menus, rows and queued jobs are
// inspected from the test itself.
struct WmodsPages : wcatfx::Fixture {
  // Stays -1 until the pages are registered; built() reports a negative page as a failure.
  int32_t customize = -1;
  void SetUp() override {
    wcatfx::Fixture::SetUp();
    // Saved weapons are cleared before and after each test, which is why the Saved Weapons row can
    // be expected to read 0.
    wmods::resetSavedForTests();
    // Registration has to come before wmods::pages() is read, since the page numbers are taken
    // from there.
    onGame([this] { weapons::registerPages(); });
    customize = wmods::pages().customize;
  }
  void TearDown() override {
    wmods::resetSavedForTests();
    wcatfx::Fixture::TearDown();
  }
  // Returns the page itself, not a copy. Building it again changes the same menu, so rows found
  // earlier have to be looked up again afterwards.
  ui::Menu& built(int32_t page) {
    EXPECT_GE(page, 0);
    onGame([page] { ui::buildPage(page); });
    return ui::page(page);
  }
  static std::vector<std::string> labels(const ui::Menu& m) {
    std::vector<std::string> out;
    for (const ui::Row& r : m.rows) out.push_back(r.label);
    return out;
  }
  // Points into m.rows at the first row with that label, or is null when there is none. The
  // pointer is good only until the page is rebuilt.
  static ui::Row* row(ui::Menu& m, const std::string& label) {
    for (ui::Row& r : m.rows)
      if (r.label == label) return &r;
    return nullptr;
  }
  // The text is worked out on the game thread and copied out, since a row's value may come from
  // game state.
  static std::string value(const ui::Row& r) {
    std::string v;
    onGame([&] { v = ui::Row::valueText(r); });
    return v;
  }
  static void hold(uint32_t weapon) {
    onGame([weapon] { game::invokeNative(kSetCurrent, wcatfx::me(), weapon, 1, 0, 0, 0, 0); });
  }
  // Opens a weapon's page as its link does.
  ui::Menu& openWeapon(uint32_t weapon) {
    // Selecting the weapon is what sets the slot rows to the fitted parts. built() alone would
    // keep positions moved earlier.
    wmods::selectWeapon(weapon);
    return built(wmods::pages().weapon);
  }
  // Turns a part's hash into its position in the slot's choice list, the number a slot row's
  // intTarget holds. A part that isn't offered gives -1.
  static int choiceOf(const wmods::SlotRow& slot, uint32_t part) {
    const wmods::Choices c = wmods::slotChoices(slot);
    for (size_t i = 0; i < c.hashes.size(); ++i)
      if (c.hashes[i] == part) return (int)i;
    return -1;
  }
  // A weapon's slots lie side by side in kSlotRows, starting at firstSlot. An unknown weapon ends
  // the loop at once and gives null, as does a slot the weapon lacks.
  static const wmods::SlotRow* slotOf(uint32_t weapon, uint32_t hash) {
    const wmods::WeaponRow* w = wmods::rowOf(weapon);
    for (uint16_t s = 0; w && s < w->slotCount; ++s)
      if (wmods::kSlotRows[w->firstSlot + s].hash == hash) return &wmods::kSlotRows[w->firstSlot + s];
    return nullptr;
  }
  // Rows carry no slot hash, so the Duke's slot is found in the table first and its row then by
  // the name of the slot's kind.
  static ui::Row* slotRow(ui::Menu& m, uint32_t slot) {
    const wmods::SlotRow* s = slotOf(kDuke, slot);
    return s ? row(m, wmods::slotKindName(s->kind, false)) : nullptr;
  }
};
}  // namespace

TEST_F(WmodsPages, TheWeaponInHandComesFirstAndACarriedOneOnce) {
  set("player-weapon", "63701876");
  set("player-weapon", "5875B5DC");
  hold(kDuke);
  ui::Menu& m = built(customize);
  // The Duke is in hand, so it shows as the value of the first row and gets no Carried row of its
  // own. The Klose gets one.
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Weapon in Hand", "Klose K17", "Every Weapon", "Search Weapons",
                                                 "Saved Weapons", "No Spread", "No Recoil", "Spread",
                                                 "Bloom While Firing", "Bloom per Shot", "Bloom Recovery",
                                                 "Reset Gunplay"}));
  EXPECT_TRUE(m.remember) << "its gunplay rows are remembered";
  EXPECT_FALSE(ui::page(wmods::pages().weapon).remember);
  EXPECT_EQ(m.rows[0].type, ui::RowType::Link);
  EXPECT_EQ(value(m.rows[0]), "Duke 1922");
  EXPECT_EQ(value(m.rows[1]), "Carried");
  EXPECT_EQ(value(m.rows[2]), "85");
  EXPECT_EQ(value(m.rows[3]), "/");
  EXPECT_EQ(value(m.rows[4]), "0");
  // The link sets the weapon shown and starts its rows at what is fitted.
  wmods::selectedWeapon() = 0;
  // The selected weapon was set to 0 just before, so finding the Klose afterwards shows that the
  // link chose it.
  onGame([&] { ui::Row::activate(m.rows[1]); });
  EXPECT_EQ(wmods::selectedWeapon(), kKlose);
  EXPECT_EQ(ui::currentPage(), wmods::pages().weapon);

  // Unarmed: an info row with None.
  hold(wmods::kUnarmed);
  ui::Menu& again = built(customize);
  EXPECT_EQ(again.rows[0].type, ui::RowType::Info);
  EXPECT_EQ(value(again.rows[0]), "None");
  // With nothing in hand the Duke moves into the carried rows, which pushes the Klose down by one.
  EXPECT_EQ(again.rows[1].label, "Duke 1922");
  EXPECT_EQ(again.rows[2].label, "Klose K17");
}

TEST_F(WmodsPages, SearchAndEveryWeaponGoByName) {
  // The query is matched without regard to case or to spaces around it. A blank query gives no
  // rows, not the whole list.
  struct Case {
    const char* query;
    std::vector<std::string> rows;
  } cases[] = {
      {"duke", {"Duke 1922", "Duke 556", "Duke Mustang .357"}},
      {"  DuKe ", {"Duke 1922", "Duke 556", "Duke Mustang .357"}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ui::Menu page;
    onGame([&] { wmods::searchSource(page, c.query); });
    EXPECT_EQ(labels(page), c.rows) << "'" << c.query << "'";
  }
  bool found = false;
  // found stays false both when the source is missing and when either of its flags is set, so one
  // check covers all three.
  for (const search::Source& s : search::sources())
    if (s.name == "Customize Weapons") found = !s.inEverything && !s.openOwnSearch;
  EXPECT_TRUE(found);

  ui::Menu& every = built(wmods::pages().every);
  EXPECT_TRUE(every.generated);
  ASSERT_FALSE(every.rows.empty());
  // The page may leave out weapons the table has, so the table's size is an upper limit and not
  // the expected count.
  EXPECT_LE(every.rows.size(), wmods::kWeaponRowCount);
  // Comparing neighbours is enough to prove the whole list sorted. Equal labels are allowed.
  for (size_t i = 1; i < every.rows.size(); ++i) EXPECT_LE(every.rows[i - 1].label, every.rows[i].label);
  // Every weapon shares one target page, so what that page shows depends on the selected weapon
  // and not on the page number.
  for (const ui::Row& r : every.rows) EXPECT_EQ(r.targetPage, wmods::pages().weapon) << r.label;
}

TEST_F(WmodsPages, SlotRowsStartAtWhatIsFittedAndKeepAMoveUntilTheLinkOpensAgain) {
  set("inv-guns", "1");
  ui::Menu& m = openWeapon(kDuke);
  EXPECT_EQ(m.title, "Duke 1922");
  ASSERT_GE(m.rows.size(), 3u);
  EXPECT_EQ(m.rows[0].label, "About This Weapon");
  EXPECT_EQ(m.rows[1].label, "Part Stats");
  // Barrel and grip: what sits on the base part; muzzle: what sits on the
  // fitted unique variant (the thread cap below it isn't fitted, the one on
  // the strap is off the build).
  const struct {
    // Slot and the part expected in it, both as hashes. The loop turns the part into a list
    // position before comparing.
    uint32_t slot, part;
  } fitted[] = {{kBarrelSlot, kHeavyBarrel}, {kGripSlot, kModernGrip}, {kMuzzleSlot, kDukeCompensator}};
  for (const auto& f : fitted) {
    ui::Row* r = slotRow(m, f.slot);
    ASSERT_NE(r, nullptr) << std::hex << f.slot;
    EXPECT_EQ(r->type, ui::RowType::List);
    EXPECT_FALSE(r->remember);
    // 0 is the value for a gun the player has; the same rows read 2 when it isn't owned, as the
    // next test checks.
    EXPECT_EQ(r->availability, 0);
    EXPECT_EQ(*r->intTarget, choiceOf(*slotOf(kDuke, f.slot), f.part)) << std::hex << f.slot;
  }
  // Finish regions get no row of their own here.
  EXPECT_EQ(slotRow(m, kDetailsSlot), nullptr);
  for (const char* label : {"Finishes", "Stock Setup", "Best Handling", "Best Accuracy", "Best Range", "Random Setup",
                            "Save This Weapon..."})
    EXPECT_NE(row(m, label), nullptr) << label;

  ui::Row* barrel = slotRow(m, kBarrelSlot);
  const int fittedAt = *barrel->intTarget;
  onGame([&] { ui::Row::adjust(*barrel, 1); });
  // Copied as a number because the rebuild below may replace the row that barrel points to.
  const int moved = *barrel->intTarget;
  // If the step had not moved the row, the two checks that follow could not tell a kept position
  // from a reset one.
  EXPECT_NE(moved, fittedAt);
  ui::Menu& rebuilt = built(wmods::pages().weapon);
  EXPECT_EQ(*slotRow(rebuilt, kBarrelSlot)->intTarget, moved) << "a rebuild keeps the position";
  ui::Menu& reopened = openWeapon(kDuke);
  EXPECT_EQ(*slotRow(reopened, kBarrelSlot)->intTarget, fittedAt) << "the link starts at what is fitted";

  // Enter queues the fit of the choice shown.
  ui::Row* grip = slotRow(reopened, kGripSlot);
  // Taken before the fit so that the first choice's label can be matched against the notice
  // afterwards.
  const wmods::Choices choices = wmods::slotChoices(*slotOf(kDuke, kGripSlot));
  *grip->intTarget = 0;
  onGame([&] { ui::Row::activate(*grip); });
  // Enter only queues the work. Nothing is fitted and no notice about it is expected until
  // runJobs().
  EXPECT_EQ(jobs::queued(), 1u);
  wcatfx::runJobs();
  bool told = false;
  // rfind with position 0 is a prefix test: the notice has to begin with the part's label, and any
  // text may follow it.
  for (const ui::Notice& n : ui::noticeList()) told = told || n.text.rfind(choices.labels[0], 0) == 0;
  EXPECT_TRUE(told) << choices.labels[0];
}

TEST_F(WmodsPages, AGunNotOwnedOffersTheGiveAndItsRowsWait) {
  // Without the inv-guns setting the player doesn't own the Duke, so the page opens in its other
  // form.
  ui::Menu& m = openWeapon(kDuke);
  ASSERT_GE(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[0].label, "Not Yours Yet");
  EXPECT_EQ(m.rows[0].type, ui::RowType::Info);
  EXPECT_EQ(m.rows[1].label, "Give It to Me");
  EXPECT_EQ(row(m, "About This Weapon"), nullptr);
  // The slot rows are still listed for a gun not owned; availability 2 is what marks them as
  // waiting.
  ui::Row* barrel = slotRow(m, kBarrelSlot);
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->availability, 2);
  EXPECT_EQ(row(m, "Stock Setup")->availability, 2);
  EXPECT_EQ(row(m, "Save This Weapon...")->availability, 2);
  onGame([&] { ui::Row::activate(m.rows[1]); });
  EXPECT_EQ(jobs::queued(), 2u) << "the give, then the page read again";
  wcatfx::runJobs();
  bool carrying = false;
  onGame([&] { carrying = weapons::isCarrying(wcatfx::me(), kDuke); });
  EXPECT_TRUE(carrying);
}

TEST_F(WmodsPages, PartStatsCountOnlyWhatIsOnTheBuild) {
  const wmods::WeaponRow* duke = wmods::rowOf(kDuke);
  ASSERT_NE(duke, nullptr);
  const wmods::PartRow* heavy = wmods::findOption(*duke, kHeavyBarrel);
  ASSERT_NE(heavy, nullptr);
  // A part with three zero stats would make every case below pass, whatever partStats() counted.
  ASSERT_TRUE(heavy->handling || heavy->accuracy || heavy->range);
  // Builds an item as a read of the weapon would. depth is how far down the item hangs, and
  // topSlot is the slot of the topmost item above it.
  auto item = [](uint32_t part, uint32_t slot, int depth, uint32_t top, bool fitted) {
    wmods::FittedItem i;
    i.item = part, i.slot = slot, i.depth = depth, i.topSlot = top, i.fitted = fitted;
    return i;
  };
  // times is how often the barrel's stats should be in the sum. The fourth case differs from the
  // first only in its top slot: under kDukeBaseSlot the barrel counts once, under kGripSlot not at
  // all. Listed twice on the build, it counts twice, so the sum does not drop duplicates.
  struct Case {
    const char* what;
    std::vector<wmods::FittedItem> items;
    int times;
  } cases[] = {
      {"under the base part", {item(kHeavyBarrel, kBarrelSlot, 1, kDukeBaseSlot, true)}, 1},
      {"booked, not fitted", {item(kHeavyBarrel, kBarrelSlot, 1, kDukeBaseSlot, false)}, 0},
      {"on the gun in another slot", {item(kHeavyBarrel, kGripSlot, 0, kGripSlot, true)}, 0},
      {"below an item off the build", {item(kHeavyBarrel, kBarrelSlot, 1, kGripSlot, true)}, 0},
      {"twice", {item(kHeavyBarrel, kBarrelSlot, 1, kDukeBaseSlot, true),
                 item(kHeavyBarrel, kBarrelSlot, 2, kDukeBaseSlot, true)}, 2},
  };
  for (const Case& c : cases) {
    wmods::WeaponState state;
    state.weapon = kDuke;
    state.items = c.items;
    const wmods::Stats s = wmods::partStats(*duke, state);
    EXPECT_EQ(s.handling, c.times * heavy->handling) << c.what;
    EXPECT_EQ(s.accuracy, c.times * heavy->accuracy) << c.what;
    EXPECT_EQ(s.range, c.times * heavy->range) << c.what;
  }
}

TEST_F(WmodsPages, CurrentChoiceFallsBackToTheStockPartOrTheEmptyOne) {
  // Nothing read: a slot with a stock part shows it, one without shows None.
  int withStock = 0, withoutStock = 0;
  // Goes over the slots of every weapon in the table, not just the Duke's, so a slot without a
  // usable default is found wherever it is.
  for (size_t i = 0; i < wmods::kSlotRowCount; ++i) {
    const wmods::SlotRow& slot = wmods::kSlotRows[i];
    const wmods::Choices c = wmods::slotChoices(slot);
    // A slot with no choices has no current one, and indexing its lists would read past their end.
    if (c.hashes.empty()) continue;
    const int current = wmods::currentChoice(slot, c);
    // Where a slot may be empty, position 0 stands for the empty choice with hash 0. Elsewhere the
    // position has to lead to a part flagged as stock.
    if (c.hasEmpty) {
      EXPECT_EQ(current, 0) << std::hex << slot.hash;
      EXPECT_EQ(c.hashes[0], 0u);
      ++withoutStock;
    } else {
      // parts runs parallel to hashes and may hold null for a choice that is no part, so it is
      // checked before its flags are read.
      ASSERT_NE(c.parts[current], nullptr);
      EXPECT_TRUE(c.parts[current]->flags & wmods::kStock) << std::hex << slot.hash;
      ++withStock;
    }
  }
  // Both kinds of slot must have turned up, or one branch above was never tested.
  EXPECT_GT(withStock, 0);
  EXPECT_GT(withoutStock, 0);
}

TEST_F(WmodsPages, AboutShowsTheTablesRowsAndRoundsTheRange) {
  wmods::selectWeapon(kGolfDriver);
  ui::Menu& m = built(wmods::pages().about);
  EXPECT_EQ(m.title, "Golf Club (Driver) - About");
  // Rows the table has no figure for are left out: the club has two, while the Duke's page begins
  // with Class and ends with the sum of its fitted parts.
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Damage per Hit", "Range"}));
  EXPECT_EQ(value(m.rows[0]), "45");
  EXPECT_EQ(value(m.rows[1]), "2 m");

  set("inv-guns", "1");
  openWeapon(kDuke);
  ui::Menu& duke = built(wmods::pages().about);
  const std::vector<std::string> rows = labels(duke);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "Your Parts Add");
  EXPECT_EQ(rows.front(), "Class");
  EXPECT_NE(row(duke, "Shop: Range"), nullptr);
}

TEST_F(WmodsPages, FinishesListTheGroupsAndTheRegionsTheirChoices) {
  wmods::selectWeapon(kDuke);
  ui::Menu& m = built(wmods::pages().finishes);
  EXPECT_EQ(m.title, "Duke 1922 - Finishes");
  // The groups the Duke's regions have, in the groups' order, with counts.
  std::vector<std::string> expected;
  // The expected rows are worked out from the table, so they follow it when it changes. A region's
  // kind has two names: with true the group it belongs to, with false its own row label. Groups
  // the Duke has no region in are skipped.
  for (const char* group : wmods::kRegionGroups) {
    int n = 0;
    const wmods::WeaponRow* duke = wmods::rowOf(kDuke);
    for (uint16_t s = 0; s < duke->slotCount; ++s) {
      const wmods::SlotRow& slot = wmods::kSlotRows[duke->firstSlot + s];
      // The condition adds 1 or 0, so n ends as the number of regions in the group.
      n += slot.region && wmods::slotKindName(slot.kind, true) == group;
    }
    if (n) expected.push_back(std::string(group) + " " + std::to_string(n));
  }
  ASSERT_GE(expected.size(), 2u);
  std::vector<std::string> shown;
  for (const ui::Row& r : m.rows) shown.push_back(r.label + " " + value(r));
  EXPECT_EQ(shown, expected);
  // A group of two regions: a row each, in slot order, at Game's Own when
  // nothing of theirs is read as fitted (the Duke isn't owned here).
  size_t two = 0;
  while (two < expected.size() && expected[two].back() != '2') ++two;
  ASSERT_LT(two, expected.size());
  // Copied, because the group name is still needed after other pages have been built.
  const std::string group = m.rows[two].label;
  onGame([&] { ui::Row::activate(m.rows[two]); });
  EXPECT_EQ(wmods::selectedRegion(), group);
  ui::Menu& regions = built(wmods::pages().finish);
  EXPECT_EQ(regions.title, group);
  ASSERT_EQ(regions.rows.size(), 2u);
  // Counts matching regions only, so the rows are compared with the table in slot order although
  // other slots lie between them.
  size_t n = 0;
  const wmods::WeaponRow* duke = wmods::rowOf(kDuke);
  for (uint16_t s = 0; s < duke->slotCount; ++s) {
    const wmods::SlotRow& slot = wmods::kSlotRows[duke->firstSlot + s];
    if (!slot.region || wmods::slotKindName(slot.kind, true) != group) continue;
    const ui::Row& r = regions.rows[n++];
    EXPECT_EQ(r.label, wmods::slotKindName(slot.kind, false));
    // The first choice is Game's Own and isn't counted: a region with 11 entries in its list says
    // 10 to choose from.
    EXPECT_EQ(r.help, std::to_string(wmods::slotChoices(slot).hashes.size() - 1) +
                          " to choose from. Left / Right to choose, Enter to apply it; Game's Own takes it off.");
    EXPECT_EQ(*r.intTarget, 0);
    EXPECT_EQ(r.options[0], "Game's Own");
    EXPECT_EQ(r.availability, 2);
  }

  // The golf club: only Weapon Finishes, one Finish row of 10.
  wmods::selectWeapon(kGolfDriver);
  ui::Menu& golf = built(wmods::pages().finishes);
  ASSERT_EQ(golf.rows.size(), 1u);
  EXPECT_EQ(golf.rows[0].label + " " + value(golf.rows[0]), "Weapon Finishes 1");
  // Sets the group directly in place of activating its row; the finish page reads it when it is
  // built.
  wmods::selectedRegion() = "Weapon Finishes";
  ui::Menu& finish = built(wmods::pages().finish);
  ASSERT_EQ(labels(finish), std::vector<std::string>{"Finish"});
  const wmods::SlotRow* golfFinish = nullptr;
  const wmods::WeaponRow* golfRow = wmods::rowOf(kGolfDriver);
  // Picks out the club's one region slot, whose labels the Finish row must offer in the same
  // order.
  for (uint16_t s = 0; s < golfRow->slotCount; ++s)
    if (wmods::kSlotRows[golfRow->firstSlot + s].region) golfFinish = &wmods::kSlotRows[golfRow->firstSlot + s];
  ASSERT_NE(golfFinish, nullptr);
  EXPECT_EQ(finish.rows[0].options, wmods::slotChoices(*golfFinish).labels);
  ui::Menu& golfPage = openWeapon(kGolfDriver);
  // The club's region appears under Finishes alone, so its weapon page has no list rows at all.
  for (const ui::Row& r : golfPage.rows) EXPECT_NE(r.type, ui::RowType::List) << r.label;
  EXPECT_NE(row(golfPage, "Finishes"), nullptr);
  EXPECT_NE(row(golfPage, "Stock Setup"), nullptr);

  // A stale group: the title and no rows.
  wmods::selectedRegion() = "Primary Frame";
  EXPECT_TRUE(built(wmods::pages().finish).rows.empty());
}

// Follows a finish from being read as fitted, through choosing Game's Own, to a fresh read of the
// gun that no longer has it on.
TEST_F(WmodsPages, GameOwnQueuesTheFitOfHashZeroForThatRegion) {
  set("inv-guns", "1");
  wmods::selectWeapon(kDuke);
  // The stand-in's Duke has a finish fitted in this region.
  const wmods::SlotRow* region = slotOf(kDuke, kDetailsSlot);
  ASSERT_NE(region, nullptr);
  wmods::selectedRegion() = wmods::slotKindName(region->kind, true);
  ui::Menu& m = built(wmods::pages().finish);
  ui::Row* r = row(m, wmods::slotKindName(region->kind, false));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->availability, 0);
  EXPECT_EQ(*r->intTarget, choiceOf(*region, kDetailsFinish));
  // The row must not already be at 0, or choosing Game's Own would take nothing off and the last
  // check would prove little.
  ASSERT_GT(*r->intTarget, 0);
  *r->intTarget = 0;
  onGame([&] { ui::Row::activate(*r); });
  EXPECT_EQ(jobs::queued(), 1u);
  wcatfx::runJobs();
  wmods::WeaponState state;
  // The gun is read again from the game, since the row's position shows only what was chosen and
  // not what was done. The ASSERT leaves the lambda alone, so the loop below still runs.
  onGame([&] { ASSERT_TRUE(wmods::readWeapon(wcatfx::me(), kDuke, state, nullptr)); });
  // The region may still have items listed. The check fails only for one that is fitted and also
  // on the build.
  for (const wmods::FittedItem& i : state.items)
    EXPECT_FALSE(i.slot == kDetailsSlot && i.fitted && wmods::onBuild(i, wmods::rowOf(kDuke))) << "taken off";
}
