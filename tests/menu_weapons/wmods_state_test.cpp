// A gun read out of the stand-in's inventory: which copy is chosen, the
// refusals, the base part, what counts for the build and the captured setup.
#include <gtest/gtest.h>

#include <string>

#include "testgame/entities.h"
#include "testgame/inventory.h"
#include "testgame/world.h"
#include "wcat_fixture.h"
#include "weapons/wmods.h"

namespace {
using namespace tgguns;
using wcatfx::onGame;
using wcatfx::set;

// The forced copy outlives a test, so it is set to -1, meaning none, before and after each one.
struct WmodsState : wcatfx::Fixture {
  void SetUp() override {
    wcatfx::Fixture::SetUp();
    wmods::forcedCopy() = -1;
  }
  void TearDown() override {
    wmods::forcedCopy() = -1;
    wcatfx::Fixture::TearDown();
  }
};

// Runs readWeapon for the player; the reason may be null when the caller doesn't need it.
bool read(uint32_t weapon, wmods::WeaponState& state, std::string* reason) {
  bool ok = false;
  onGame([&] { ok = wmods::readWeapon(wcatfx::me(), weapon, state, reason); });
  return ok;
}
}  // namespace

TEST_F(WmodsState, TheCopyInAWeaponSlotWinsAndAForcedCopyInRangeOverrides) {
  // In the list, ">" stands before the chosen copy. There are two copies, so forced 0 picks the
  // stash copy and 1 the one in the weapon slot, while 2 and 70 are out of range and the normal
  // choice, index 1, holds.
  struct Case {
    const char* guns;
    int forced;
    int index;
    const char* list;
  } cases[] = {
      {"1", -1, 1, " 0000A5A5 >B0D77466"},
      {"2", -1, 1, " 0000A5A5 >B0D77466*"},
      {"1", 1, 1, " 0000A5A5 >B0D77466"},
      {"1", 0, 0, " >0000A5A5 B0D77466"},
      {"1", 70, 1, " 0000A5A5 >B0D77466"},
      {"1", 2, 1, " 0000A5A5 >B0D77466"},
  };
  for (const Case& c : cases) {
    set("inv-guns", c.guns);
    wmods::forcedCopy() = c.forced;
    wmods::WeaponState state;
    // A successful read must leave the reason as it was, which the marker text shows.
    std::string reason = "untouched";
    ASSERT_TRUE(read(kDuke, state, &reason)) << c.guns << " " << c.forced;
    EXPECT_EQ(reason, "untouched");
    EXPECT_EQ(state.copyCount, 2);
    EXPECT_EQ(state.copyIndex, c.index) << c.forced;
    EXPECT_EQ(state.copyList, c.list) << c.forced;
    EXPECT_EQ(state.copySlot, c.index ? kDukeWeaponSlot : kStashSlot);
    EXPECT_EQ(state.inventoryId, (int32_t)tginventory::kPlayerInventory);
    // The copy in the weapon slot carries nine parts and the stash copy one, so this confirms
    // which copy's parts were read.
    EXPECT_EQ(state.items.size(), c.index ? 9u : 1u);
  }
  wmods::forcedCopy() = -1;
  // Unlike the copy count of readWeapon, copiesOf leaves out the stash copy and gives index 1
  // alone.
  std::vector<int> inSlots;
  onGame([&] { inSlots = wmods::copiesOf(wcatfx::me(), kDuke); });
  EXPECT_EQ(inSlots, std::vector<int>{1});
}

TEST_F(WmodsState, RefusalsNameTheirReason) {
  set("inv-guns", "1");
  wmods::WeaponState state;
  std::string reason;
  EXPECT_FALSE(read(0x298D4E30, state, &reason));  // the Duke 556 isn't owned
  EXPECT_EQ(reason, "gun");
  EXPECT_EQ(state.copyCount, 0);
  // A refused read still records which weapon was asked for.
  EXPECT_EQ(state.weapon, 0x298D4E30u);
  EXPECT_FALSE(read(0x298D4E30, state, nullptr));
  float p[4];
  // The other ped has no inventory to read, so the refusal comes before any search for the gun and
  // has its own reason.
  entities::position(world::player(), p);
  const world::Entity npc = entities::create(entities::kPed, 0x1111, p, 0, 1);
  bool ok = true;
  onGame([&] { ok = wmods::readWeapon({npc.a, npc.b}, kDuke, state, &reason); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(reason, "inventory");
  EXPECT_TRUE(state.items.empty());
  // Starts with an entry so that an empty result must come from the call.
  std::vector<int> none{9};
  onGame([&] { none = wmods::copiesOf({npc.a, npc.b}, kDuke); });
  EXPECT_TRUE(none.empty());
}

TEST_F(WmodsState, TheSubtreeItsBaseAndItsBuild) {
  set("inv-guns", "1");
  wmods::WeaponState state;
  ASSERT_TRUE(read(kDuke, state, nullptr));
  // The standard base part is named although the variant is the fitted one.
  const wmods::FittedItem* base = wmods::currentBase(state);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->item, kDukeBase);
  EXPECT_FALSE(base->fitted);
  const wmods::WeaponRow* row = wmods::rowOf(kDuke);
  // Of the nine parts three sit on the gun itself and six hang on one of those.
  int depth1 = 0;
  for (const wmods::FittedItem& item : state.items) {
    EXPECT_LE(item.depth, 1);
    // A part directly on the gun is its own top slot; a deeper one is held by another part and
    // keeps the top slot of its branch.
    if (item.depth == 0) EXPECT_EQ(item.holder, kDuke);
    if (item.depth == 0) EXPECT_EQ(item.topSlot, item.slot);
    if (item.depth == 1) {
      ++depth1;
      EXPECT_NE(item.holder, kDuke);
    }
    // Only the standard base part and what hangs below it count for the build, even though the
    // variant is the one fitted.
    const bool expected = item.depth == 0 ? item.slot == kDukeBaseSlot : item.topSlot == kDukeBaseSlot;
    EXPECT_EQ(wmods::onBuild(item, row), expected) << std::hex << item.item;
  }
  EXPECT_EQ(depth1, 6);
  wmods::FoundPart found;
  bool has = false, none = true;
  onGame([&] {
    // Part and slot must both match: the thread cap is found in the muzzle slot but not in the
    // barrel slot. Both calls share one result, so the checks below also need the failed search to
    // leave it unchanged.
    has = wmods::findChild((uint32_t)state.inventoryId, base->guid, kThreadCap, kMuzzleSlot, found);
    none = wmods::findChild((uint32_t)state.inventoryId, base->guid, kThreadCap, kBarrelSlot, found);
  });
  EXPECT_TRUE(has);
  EXPECT_FALSE(none);
  EXPECT_EQ(found.holder, kDukeBase);
  EXPECT_FALSE(found.fitted);
  EXPECT_EQ(found.slot, kMuzzleSlot);
}

TEST_F(WmodsState, CaptureListsEverySlotWithWhatIsFittedOnTheBuild) {
  set("inv-guns", "1");
  wmods::Setup setup;
  bool ok = false;
  onGame([&] { ok = wmods::captureSetup(wcatfx::me(), kDuke, setup); });
  ASSERT_TRUE(ok);
  const wmods::WeaponRow* row = wmods::rowOf(kDuke);
  // Every slot of the gun's table row gets a pair, including those with nothing in them.
  ASSERT_EQ(setup.pairs.size(), row->slotCount);
  // The variant is the fitted base part: it is the one kept.
  EXPECT_EQ(setup.base, kSilver);
  for (size_t i = 0; i < setup.pairs.size(); ++i) {
    const uint32_t slot = setup.pairs[i].first, part = setup.pairs[i].second;
    // The pairs follow the table's order, so pair i belongs to the row at firstSlot + i.
    EXPECT_EQ(slot, wmods::kSlotRows[row->firstSlot + i].hash);
    // Four slots hold a fitted part; the others must be 0.
    const uint32_t expected = slot == kBarrelSlot   ? kHeavyBarrel
                              : slot == kGripSlot   ? kModernGrip
                              : slot == kMuzzleSlot ? kDukeCompensator
                              : slot == kDetailsSlot ? kDetailsFinish
                                                     : 0;
    EXPECT_EQ(part, expected) << std::hex << slot;
  }
  // The stand-in's parts are the table's options of those slots.
  EXPECT_NE(wmods::findOption(*row, kHeavyBarrel), nullptr);
  EXPECT_NE(wmods::findOption(*row, kModernGrip), nullptr);
  EXPECT_NE(wmods::findOption(*row, kDukeCompensator), nullptr);
  EXPECT_NE(wmods::findOption(*row, kThreadCap), nullptr);
  // The base part is no slot option, so it isn't found among them.
  EXPECT_EQ(wmods::findOption(*row, kDukeBase), nullptr);
  // Barrel, grip and muzzle make the 3 parts, the details slot the finish, and the fitted silver
  // base the variant.
  EXPECT_EQ(wmods::countsText(setup), "unique variant, 3 parts, 1 finish");
  ok = true;
  onGame([&] { ok = wmods::captureSetup(wcatfx::me(), 0x12345678, setup); });
  EXPECT_FALSE(ok);
  // A failed capture still overwrites the setup: it names the weapon asked for and drops the
  // earlier pairs.
  EXPECT_EQ(setup.weapon, 0x12345678u);
  EXPECT_TRUE(setup.pairs.empty());
}
