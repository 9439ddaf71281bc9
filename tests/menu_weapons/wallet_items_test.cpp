// The wallet's inventory transactions over the stand-in's fixed code: item
// lists, an owner's slot, the slot list, the add-at message, BuckMe's slots,
// and what a fault in game code leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "builds/gamecode.h"
#include "harness.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "weapons/gameimage.h"
#include "weapons/wallet.h"
#include "weapons_fixture.h"
#include "world_natives.h"

namespace {
using weaponsfx::logged;
using weaponsfx::me;
using weaponsfx::set;
constexpr uint32_t kCoffee = 0x08C43C79, kHotDog = 0x5A170801, kPart = 0xC0000009;
constexpr uint32_t kInv = tginventory::kPlayerInventory;

uint8_t* base() { return (uint8_t*)GetModuleHandleW(nullptr); }


// The assertion ends this helper, not the test that called it, so the test body goes on after a
// failed run. Callers often preset a result to a value the call shouldn't give, such as 99, so a
// lambda that never ran can't pass for success.
void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 4000), 0); }

struct WalletItems : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  void SetUp() override {
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    tgweapons::reset();
    // The image base is this program's own module, where the fixed code lies at its RVAs, but the
    // header comes from a separate page. A test can so pretend to be another build without moving
    // any code.
    gameimage::setImageForTests(base(), weaponsfx::header(builds::kStamp1021, builds::kImageSize1021));
    wallet::resetForTests();
    wallet::resetItemsForTests();
    worldfx::clear();
    // Taken last: the number of lines so far is the start index for logged(mark, ...), so lines
    // from the set-up or an earlier test can't match.
    mark = harness::linesSince(0).size();
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : harness::linesSince(mark)) printf("%s\n", l.c_str());
    // Also puts back a code byte that a test changed with fixed-byte, which would otherwise lock
    // the wallet for the next test.
    tgweapons::reset();
    tginventory::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  size_t mark = 0;
};

TEST_F(WalletItems, TheAddAtRowsArePlacedFromTheOneTable) {
  for (const builds::CodeRow& r : builds::kAddAtRows) {
    SCOPED_TRACE(r.rva);
    const fixedcode::Entry* e = fixedcode::find(r.rva);
    ASSERT_NE(e, nullptr);
    uint8_t bytes[256];
    // Must hold before the memcmp below, which would otherwise compare bytes the call never filled
    // in.
    ASSERT_GE(fixedcode::bytesOf(*e, bytes, sizeof bytes), (int)r.length);
    EXPECT_EQ(memcmp(bytes, r.bytes, r.length), 0);
    EXPECT_EQ(memcmp(base() + r.rva, r.bytes, r.length), 0) << "placed";
  }
}

TEST_F(WalletItems, AListCommitsOneTransactionAndCountsWhatHadNoSlot) {
  struct Case {
    const char* name;
    const char* setting;  // key=value, or null
    uint32_t hashes[3];
    int n;
    int result, added, without, landed;
    bool committed;
  };
  // Result 0 is taken, 1 not ready, 3 not taken. In the second row the hot dog has no slot: two
  // operations are built, one item is counted as without a slot, and the single commit lands two
  // coffees. With no operation built at all, the transaction is discarded instead.
  const Case cases[] = {
      {"three coffees", nullptr, {kCoffee, kCoffee, kCoffee}, 3, 0, 3, 0, 3, true},
      {"one without a slot", "wallet-no-slot=5A170801", {kCoffee, kHotDog, kCoffee}, 3, 0, 2, 1, 2, true},
      {"nothing has a slot: discarded", "wallet-no-slot=08C43C79", {kCoffee}, 1, 3, 0, 1, 0, false},
      {"the game refuses it", "wallet-refuse=1", {kCoffee, kCoffee}, 2, 3, 2, 0, 0, true},
      {"not ready", "wallet-not-ready=1", {kCoffee}, 1, 1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case relies on this to drop the setting of the one before: "the game refuses it"
    // expects two operations built, which needs coffee's no-slot setting gone.
    tginventory::reset();
    if (c.setting) {
      const std::string kv = c.setting;
      set(kv.substr(0, kv.find('=')).c_str(), kv.substr(kv.find('=') + 1).c_str());
    }
    const tgwallet::Counts before = tgwallet::counts();
    // The -1 presets show that addItems writes both counts even when it does nothing: the
    // not-ready case expects 0 and 0.
    int result = 99, added = -1, without = -1;
    onGame([&] { result = wallet::addItems(me(), c.hashes, c.n, &added, &without); });
    const tgwallet::Counts after = tgwallet::counts();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(without, c.without);
    EXPECT_EQ(tginventory::countOf(kInv, kCoffee), c.landed);
    EXPECT_EQ(after.commits - before.commits, c.committed ? 1 : 0);
    // A discard goes with result 3 without a commit. The not-ready case stops earlier and shows
    // neither a commit nor a discard.
    EXPECT_EQ(after.discards - before.discards, c.result == 3 && !c.committed ? 1 : 0);
    EXPECT_EQ(after.releases - before.releases, c.added) << "every built operation released";
    // The commit count alone doesn't tell success: with wallet-refuse there is one commit, yet the
    // sequence stays where it was and the result is 3.
    EXPECT_EQ(after.sequence != before.sequence, c.result == 0);
  }
}

TEST_F(WalletItems, AnItemLandsLaterWhenTheGameTakesItLater) {
  set("wallet-land", "60");
  int result = -1;
  const uint32_t one[] = {kCoffee};
  onGame([&] { result = wallet::addItems(me(), one, 1, nullptr, nullptr); });
  EXPECT_EQ(result, 0) << "taken: the sequence moved";
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 0);
  // The argument is far above the 60 set earlier, so the held coffee lands in this one call.
  // Result 0 therefore promises that the game took the item, not that it is already there.
  tgwallet::frame(1000000);
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 1);
}

TEST_F(WalletItems, AnOwnersSlotTakesEitherWordOrderAndSaysWhyNot) {
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  ASSERT_GE(owners.size(), 2u) << "the character's node and its gun";
  const tginventory::Owner gun = owners[1];
  // Exchanges the 32-bit halves of a word, so 0x001D000000000007 becomes 0x00000007001D0000.
  // Applying it twice gives the first value back.
  const auto swapped = [](uint64_t w) { return (w << 32) | (w >> 32); };
  struct Case {
    const char* name;
    inventory::ItemGuid owner;
    uint32_t type;
    const char* room;
    int result;
  };
  // 5 means that no slot matched the owner and type, 6 that the slot was found but has no room.
  // Type 0 asks for no particular type: the second row still finds the gun's slot with it.
  const Case cases[] = {
      {"natives' order", {gun.lo, gun.hi}, 0x61, "1", 0},
      {"the game's order", {swapped(gun.lo), swapped(gun.hi)}, 0, "1", 0},
      {"no room", {gun.lo, gun.hi}, 0x61, "0", 6},
      {"no such slot type", {gun.lo, gun.hi}, 0x1234, "1", 5},
      {"an owner with no slots", {0x1111, 0x2222}, 0, "1", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The guids were read before the loop, so the test counts on reset building the same tree
    // again, with the same ids.
    tginventory::reset();
    set("wallet-room", c.room);
    const size_t from = harness::linesSince(0).size();
    int result = 99, listed = -1;
    onGame([&] { result = wallet::addToOwnerSlot(me(), kPart, c.owner, c.type, &listed); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(listed, (int)owners.size()) << "every record listed";
    EXPECT_EQ(tginventory::countOf(kInv, kPart), c.result == 0 ? 1 : 0);
    if (c.result != 5) EXPECT_TRUE(logged(from, "(the one asked for)"));
    if (c.result == 5) {
      char line[128];
      // The log prints the owner in the game's word order, while the result-5 cases pass the
      // natives' order, hence the swap. Owner {0x1111, 0x2222} is logged as
      // 00001111000000000000222200000000.
      snprintf(line, sizeof line, "wallet: %08X: %016llX%016llX has no slot %08X for it", (unsigned)kPart,
               (unsigned long long)swapped(c.owner.lo), (unsigned long long)swapped(c.owner.hi), (unsigned)c.type);
      EXPECT_TRUE(logged(from, line)) << line;
    }
  }
  // The part landed under the gun, in the part slot.
  tginventory::reset();
  onGame([&] { EXPECT_EQ(wallet::addToOwnerSlot(me(), kPart, {gun.lo, gun.hi}, 0x61, nullptr), 0); });
  inventory::FoundItem f;
  // The search starts at the gun's own node, so a match proves that the part hangs below the gun
  // and not elsewhere in the inventory.
  onGame([&] { ASSERT_TRUE(inventory::findItem(kInv, {gun.lo, gun.hi}, kPart, &f)); });
  EXPECT_EQ(f.slot, 0x61u);
}

TEST_F(WalletItems, TheSlotListKeepsToItsMaximumAnd256) {
  set("wallet-slots", "300");
  // Larger than the 300 slots set above, so that the 256 expected below is listSlots' own limit
  // and not the size of this array.
  wallet::SlotInfo out[400];
  int all = 0, three = 0, parts = 0;
  onGame([&] {
    all = wallet::listSlots(me(), kCoffee, 0, out, 400);
    three = wallet::listSlots(me(), kCoffee, 0, out, 3);
    // Keep this call last: all three write to the same array, and the checks on out[0] below are
    // about the part's slot.
    parts = wallet::listSlots(me(), kPart, 0x61, out, 400);
  });
  EXPECT_EQ(all, 256);
  EXPECT_EQ(three, 3);
  ASSERT_GE(parts, 1);
  const std::vector<tginventory::Owner> owners = tginventory::owners(kInv);
  EXPECT_EQ(out[0].ownerLo, owners[1].lo) << "in the natives' form";
  EXPECT_EQ(out[0].ownerHi, owners[1].hi);
  EXPECT_EQ(out[0].type, 0x61u);
  const tgwallet::Counts c = tgwallet::counts();
  EXPECT_EQ(c.arraysOnHeap, c.arraysFreed) << "the game's heap storage freed every time";
  // Equal counts would also hold at 0 and 0. At least one heap array for each of the three calls
  // shows that there was something to free.
  EXPECT_GE(c.arraysOnHeap, 3);
}

TEST_F(WalletItems, TheAddAtMessageIsQueuedUnderTheLock) {
  const tginventory::Owner node = tginventory::owners(kInv)[0];
  int queued = 99, refused = 99;
  onGame([&] { queued = wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 2); });
  // 0 means queued and 1, further down, that the game refused the message. Both ways out have to
  // bring the lock depth back to 0.
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 2);
  EXPECT_EQ(tgwallet::counts().lockDepth, 0) << "the lock left";
  set("wallet-gate", "0");
  onGame([&] { refused = wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1); });
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(tgwallet::counts().lockDepth, 0);
  EXPECT_TRUE(logged(mark, "wallet: addItemAt 08C43C79 x1 into slot 00000000 under"));
  EXPECT_TRUE(logged(mark, ": refused"));
}

TEST_F(WalletItems, TheAddAtStaysOffOnAnotherBuildAndAfterAChangedRow) {
  const tginventory::Owner node = tginventory::owners(kInv)[0];
  // Rewrites the page that the image seam already points to, so no new setImageForTests call is
  // needed.
  weaponsfx::header(0x12345678, builds::kImageSize1021);
  onGame([&] { EXPECT_EQ(wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1), -1); });
  // A changed add-at row: off for good, even once the byte is back.
  weaponsfx::header(builds::kStamp1021, builds::kImageSize1021);
  wallet::resetForTests();
  set("fixed-byte", "5A76224");
  onGame([&] { EXPECT_EQ(wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1), -1); });
  EXPECT_TRUE(logged(mark, "wallet: addItemAt off: the bytes at RVA 05A76220 don't match"));
  // The byte is right again, but the wallet isn't reset, so the -1 below shows that the add-at
  // keeps its first verdict and doesn't compare the row again.
  tgweapons::reset();
  onGame([&] { EXPECT_EQ(wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1), -1); });
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 0);
}

// A fault in the send leaves the lock and turns the add-at off, not the wallet.
TEST_F(WalletItems, AFaultInTheSendTurnsTheAddAtOff) {
  const tginventory::Owner node = tginventory::owners(kInv)[0];
  set("wallet-send-fault", "1");
  int first = 99, second = 99;
  onGame([&] {
    first = wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1);
    // This call has to stop before the send: -1 says the add-at is off, where 4 would mean that it
    // had faulted once more.
    second = wallet::addItemAt(me(), kCoffee, {node.lo, node.hi}, 0, 1);
  });
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(tgwallet::counts().lockDepth, 0) << "the lock left after the fault";
  EXPECT_TRUE(logged(mark, ": fault"));
  onGame([&] { EXPECT_TRUE(wallet::available(nullptr)); });
}

TEST_F(WalletItems, BuckMesSlotsAreFullWhenNoneHasRoom) {
  struct Case {
    const char* room;
    int result;
    int64_t taken;
  };
  // The first row pays 7000 against a room of 5000 and expects all of it taken, so the room value
  // isn't the limit for a whole payment. With a room of 0 the code is 4 and taken must be set to
  // 0, not left at -1.
  const Case cases[] = {{"5000", 0, 7000}, {"0", 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    tginventory::reset();
    set("buckme-room", c.room);
    int result = 99;
    int64_t taken = -1;
    onGame([&] {
      wallet::InventoryRef r;
      ASSERT_TRUE(wallet::inventoryOf(me(), &r));
      result = wallet::payInto(r, 7000, &taken);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(taken, c.taken);
  }
}

// Faults where no transaction is open (the inventory lookup, the ready check,
// the slot finder before a transaction) give their code and leave the wallet on; the game's heap
// storage of the slot array goes back after a fault too.
TEST_F(WalletItems, AFaultOutsideATransactionLeavesTheWalletOn) {
  const uint32_t one[] = {kCoffee};
  const tginventory::Owner gun = tginventory::owners(kInv)[1];
  struct Case {
    const char* key;
    const char* what;
    std::function<int()> call;
    // The additions report a fault as 4. listSlots returns a number of slots, so it has only the
    // negative value for it.
    int result;
  } cases[] = {
      {"wallet-ready-fault", "addItems", [&] { return wallet::addItems(me(), one, 1, nullptr, nullptr); }, 4},
      {"wallet-ready-fault", "addToOwnerSlot",
       [&] { return wallet::addToOwnerSlot(me(), kPart, {gun.lo, gun.hi}, 0x61, nullptr); }, 4},
      {"wallet-ready-fault", "listSlots",
       [&] {
         wallet::SlotInfo s[4];
         return wallet::listSlots(me(), kCoffee, 0, s, 4);
       },
       -1},
      {"wallet-finder-fault", "addToOwnerSlot",
       [&] { return wallet::addToOwnerSlot(me(), kPart, {gun.lo, gun.hi}, 0x61, nullptr); }, 4},
      {"wallet-finder-fault", "listSlots",
       [&] {
         wallet::SlotInfo s[8];
         return wallet::listSlots(me(), kCoffee, 0, s, 8);
       },
       -1},
      // The ped's inventory lookup faults: a fault, not "no inventory".
      {"wallet-lookup-fault", "addItems", [&] { return wallet::addItems(me(), one, 1, nullptr, nullptr); }, 4},
      {"wallet-lookup-fault", "addToOwnerSlot",
       [&] { return wallet::addToOwnerSlot(me(), kPart, {gun.lo, gun.hi}, 0x61, nullptr); }, 4},
      {"wallet-lookup-fault", "listSlots",
       [&] {
         wallet::SlotInfo s[4];
         return wallet::listSlots(me(), kCoffee, 0, s, 4);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.what);
    // These three resets take away the last case's fault setting and any verdict the wallet kept,
    // so each case faults only where its own key says.
    tgweapons::reset();
    tginventory::reset();
    wallet::resetForTests();
    set("wallet-slots", "6");
    set(c.key, "1");
    int result = 99;
    bool open = false;
    onGame([&] {
      result = c.call();
      open = wallet::available(nullptr);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(open) << "the wallet stays on";
    const tgwallet::Counts n = tgwallet::counts();
    // The ready and lookup faults can come before any array exists, so only the finder cases
    // require one. Six slots are enough to push the records onto the heap.
    if (std::string(c.key) == "wallet-finder-fault") EXPECT_GE(n.arraysOnHeap, 1) << "more records than fit inline";
    EXPECT_EQ(n.arraysOnHeap, n.arraysFreed) << "the game's heap storage freed";
  }
}

// A fault in a transaction leaves it neither committed nor discarded: the slot
// array's heap storage still goes back to the game.
TEST_F(WalletItems, AFaultInTheCommitStillFreesTheSlotArray) {
  set("wallet-commit-fault", "1");
  set("buckme-slots", "6");
  int result = 99;
  int64_t taken = 0;
  onGame([&] {
    wallet::InventoryRef r;
    ASSERT_TRUE(wallet::inventoryOf(me(), &r));
    result = wallet::payInto(r, 7000, &taken);
  });
  // payInto has codes of its own: a faulting commit gives 3 here, while addItems gives 4 under the
  // same setting.
  EXPECT_EQ(result, 3);
  const tgwallet::Counts n = tgwallet::counts();
  EXPECT_GE(n.arraysOnHeap, 1);
  EXPECT_EQ(n.arraysOnHeap, n.arraysFreed);
}

// A changed pay-character row: the ped lookup it guards is not used, and item
// additions say unavailable (-1), not "no inventory" (-2).
TEST_F(WalletItems, AChangedPayRowMakesAdditionsUnavailable) {
  set("fixed-byte", "11FC93B");
  const uint32_t one[] = {kCoffee};
  const tginventory::Owner gun = tginventory::owners(kInv)[1];
  int list = 99, owner = 99, slots = 99;
  bool cash = false;
  // The changed byte 11FC93B lies 11 bytes into the row at 011FC930. That row guards the ped
  // lookup the three item calls need, while available asks about cash alone and stays true.
  onGame([&] {
    list = wallet::addItems(me(), one, 1, nullptr, nullptr);
    owner = wallet::addToOwnerSlot(me(), kPart, {gun.lo, gun.hi}, 0x61, nullptr);
    wallet::SlotInfo s[4];
    slots = wallet::listSlots(me(), kCoffee, 0, s, 4);
    cash = wallet::available(nullptr);
  });
  EXPECT_EQ(list, -1);
  EXPECT_EQ(owner, -1);
  EXPECT_EQ(slots, -1);
  EXPECT_TRUE(cash) << "cash editing stays on";
  EXPECT_TRUE(logged(mark, "wallet: paying a character is off: the bytes at RVA 011FC930 don't match"));
  EXPECT_EQ(tginventory::countOf(kInv, kCoffee), 0);
}

// A fault inside a transaction turns the wallet off: the faulting call keeps
// its code, every later one gives -1 and no game code runs again.
TEST_F(WalletItems, AFaultInTheGamesCommitTurnsTheWalletOff) {
  set("wallet-commit-fault", "1");
  const uint32_t one[] = {kCoffee};
  int first = 99, second = 99, listed = 99;
  std::string why;
  onGame([&] {
    first = wallet::addItems(me(), one, 1, nullptr, nullptr);
    // Read after the faulting call, so a transaction opened by that call is already counted and a
    // rise can come only from the two calls that follow.
    const tgwallet::Counts c = tgwallet::counts();
    second = wallet::addItems(me(), one, 1, nullptr, nullptr);
    wallet::SlotInfo s[4];
    listed = wallet::listSlots(me(), kCoffee, 0, s, 4);
    EXPECT_EQ(tgwallet::counts().transactions, c.transactions) << "no transaction begun after the fault";
    EXPECT_FALSE(wallet::available(&why));
  });
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(listed, -1);
  EXPECT_EQ(why, "switched off after a fault");
  EXPECT_TRUE(logged(mark, "wallet: adding items faulted; cash editing is off for this session"));
}

}  // namespace
