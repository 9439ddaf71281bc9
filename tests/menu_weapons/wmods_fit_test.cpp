// Fitting parts on the stand-in's Duke 1922 through the wallet's transactions
// over its fixed code: parts booked or fitted already, finishes, taking off,
// needed parts, whole setups and the jobs' notices.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "builds/gamecode.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/tasks.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "weapons/gameimage.h"
#include "weapons/wallet.h"
#include "weapons/weapons.h"
#include "ui/menu.h"
#include "weapons/wmods.h"
#include "weapons_fixture.h"
#include "world_natives.h"

namespace {
using namespace tgguns;
using weaponsfx::me;
using weaponsfx::set;
constexpr uint32_t kInv = tginventory::kPlayerInventory;

// ASSERT_GE in here returns from this helper alone, so the test goes on after a failed call. That
// is why tests expecting an empty code start it at "x": a lambda that never ran then can't pass
// for a success.
void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 6000), 0); }
// Compares the whole text, so hasNotice("Flared") also shows that no reason or needed part was
// added to the notice.
bool hasNotice(const std::string& text) {
  for (const ui::Notice& n : ui::noticeList())
    if (n.text == text) return true;
  return false;
}
// A weapon's slot rows lie side by side in kSlotRows from firstSlot. The result is an index into
// that whole table, as plans and fitJob take it, not a position within the weapon.
size_t slotIndex(uint32_t slot) {
  const wmods::WeaponRow* row = wmods::rowOf(kDuke);
  for (uint16_t s = 0; s < row->slotCount; ++s)
    if (wmods::kSlotRows[row->firstSlot + s].hash == slot) return row->firstSlot + s;
  // ADD_FAILURE marks the test but doesn't stop it; the 0 returned is itself a row index, so the
  // caller goes on with the table's first row.
  ADD_FAILURE() << std::hex << slot;
  return 0;
}
// The carried copy's item of that hash: its parent's hash and equipped flag.
bool carried(uint32_t hash, uint32_t* parent, bool* fitted, int* count = nullptr) {
  // Reads the weapon afresh at each call, so a result shows the inventory after the last fit and
  // not an earlier state.
  wmods::WeaponState state;
  bool ok = false;
  onGame([&] { ok = wmods::readWeapon(me(), kDuke, state, nullptr); });
  // False means either that the read failed or that the item isn't there. Parent and fitted then
  // keep their old values, so callers assert the return value before they look at them.
  if (!ok) return false;
  bool found = false;
  if (count) *count = 0;
  // Goes through the whole list without stopping at a match: with the same item twice, parent and
  // fitted come from the last one while count has both.
  for (const wmods::FittedItem& i : state.items)
    if (i.item == hash) {
      if (parent) *parent = i.holder;
      if (fitted) *fitted = i.fitted;
      if (count) ++*count;
      found = true;
    }
  return found;
}

struct WmodsFit : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test body, so no fit is tried
    // when the fixed code isn't laid out.
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    tgweapons::reset();
    tgwallet::reset();
    // The image looked at is the running test program itself, described by the fixture's header.
    // TearDown sets both pointers back to null.
    gameimage::setImageForTests((uint8_t*)GetModuleHandleW(nullptr), weaponsfx::knownHeader());
    wallet::resetForTests();
    wallet::resetItemsForTests();
    // -1 means no copy is forced. It is a reference to shared state, so a value left by an earlier
    // test would steer this one's fits.
    wmods::forcedCopy() = -1;
    ui::clearNotices();
    ui::warningNotifications = true;
    wmods::resetShownForTests();
    worldfx::clear();
    // The log isn't emptied between tests. Its length now is the index of this test's first line,
    // which keeps lines of earlier tests and of the resets above out of logged().
    mark = harness::linesSince(0).size();
    set("inv-guns", "1");
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : harness::linesSince(mark)) printf("%s\n", l.c_str());
    tgwallet::reset();
    tgweapons::reset();
    tginventory::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  // Finds the text anywhere in a line and uses nothing up: a line from an earlier step of the same
  // test also satisfies a later check, so the expected texts have to differ between steps.
  bool logged(const std::string& text) const {
    for (const std::string& l : harness::linesSince(mark))
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  size_t mark = 0;
};
}  // namespace

// A part that is in the inventory already needs no purchase. The thread cap is there but not
// fitted and just gets equipped; the heavy barrel is fitted and stays as it is. The transaction
// count from before both fits must still stand at the end.
TEST_F(WmodsFit, BookedPartsAreEquippedWithoutATransactionAndFittedOnesStand) {
  const uint32_t before = tgwallet::counts().transactions;
  std::string code = "x", detail;
  onGame([&] { code = wmods::fitPart(me(), kDuke, kThreadCap, kMuzzleSlot, &detail); });
  EXPECT_EQ(code, "");
  EXPECT_EQ(detail, "on the gun already");
  EXPECT_EQ(tgwallet::counts().transactions, before);
  uint32_t parent = 0;
  bool fitted = false;
  ASSERT_TRUE(carried(kThreadCap, &parent, &fitted));
  EXPECT_TRUE(fitted);
  EXPECT_EQ(parent, kDukeBase);
  // The variant 0094BE96 is the one marked fitted, yet parts go on the standard base part
  // 3CA840BD, which is why the thread cap's parent above is kDukeBase.
  EXPECT_TRUE(logged("wmods: 63701876: copy 2 of 2 (in slots 0000A5A5 >B0D77466; > this one, * equipped); its slot "
                     "5EA59A44 holds 3CA840BD 0094BE96* (* marked fitted); parts go on 3CA840BD"));
  EXPECT_TRUE(logged("wmods: fit 258BDBA3 on 63701876: in slot F7503AE7 (held 258BDBA3 before, 2 taken off), fitted, equip 1, on the gun already"));
  // This barrel is what the slot holds, so nothing comes off, and the log has equip -99 where the
  // thread cap had equip 1.
  onGame([&] { code = wmods::fitPart(me(), kDuke, kHeavyBarrel, kBarrelSlot, nullptr); });
  EXPECT_EQ(code, "");
  EXPECT_TRUE(logged("(held CCE50E65 before, 0 taken off), fitted, equip -99, on the gun already"));
  EXPECT_EQ(tgwallet::counts().transactions, before);
}

TEST_F(WmodsFit, ANewPartIsBookedUnderTheBasePartAndReplacesWhatTheSlotHeld) {
  std::string code = "x", detail;
  onGame([&] { code = wmods::fitPart(me(), kDuke, kFlared, kMagwellSlot, &detail); });
  EXPECT_EQ(code, "");
  // rfind from position 0 can match at the very start only, so this is a starts-with check. A
  // booked part reports transaction 0 here; the refused ones further down log transaction 5.
  EXPECT_EQ(detail.rfind("transaction 0, ", 0), 0u) << detail;
  EXPECT_NE(detail.find("on base part 3CA840BD"), std::string::npos) << detail;
  uint32_t parent = 0;
  bool fitted = false;
  ASSERT_TRUE(carried(kFlared, &parent, &fitted));
  EXPECT_EQ(parent, kDukeBase);
  EXPECT_TRUE(fitted);
  // The compensator under the variant sits in the muzzle slot too: fitting
  // the booked thread cap takes it off.
  onGame([&] { code = wmods::fitPart(me(), kDuke, kThreadCap, kMuzzleSlot, nullptr); });
  EXPECT_EQ(code, "");
  // Taking a part off clears its equipped flag and leaves the item in the inventory, so it must
  // still be found, just not fitted.
  ASSERT_TRUE(carried(kDukeCompensator, nullptr, &fitted));
  EXPECT_FALSE(fitted);
  EXPECT_TRUE(logged("(held 258BDBA3 before, 2 taken off), fitted"));
}

// Unlike other slots, where a new part replaces the old one, a finish slot that holds a finish
// refuses the next.
TEST_F(WmodsFit, ASecondFinishIsRefusedAndNothingBooked) {
  const uint32_t before = tgwallet::counts().transactions;
  std::string code, detail;
  onGame([&] { code = wmods::fitPart(me(), kDuke, kOtherFinish, kDetailsSlot, &detail); });
  EXPECT_EQ(code, "finishset");
  EXPECT_EQ(detail, "finish set");
  // The count hasn't moved, so the refusal comes before a transaction is made.
  EXPECT_EQ(tgwallet::counts().transactions, before);
  // The expected line is built from the constant with the log's own eight-digit hex form, so it
  // follows kOtherFinish if that changes.
  char line[160];
  snprintf(line, sizeof line,
           "wmods: fit %08X on 63701876: finish slot 197D1EB0 holds one already (the game takes no second one)",
           (unsigned)kOtherFinish);
  EXPECT_TRUE(logged(line));
}

TEST_F(WmodsFit, RefusalsOfTheReadAndTheirWords) {
  std::string code;
  // The part and slot are made-up numbers, and the answer is still "gun": the missing weapon is
  // found before they matter.
  onGame([&] { code = wmods::fitPart(me(), 0x298D4E30, 0x1234, 0x5678, nullptr); });
  EXPECT_EQ(code, "gun");
  EXPECT_TRUE(logged("wmods: fit 00001234 on 298D4E30: the gun isn't in your inventory"));
  float p[4];
  entities::position(world::player(), p);
  // A ped other than the player gets "inventory" and not "gun", even though it carries no Duke:
  // whose inventory it is gets settled before the weapon is looked for.
  const world::Entity npc = entities::create(entities::kPed, 0x1111, p, 0, 1);
  onGame([&] { code = wmods::fitPart({npc.a, npc.b}, kDuke, kFlared, kMagwellSlot, nullptr); });
  EXPECT_EQ(code, "inventory");
  EXPECT_TRUE(logged("wmods: fit D7E2B6D9 on 63701876: not a story character"));
  EXPECT_EQ(wmods::resultText("inventory"), "only Jason and Lucia keep weapon parts");
  EXPECT_EQ(wmods::resultText("gun"), "you don't own that weapon");
  // A code without words of its own falls back to this general text.
  EXPECT_EQ(wmods::resultText("anything"), "the game took the part but didn't fit it (the log says why)");
  // A part the stand-in has no slot for: the game doesn't book it.
  onGame([&] { code = wmods::fitPart(me(), kDuke, 0xABCDEF01, kMagwellSlot, nullptr); });
  // Unlike "finishset", this answer comes from trying: the log line names the transaction that
  // failed, and held 00000000 shows the slot was empty before.
  EXPECT_EQ(code, "noslot");
  EXPECT_TRUE(logged("wmods: fit ABCDEF01 on 63701876 (slot D48E6F13, held 00000000): not booked (transaction 5"));
}

TEST_F(WmodsFit, SettingSlotsNeededPartsAndTakingOff) {
  // Part 0 on an empty slot: done, no transaction.
  const uint32_t before = tgwallet::counts().transactions;
  const wmods::SlotRow& light = wmods::kSlotRows[slotIndex(kLightSlot)];
  std::string code = "x", needed;
  // Part 0 stands for an empty slot. The slot is empty already, so success means there was nothing
  // to do.
  onGame([&] { code = wmods::setSlot(kDuke, light, 0, nullptr); });
  EXPECT_EQ(code, "");
  EXPECT_EQ(tgwallet::counts().transactions, before);
  // A light needs a frame part: the Tactical frame goes on first.
  onGame([&] { wmods::fitJob(kDuke, slotIndex(kLightSlot), kBrighthour, "Brighthour Compact"); });
  EXPECT_TRUE(hasNotice("Brighthour Compact (and Tactical, which it needs)"));
  bool fitted = false;
  // Both items are checked, since the notice alone would not show that the needed frame part was
  // really equipped along with the light.
  ASSERT_TRUE(carried(kTactical, nullptr, &fitted));
  EXPECT_TRUE(fitted);
  ASSERT_TRUE(carried(kBrighthour, nullptr, &fitted));
  EXPECT_TRUE(fitted);
  // Part 0 now takes the light off.
  onGame([&] { code = wmods::setSlot(kDuke, light, 0, nullptr); });
  EXPECT_EQ(code, "");
  // The light stays in the inventory after it comes off, so fitting it again would find it booked.
  ASSERT_TRUE(carried(kBrighthour, nullptr, &fitted));
  EXPECT_FALSE(fitted);
  EXPECT_TRUE(logged("from 63701876: equip 1, off"));
  // A failing job names the reason.
  onGame([&] { wmods::fitJob(0x298D4E30, 0, 0x1234, "Nothing"); });
  EXPECT_TRUE(hasNotice("Nothing: you don't own that weapon"));
}

TEST_F(WmodsFit, ASetupSkipsWhatIsThereAndIgnoresSlotsTheWeaponLacks) {
  // Pairs are slot and part. The heavy barrel is on already, the Duke has no slot 12345678, and
  // the light slot is empty as asked, so Flared is the one change: 1 set. The unknown slot doesn't
  // count as not taken either.
  wmods::Setup setup{kDuke, 0, {{kBarrelSlot, kHeavyBarrel}, {0x12345678, 0x9ABCDEF0}, {kMagwellSlot, kFlared},
                                {kLightSlot, 0}}};
  int notTaken = -1, set = -1;
  onGame([&] { set = wmods::applySetup(me(), setup, &notTaken); });
  EXPECT_EQ(set, 1);
  EXPECT_EQ(notTaken, 0);
  bool fitted = false;
  ASSERT_TRUE(carried(kFlared, nullptr, &fitted));
  EXPECT_TRUE(fitted);
  // A slot the Duke does have with a part the game refuses is counted, in contrast to the unknown
  // slot above: 0 set, 1 not taken.
  setup.pairs = {{kMagwellSlot, 0xABCDEF01}};
  onGame([&] { set = wmods::applySetup(me(), setup, &notTaken); });
  EXPECT_EQ(set, 0);
  EXPECT_EQ(notTaken, 1);
  // The setup has no pairs at all, so the 1 not taken stands for the weapon itself.
  onGame([&] { set = wmods::applySetup(me(), wmods::Setup{0x298D4E30, 0, {}}, &notTaken); });
  EXPECT_EQ(set, 0);
  EXPECT_EQ(notTaken, 1) << "the weapon isn't there";
  // The parts job: one notice with the counts.
  std::vector<wmods::PlanEntry> plan = {{(uint32_t)slotIndex(kMagwellSlot), 0xABCDEF01},
                                        {(uint32_t)slotIndex(kBarrelSlot), kHeavyBarrel}};
  onGame([&] { wmods::partsJob(kDuke, plan, "Game Build 3"); });
  // The heavy barrel was on the gun before, and the job still counts it as set, whereas applySetup
  // left such a part out of its count. The other 1 is the unknown magwell part.
  EXPECT_TRUE(hasNotice("Game Build 3: 1 parts set, 1 the game didn't take"));
}

TEST_F(WmodsFit, AGivenVariantIsFittedOnTheGunItsBaseSlotOffers) {
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  tginventory::reset();  // no Duke until the give
  const weapons::VariantRow* silver = nullptr;
  for (const weapons::VariantRow& v : weapons::kVariantRows)
    if (v.part == kSilver) silver = &v;
  ASSERT_NE(silver, nullptr);
  // The catalogue is built before the variant is queued. Queueing does no giving yet; the jobs run
  // in the next onGame call, until runNext has none left.
  onGame([&] {
    weapons::buildCatalogue();
    weapons::queueVariant(*silver);
  });
  onGame([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_TRUE(hasNotice("The Silver 1922"));
  uint32_t parent = 0;
  bool fitted = false;
  ASSERT_TRUE(carried(kSilver, &parent, &fitted));
  // The variant takes the place of the base part, so its parent is the gun itself, where a magwell
  // or muzzle part has the base part as its parent.
  EXPECT_EQ(parent, kDuke);
  EXPECT_TRUE(fitted);
  EXPECT_TRUE(logged("weapons: variant The Silver 1922 (0094BE96 for 63701876, slot 5EA59A44): part in slot 5EA59A44 "
                     "under 63701876 (transaction 0, "));
}

namespace {
const wmods::SlotRow& dukeSlot(uint32_t slot) { return wmods::kSlotRows[slotIndex(slot)]; }
// 0 is a real answer, meaning None or Game's Own, so a slot the plan leaves out gives 0xFFFFFFFF
// instead, and found tells the two apart outright.
uint32_t planned(const std::vector<wmods::PlanEntry>& plan, uint32_t slot, bool* found = nullptr) {
  if (found) *found = false;
  for (const wmods::PlanEntry& e : plan)
    if (wmods::kSlotRows[e.slot].hash == slot) {
      if (found) *found = true;
      return e.part;
    }
  return 0xFFFFFFFF;
}
// Looks a part up by the name in the tables, so the plan checks don't depend on hashes. A name
// that isn't there returns 0, which equals None, but the failure added before it still fails the
// test.
uint32_t option(uint32_t slot, const char* name) {
  const wmods::SlotRow& s = dukeSlot(slot);
  for (uint16_t o = 0; o < s.optionCount; ++o)
    if (std::string(wmods::kPartRows[s.firstOption + o].name) == name) return wmods::kPartRows[s.firstOption + o].hash;
  ADD_FAILURE() << name;
  return 0;
}
}  // namespace

// The mode picks the plan: 0 is stock, 1 to 3 are the best ones, with 1 for handling and 2 for
// accuracy, and 4 is random.
TEST_F(WmodsFit, PlansPickByModeAndLeaveRegionsOutOfTheBestOnes) {
  const wmods::WeaponRow& duke = *wmods::rowOf(kDuke);
  const std::vector<wmods::PlanEntry> accuracy = wmods::planSetup(duke, 2, false);
  EXPECT_EQ(planned(accuracy, kMuzzleSlot), option(kMuzzleSlot, "Duke Compensator"));
  EXPECT_EQ(planned(wmods::planSetup(duke, 1, false), kLightSlot), 0u) << "None: both lights take handling away";
  for (int mode = 1; mode <= 3; ++mode) {
    bool found = true;
    // Called for found alone. The last argument of planSetup is true here, as in the stock plan
    // below, and still the Details region is left out of these modes.
    planned(wmods::planSetup(duke, mode, true), kDetailsSlot, &found);
    EXPECT_FALSE(found) << "mode " << mode;
  }
  // Stock: "None" where there is no stock part, the stock part elsewhere,
  // "Game's Own" in every region.
  const std::vector<wmods::PlanEntry> stock = wmods::planSetup(duke, 0, true);
  // A stock plan has an entry for each slot, the empty ones with part 0, so applying it also
  // clears what was fitted there.
  EXPECT_EQ(stock.size(), duke.slotCount);
  EXPECT_EQ(planned(stock, kMuzzleSlot), 0u);
  EXPECT_EQ(planned(stock, kLightSlot), 0u);
  EXPECT_EQ(planned(stock, kBarrelSlot), option(kBarrelSlot, "Standard"));
  EXPECT_EQ(planned(stock, kGripSlot), option(kGripSlot, "Standard Wood"));
  EXPECT_EQ(planned(stock, kDetailsSlot), 0u);
  // Random stays among each slot's choices.
  for (int round = 0; round < 20; ++round)
    for (const wmods::PlanEntry& e : wmods::planSetup(duke, 4, true)) {
      // The draw differs from round to round, so this checks that a pick belongs to its slot's
      // choices, not which one it is.
      const wmods::Choices c = wmods::slotChoices(wmods::kSlotRows[e.slot]);
      EXPECT_NE(std::find(c.hashes.begin(), c.hashes.end(), e.part), c.hashes.end());
    }
  // Best starts at the current choice: what the shown read found fitted.
  wmods::selectedWeapon() = kDuke;
  // Reads the weapon that selectedWeapon names, so that has to be set first; currentChoice below
  // works from what this read found.
  onGame([] { wmods::readShownWeapon(); });
  ASSERT_TRUE(wmods::shownStateRead());
  const wmods::Choices muzzle = wmods::slotChoices(dukeSlot(kMuzzleSlot));
  // currentChoice gives an index into hashes, not a hash. The thread cap is booked for this slot
  // too, but the compensator is the fitted one and so the current choice.
  EXPECT_EQ(muzzle.hashes[wmods::currentChoice(dukeSlot(kMuzzleSlot), muzzle)], kDukeCompensator);
  const wmods::Choices barrel = wmods::slotChoices(dukeSlot(kBarrelSlot));
  EXPECT_EQ(barrel.hashes[wmods::currentChoice(dukeSlot(kBarrelSlot), barrel)], kHeavyBarrel);
}

TEST_F(WmodsFit, GameBuildsAreNamedNumberedAndFittedAsOneJob) {
  const wmods::WeaponRow& duke = *wmods::rowOf(kDuke);
  std::vector<const wmods::BuildRow*> builds;
  // 13 is the Duke's number in the build rows: its page below lists the same three builds.
  for (size_t b = 0; b < wmods::kBuildRowCount; ++b)
    if (wmods::kBuildRows[b].weapon == 13) builds.push_back(&wmods::kBuildRows[b]);
  ASSERT_EQ(builds.size(), 3u);
  const wmods::BuildText first = wmods::describeBuild(duke, *builds[0]);
  // Traced from the details below: of the four parts, grip, slide and sights are named, the muzzle
  // becomes "+ 1 more", and the finish is counted apart as "1 finish".
  EXPECT_EQ(first.name, "Modern Polymer, Modern, Night Glow + 1 more, 1 finish");
  EXPECT_EQ(first.details,
            "Weapon Finishes Finish: Option 5; Grip: Modern Polymer; Slide: Modern; Iron Sights: Night Glow; "
            "Muzzle: Aftermath Suppressor");
  // A finish-only build is named by its count alone.
  const wmods::BuildText finishOnly = wmods::describeBuild(wmods::kWeaponRows[0], wmods::kBuildRows[0]);
  EXPECT_EQ(finishOnly.name, "1 finish");
  // The page: rows from 1, not available when the read fails.
  wmods::selectedWeapon() = kDuke;
  ui::Menu page;
  onGame([&] { wmods::buildBuildsPage(page); });
  ASSERT_EQ(page.rows.size(), 3u);
  EXPECT_EQ(page.title, "Duke 1922 - Game Builds");
  EXPECT_EQ(page.rows[0].label, "1. " + first.name);
  EXPECT_EQ(page.rows[0].help, "Fits this whole setup (the rest stock): " + first.details + ".");
  EXPECT_EQ(page.rows[2].label.rfind("3. ", 0), 0u);
  for (const ui::Row& r : page.rows) EXPECT_EQ(r.availability, 0);
  tginventory::reset();  // no Duke: the read fails
  ui::Menu unread;
  onGame([&] { wmods::buildBuildsPage(unread); });
  ASSERT_EQ(unread.rows.size(), 3u);
  // A failed read keeps the rows listed and marks them not available with 2, where 0 above means
  // they can be chosen.
  for (const ui::Row& r : unread.rows) EXPECT_EQ(r.availability, 2);
  // A weapon hash without a row in the tables gives an empty page, not rows that are unavailable.
  wmods::selectedWeapon() = 0x12345678;
  ui::Menu none;
  onGame([&] { wmods::buildBuildsPage(none); });
  EXPECT_TRUE(none.rows.empty());
  // Game Build 3 as one job: its name and one notice; the stand-in's finder
  // knows none of the Slide's or Iron Sights' parts, so some aren't taken.
  set("inv-guns", "1");
  // The 3 is the number shown to the player, counted from 1 like the page's labels, so it goes
  // with builds[2].
  onGame([&] { wmods::applyBuild(kDuke, *builds[2], 3); });
  EXPECT_EQ(jobs::queued(), 1u);
  std::string running;
  // Called while the job runs, the one time its name can be read. The first name seen is kept, so
  // later frames don't overwrite it.
  fixture::onFrame = [&] {
    if (running.empty()) running = jobs::currentName();
  };
  onGame([] {
    while (jobs::runNext()) {
    }
  });
  // The hook holds a reference to running, a local of this test, and so must be gone before the
  // test returns.
  fixture::onFrame = nullptr;
  EXPECT_EQ(running, "Fitting Game Build 3");
  bool counted = false;
  for (const ui::Notice& n : ui::noticeList())
    counted = counted || (n.text.rfind("Game Build 3: ", 0) == 0 && n.text.find(" the game didn't take") != std::string::npos);
  EXPECT_TRUE(counted);
  bool fitted = false;
  // Parts the game refuses don't stop the job: the Tactical frame still goes on.
  ASSERT_TRUE(carried(kTactical, nullptr, &fitted));
  EXPECT_TRUE(fitted);
}

TEST_F(WmodsFit, TheStandInsPartsAreTheTablesOptionsInTheirSlots) {
  const wmods::WeaponRow& duke = *wmods::rowOf(kDuke);
  const uint32_t parts[] = {kHeavyBarrel, kModernGrip, kThreadCap, kDukeCompensator, kFlared, kTactical, kBrighthour};
  for (uint32_t part : parts) {
    std::vector<tgguns::Offer> offers;
    ASSERT_TRUE(tgguns::offers(part, &offers)) << std::hex << part;
    ASSERT_FALSE(offers.empty());
    bool inSlot = false;
    for (uint16_t s = 0; s < duke.slotCount; ++s) {
      const wmods::SlotRow& slot = wmods::kSlotRows[duke.firstSlot + s];
      for (uint16_t o = 0; o < slot.optionCount && slot.palette < 0; ++o)
        if (wmods::kPartRows[slot.firstOption + o].hash == part) inSlot = slot.hash == offers[0].type;
    }
    EXPECT_TRUE(inSlot) << std::hex << part;
  }
  // The finishes are the Details colour palette's.
  const wmods::SlotRow& details = dukeSlot(kDetailsSlot);
  const wmods::Palette& palette = wmods::kPalettes[details.palette];
  EXPECT_EQ(wmods::kFinishRows[palette.firstFinish].hash, kDetailsFinish);
  EXPECT_EQ(wmods::kFinishRows[palette.firstFinish + 1].hash, kOtherFinish);
  EXPECT_EQ(duke.baseSlot, kDukeBaseSlot);
  EXPECT_EQ(duke.standardBase, kDukeBase);
}

TEST_F(WmodsFit, AVariantWithoutTheSlotMakesWayForTheStandardBasePart) {
  set("guns-variant-once", "1");
  std::string code = "x", detail;
  onGame([&] { code = wmods::fitPart(me(), kDuke, kFlared, kMagwellSlot, &detail); });
  EXPECT_EQ(code, "");
  // The order of the words is the order of the steps: the variant comes off first, then the part
  // is booked.
  EXPECT_EQ(detail.rfind("the unique variant 0094BE96 came off for the standard base part; transaction 0, ", 0), 0u)
      << detail;
  uint32_t parent = 0;
  bool fitted = true;
  // The variant is unequipped but kept, so the player can fit it again later.
  ASSERT_TRUE(carried(kSilver, nullptr, &fitted));
  EXPECT_FALSE(fitted);
  ASSERT_TRUE(carried(kDukeBase, nullptr, &fitted));
  EXPECT_TRUE(fitted);
  ASSERT_TRUE(carried(kFlared, &parent, &fitted));
  EXPECT_EQ(parent, kDukeBase);
  EXPECT_TRUE(fitted);
  // Offered the variant's slot with more room, the part was booked on it first.
  EXPECT_TRUE(logged("has no slot D48E6F13 for it"));
}

// A gun with a unique variant fitted is kept with the variant as its base:
// the setup names it, its summary says so, and putting it back on a gun that
// went back to the standard base part fits the variant again.
TEST_F(WmodsFit, TheFittedVariantIsTheBaseASetupKeepsAndPutsBack) {
  wmods::Setup saved;
  bool ok = false;
  onGame([&] { ok = wmods::captureSetup(me(), kDuke, saved); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(saved.base, kSilver);
  // The variant is named apart and isn't among the 3 parts.
  EXPECT_EQ(wmods::countsText(saved), "unique variant, 3 parts, 1 finish");
  std::string code = "x";
  // The standard base part and the variant share the base slot, so fitting one takes the other
  // off. This makes the gun differ from the saved setup.
  onGame([&] { code = wmods::fitPart(me(), kDuke, kDukeBase, kDukeBaseSlot, nullptr); });
  ASSERT_EQ(code, "");
  bool fitted = true;
  ASSERT_TRUE(carried(kSilver, nullptr, &fitted));
  ASSERT_FALSE(fitted);
  int notTaken = -1, changed = -1;
  onGame([&] { changed = wmods::applySetup(me(), saved, &notTaken); });
  EXPECT_EQ(notTaken, 0);
  // At least the base has to change; how many other parts count as changed with it is left open.
  EXPECT_GE(changed, 1);
  ASSERT_TRUE(carried(kSilver, nullptr, &fitted));
  EXPECT_TRUE(fitted);
  ASSERT_TRUE(carried(kDukeBase, nullptr, &fitted));
  EXPECT_FALSE(fitted);
  // As saved now: nothing to change.
  onGame([&] { changed = wmods::applySetup(me(), saved, &notTaken); });
  // Applying the same setup twice changes nothing the second time, because what is fitted already
  // is skipped.
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(notTaken, 0);
}

TEST_F(WmodsFit, WithTwoCarriedCopiesEitherTakingThePartIsASuccess) {
  // Calls of this native are the sign that the gun in the hand was refreshed. The record is
  // cleared before each job so that the count belongs to that job alone.
  constexpr uint64_t kGetCurrent = 0x465FE2ABC5781BB4ull;
  set("inv-guns", "3");
  std::vector<int> copies;
  onGame([&] { copies = wmods::copiesOf(me(), kDuke); });
  // Copies are numbered from 0 here, while the log counts from 1, so copy 0 is its "copy 1 of 2".
  ASSERT_EQ(copies, (std::vector<int>{0, 1}));
  // The first copy has no base part to hold the magwell: only the second takes it.
  worldfx::clear();
  onGame([&] { wmods::fitJob(kDuke, slotIndex(kMagwellSlot), kFlared, "Flared"); });
  EXPECT_TRUE(hasNotice("Flared"));
  // The job steers the fit to one copy at a time through this shared value and must put it back,
  // or later fits would stay on the last copy.
  EXPECT_EQ(wmods::forcedCopy(), -1);
  // The > moves from the first slot to the second between these two lines, showing that both
  // copies were tried in turn.
  EXPECT_TRUE(logged("wmods: 63701876: copy 1 of 2 (in slots >7A78C04D B0D77466*;"));
  EXPECT_TRUE(logged("wmods: 63701876: copy 2 of 2 (in slots 7A78C04D >B0D77466*;"));
  // The first copy's refusal stays in the log, though the notice reports plain success because the
  // second copy took the part.
  EXPECT_TRUE(logged("wmods: fit D7E2B6D9 on 63701876 (slot D48E6F13, held 00000000): not booked (transaction 5"));
  EXPECT_GE(worldfx::count(kGetCurrent), 1) << "the gun in the hand refreshed";
  // Neither copy takes an unknown part: no refresh.
  worldfx::clear();
  onGame([&] { wmods::fitJob(kDuke, slotIndex(kMagwellSlot), 0xABCDEF01, "Nothing"); });
  EXPECT_TRUE(hasNotice("Nothing: this weapon, as it is now, has no slot for it (a unique variant can have its own "
                        "parts)"));
  EXPECT_EQ(worldfx::count(kGetCurrent), 0);
}
