// The weapons and inventory foundations over the stand-in's fixed code and
// data, its inventory tree and its weapon pool: the memory guards, the
// inventory reader, the wallet's binding and gates, carry slots and Remove
// All Ammo.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "builds/gamecode.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/inventory.h"
#include "testgame/weapons.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"
#include "wardrobe/wardrobe.h"
#include "weapons/ammo.h"
#include "weapons/carry.h"
#include "weapons/gameimage.h"
#include "weapons/inventory.h"
#include "weapons/wallet.h"
#include "weapons_fixture.h"
#include "world_natives.h"

namespace {
using weaponsfx::logged;
using weaponsfx::me;
using weaponsfx::set;
constexpr uint32_t kStamp = 0x6AF783D4, kSize = 0x0B06D000;
constexpr uint64_t kGetChild = 0xD4C7C4BB3265B7A0ull;

uint8_t* base() { return (uint8_t*)GetModuleHandleW(nullptr); }



void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 4000), 0); }


bool hasNotice(const std::string& text) {
  for (const ui::Notice& n : ui::noticeList())
    if (n.text == text) return true;
  return false;
}
int noticeCount(const std::string& text) {
  int n = 0;
  for (const ui::Notice& x : ui::noticeList()) n += x.text == text;
  return n;
}

struct Weapons : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  // The wallet, carry and ammo modules each keep what they found out about the build or a fault,
  // so all three are reset. Without that, a test that switched one of them off would close it for
  // the tests after it.
  void SetUp() override {
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    tgweapons::reset();
    gameimage::setImageForTests(base(), weaponsfx::header(kStamp, kSize));
    wallet::resetForTests();
    carry::resetForTests();
    ammo::resetForTests();
    ui::clearNotices();
    worldfx::clear();
  }
  void TearDown() override {
    // One test makes the ped lookup fault through tgclothing, which the resets here don't name.
    // Undoing it in the tear-down works even when that test stops halfway.
    tgclothing::configure("clothing-fault", "none");
    if (HasFailure())
      for (const std::string& l : harness::linesSince(0)) printf("%s\n", l.c_str());
    tgweapons::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
};

// The menu's rows are the stand-in's placed bytes, entry by entry.
TEST_F(Weapons, EveryRowTheMenuChecksIsPlacedFromTheOneTable) {
  struct Group {
    const builds::CodeRow* rows;
    int n;
  };
  // The lengths are written by hand. A row added to one of these tables needs its number changed
  // here and in the total below, 12 + 3 + 7 + 14 = 36, or it goes unchecked.
  const Group groups[] = {{builds::kWalletRows, 12}, {builds::kPayRows, 3}, {builds::kBuckMeRows, 7},
                          {builds::kCarryRows, 14}};
  int checked = 0;
  for (const Group& g : groups)
    for (int i = 0; i < g.n; ++i) {
      const builds::CodeRow& r = g.rows[i];
      SCOPED_TRACE(r.rva);
      const fixedcode::Entry* e = fixedcode::find(r.rva);
      ASSERT_NE(e, nullptr);
      // The number of bytes the test game marks as checked has to equal the row's length, so a row
      // can't grow on one side alone.
      EXPECT_EQ(e->checked, r.length);
      uint8_t bytes[256];
      ASSERT_GE(fixedcode::bytesOf(*e, bytes, sizeof bytes), (int)r.length);
      EXPECT_EQ(memcmp(bytes, r.bytes, r.length), 0);
      EXPECT_EQ(memcmp(base() + r.rva, r.bytes, r.length), 0) << "placed";
      ++checked;
    }
  EXPECT_EQ(checked, 36);
  uint64_t info = 0;
  // The eight bytes at kPlayerInfo are a pointer; the record it leads to holds the player's
  // inventory id at +0x9C.
  memcpy(&info, base() + builds::kPlayerInfo, 8);
  EXPECT_NE(info, 0u);
  uint32_t id = 0;
  memcpy(&id, (const void*)(uintptr_t)(info + 0x9C), 4);
  EXPECT_EQ(id, tginventory::kPlayerInventory);
}

TEST_F(Weapons, TheGuardsTellReadableMemoryAndSurviveFaults) {
  // Two committed pages, a guard page, a reserved page; a no-access and a read-only page.
  uint8_t* p = (uint8_t*)VirtualAlloc(nullptr, 5 * 4096, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_TRUE(p);
  // Pages 0 and 1 become usable, page 2 gets the guard flag next, and pages 3 and 4 stay reserved.
  // One reservation so gives neighbouring pages of different kinds for ranges that cross from one
  // to another.
  ASSERT_TRUE(VirtualAlloc(p, 8192, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_TRUE(VirtualAlloc(p + 8192, 4096, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD));
  uint8_t* locked = (uint8_t*)VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_TRUE(locked);
  // Fill the pages while they can still be written; the two protections below would make this
  // memset fault.
  memset(locked, 0x5A, 8192);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(locked, 4096, PAGE_NOACCESS, &old));
  ASSERT_TRUE(VirtualProtect(locked + 4096, 4096, PAGE_READONLY, &old));
  struct Case {
    const char* name;
    const void* at;
    size_t n;
    bool readable;
  };
  // The guard-page row starts in page 1 and runs through page 2, so checking the first page alone
  // isn't enough. In the last row, UINTPTR_MAX - 7 plus 16 wraps round to 8, so an end computed
  // without care would lie below the start.
  const Case cases[] = {
      {"two committed pages", p, 8192, true},
      {"one byte at the end of them", p + 8191, 1, true},
      {"into the guard page", p + 4096, 8192, false},
      {"the reserved page", p + 3 * 4096, 16, false},
      {"a no-access page", locked, 4, false},
      {"a read-only page", locked + 4096, 4096, true},
      {"below 0x10000", (const void*)(uintptr_t)0x8000, 4, false},
      {"a wrapping range", (const void*)(uintptr_t)(UINTPTR_MAX - 7), 16, false},
  };
  for (const Case& c : cases) EXPECT_EQ(carry::isReadable(c.at, c.n), c.readable) << c.name;

  uint8_t out[8] = {};
  EXPECT_FALSE(ammo::guardedCopy(locked, out, 8)) << "a no-access page";
  EXPECT_TRUE(ammo::guardedCopy(locked + 4096, out, 8));
  EXPECT_EQ(out[0], 0x5A);
  volatile uint32_t* ro = (volatile uint32_t*)(locked + 4096);
  // The expected value is what memset left there, so the compare would succeed; only the page's
  // protection can make this fail.
  EXPECT_FALSE(ammo::guardedCompareExchange(ro, 0x5A5A5A5A, 1)) << "a read-only word";
  volatile uint32_t* w = (volatile uint32_t*)p;
  *w = 7;
  // A word that no longer holds the expected value gives false, the same answer as a fault, and
  // must stay as it was.
  EXPECT_FALSE(ammo::guardedCompareExchange(w, 8, 9)) << "a changed word";
  EXPECT_EQ(*w, 7u);
  EXPECT_TRUE(ammo::guardedCompareExchange(w, 7, 9));
  EXPECT_EQ(*w, 9u);
  VirtualFree(p, 0, MEM_RELEASE);
  VirtualFree(locked, 0, MEM_RELEASE);
}

// A game thread flips live values between two patterns while the menu copies
// them, in both directions: every aligned 8- and 4-byte value comes out whole.
// The watchdog ends the run after a bounded time however it goes.
TEST(GuardedCopy, AlignedValuesAreNeverTorn) {
  // With 16-byte alignment, pointer lies at 0 and scale[1] at 12. That second value is aligned to
  // 4 bytes but not to 8, so one copy of the struct tests both widths.
  struct alignas(16) Live {
    uint64_t pointer;
    uint32_t scale[2];
  };
  static Live live{};
  // Static, because the thread functions can't capture anything and because the watchdog may still
  // be asleep when the test returns. It is set to 0 again below, since a static keeps its value
  // when the test is repeated in one process.
  static volatile LONG stop = 0;
  stop = 0;
  // Both 32-bit halves differ between the two patterns, so a torn read such as 0xFFFFFFFE00000001
  // equals neither of them.
  const uint64_t patterns8[2] = {0x0000000100000001ull, 0xFFFFFFFEFFFFFFFEull};
  const uint32_t patterns4[2] = {0x3F800000u, 0xC0200000u};  // 1.0f and -2.5f
  auto whole8 = [&](uint64_t v) { return v == patterns8[0] || v == patterns8[1]; };
  auto whole4 = [&](uint32_t v) { return v == patterns4[0] || v == patterns4[1]; };
  live.pointer = patterns8[0];
  live.scale[1] = patterns4[0];
  HANDLE watchdog = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        Sleep(3000);
        InterlockedExchange(&stop, 1);
        return 0;
      },
      nullptr, 0, nullptr);

  // The game writes, the menu reads (pointer reads, gunplay and scale reads).
  HANDLE writer = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        for (uint64_t i = 0; !stop; ++i) {
          // Relaxed stores are enough: each value must be whole by itself, but nothing ties the
          // two together. A copy with the new pointer and the old scale is allowed.
          __atomic_store_n(&live.pointer, (i & 1) ? 0xFFFFFFFEFFFFFFFEull : 0x0000000100000001ull, __ATOMIC_RELAXED);
          __atomic_store_n(&live.scale[1], (i & 1) ? 0xC0200000u : 0x3F800000u, __ATOMIC_RELAXED);
        }
        return 0;
      },
      nullptr, 0, nullptr);
  int tornReads = 0, reads = 0;
  for (; reads < 2000000 && !stop && !tornReads; ++reads) {
    Live copy{};
    ASSERT_TRUE(ammo::guardedCopy(&live, &copy, sizeof copy));
    tornReads += !whole8(copy.pointer) + !whole4(copy.scale[1]);
  }
  InterlockedExchange(&stop, 1);
  // The writer has to be gone before stop goes back to 0 for the second half. Otherwise it would
  // go on storing to the same values and the reader could no longer judge the menu's own writes.
  WaitForSingleObject(writer, INFINITE);
  CloseHandle(writer);
  EXPECT_EQ(tornReads, 0) << "after " << reads << " reads";

  // The menu writes (scale and gunplay writes), a game thread reads.
  stop = 0;
  static volatile LONG torn = 0;
  torn = 0;
  live.pointer = patterns8[0];
  live.scale[1] = patterns4[0];
  HANDLE reader = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        while (!stop) {
          const uint64_t p = __atomic_load_n(&live.pointer, __ATOMIC_RELAXED);
          const uint32_t s = __atomic_load_n(&live.scale[1], __ATOMIC_RELAXED);
          // Each value is compared with its own two patterns only, for the same reason as in the
          // first half: the two copies below are separate writes.
          if ((p != 0x0000000100000001ull && p != 0xFFFFFFFEFFFFFFFEull) || (s != 0x3F800000u && s != 0xC0200000u))
            InterlockedIncrement(&torn);
        }
        return 0;
      },
      nullptr, 0, nullptr);
  for (int i = 0; i < 2000000 && !stop && !torn; ++i) {
    ASSERT_TRUE(ammo::guardedCopy(&patterns8[i & 1], &live.pointer, 8));
    ASSERT_TRUE(ammo::guardedCopy(&patterns4[i & 1], &live.scale[1], 4));
  }
  InterlockedExchange(&stop, 1);
  WaitForSingleObject(reader, INFINITE);
  CloseHandle(reader);
  EXPECT_EQ(torn, 0);
  CloseHandle(watchdog);  // it only ever sets stop
}

// Copies of every length and alignment give the bytes as they are.
TEST(GuardedCopy, EveryLengthAndAlignmentCopiesTheBytes) {
  alignas(16) uint8_t from[96], to[96];
  // i * 7 + 1 gives 96 different bytes and none of them is 0xEE, the filler used below. A copy
  // shifted by one or a byte written outside the range therefore always shows.
  for (int i = 0; i < 96; ++i) from[i] = (uint8_t)(i * 7 + 1);
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b)
      for (int n = 0; n <= 40; ++n) {
        memset(to, 0xEE, sizeof to);
        // A length of 0 is included: it has to succeed and leave the whole filler in place. The
        // furthest byte reached is at 7 + 40 - 1 = 46, well inside both arrays.
        ASSERT_TRUE(ammo::guardedCopy(from + a, to + b, (size_t)n));
        for (int i = 0; i < 96; ++i) {
          // With a = 3, b = 5 and n = 2, to[5] must be from[3] and to[6] from[4]; every other byte
          // keeps the filler.
          const uint8_t want = i >= b && i < b + n ? from[a + i - b] : 0xEE;
          ASSERT_EQ(to[i], want) << "from +" << a << " to +" << b << " n " << n << " at " << i;
        }
      }
}

TEST_F(Weapons, TheInventoryReaderWalksTheCharactersTree) {
  using inventory::FoundItem;
  using inventory::ItemGuid;
  const uint32_t inv = tginventory::kPlayerInventory;
  onGame([&] {
    // The character's node: owner id 0 (no wardrobe in this build) wins over Lucia's, which comes first.
    ItemGuid node;
    ASSERT_TRUE(inventory::characterNode(me(), inv, &node));
    inventory::ItemInfo info;
    ASSERT_TRUE(inventory::getItem(inv, node, &info));
    EXPECT_EQ(info.hash(), inventory::kCharacterNode);
    EXPECT_EQ(info.slot(), 0u);

    // With a count: the whole subtree; the first match in search order.
    FoundItem f;
    int count = 0;
    // Slot 0 means no filter, and it is the count pointer that makes the search go on past its
    // first match. The details in f still belong to that first match.
    ASSERT_TRUE(inventory::findItem(inv, node, 0xB0000001, &f, 0, &count));
    EXPECT_EQ(count, 2) << "the gun and the one deep in the box, not Lucia's";
    EXPECT_EQ(f.slot, 0x51u);
    EXPECT_EQ(f.parentHash, inventory::kCharacterNode);
    EXPECT_TRUE(f.equipped) << "its byte at +40 is 2";
    worldfx::clear();
    FoundItem first;
    ASSERT_TRUE(inventory::findItem(inv, node, 0xB0000001, &first));
    EXPECT_EQ(first.guid.lo, f.guid.lo);
    // The call record was cleared just before, so this counts the child lookups of the second
    // search alone.
    EXPECT_EQ(worldfx::count(kGetChild), 1) << "stops at the first match";
    FoundItem part;
    ASSERT_TRUE(inventory::findItem(inv, node, 0xC0000001, &part));
    EXPECT_FALSE(part.equipped);
    EXPECT_EQ(part.parentHash, 0xB0000001u);

    // A slot filter skips the box of slot 5 but searches below it.
    FoundItem inner;
    ASSERT_TRUE(inventory::findItem(inv, node, 0xE0000001, &inner, 6, &count));
    EXPECT_EQ(count, 1);
    // The match is itself inside another item with the same hash. Had the filter cut off the
    // branch at the outer box in slot 5, this one would never be reached.
    EXPECT_EQ(inner.slot, 6u);
    EXPECT_EQ(inner.parentHash, 0xE0000001u);
    EXPECT_FALSE(inventory::findItem(inv, node, 0xE0000001, &inner, 9));

    // Counts: the root's own items and the character's, not Lucia's, never the nodes.
    std::unordered_map<uint32_t, int> counts;
    int visited = 0;
    ASSERT_TRUE(inventory::countItems(me(), &counts, &visited));
    const std::pair<uint32_t, int> expected[] = {{0xA0000001, 2}, {0xB0000001, 2}, {0xC0000001, 1}, {0xA0000002, 2},
                                                 {0xE0000001, 2}, {0x350BCC77, 1}, {0xA0000003, 0}, {0x4F31C2D3, 0}};
    // Reading a key that isn't in the map adds it with 0, so the two expected zeros pass when the
    // walk never counted those hashes.
    for (const auto& e : expected) EXPECT_EQ(counts[e.first], e.second) << std::hex << e.first;
    EXPECT_EQ(visited, 5 + 7) << "the root's five children and the character's seven items";
    EXPECT_FALSE(inventory::countItems(game::Entity{}, &counts, nullptr)) << "no ped";
  });

  // Each story character counts in its own inventory: the other character's node and the other
  // inventory's items not counted; a ped that is no story character has none.
  const world::Entity lucia = custody::bringIn(custody::kLucia);
  ASSERT_TRUE(lucia.a || lucia.b);
  const world::Entity stranger = entities::create(entities::kPed, 0x1111, (const float[3]){5, 5, 30}, 0, 1.0f);
  onGame([&] {
    EXPECT_EQ(wardrobe::inventoryIdOf({lucia.a, lucia.b}), tginventory::kLuciaInventory);
    // 0xFFFFFFFF stands for no inventory. countItems has to turn it into a plain false, as the
    // last check in this block shows.
    EXPECT_EQ(wardrobe::inventoryIdOf({stranger.a, stranger.b}), 0xFFFFFFFFu);
    EXPECT_EQ(wardrobe::inventoryIdOf(me()), tginventory::kPlayerInventory);
    std::unordered_map<uint32_t, int> counts;
    ASSERT_TRUE(inventory::countItems({lucia.a, lucia.b}, &counts, nullptr));
    const std::pair<uint32_t, int> hers[] = {{0xA0000003, 3}, {0xB0000002, 1}, {0xA0000004, 1},
                                             {0xA0000002, 0}, {0xB0000001, 0}, {0xA0000001, 0},
                                             {0x350BCC77, 1}, {0x4F31C2D3, 0}};
    for (const auto& e : hers) EXPECT_EQ(counts[e.first], e.second) << "Lucia's " << std::hex << e.first;
    // The map still holds Lucia's counts, among them three of 0xA0000003. The zeros expected below
    // need countItems to start from an empty map.
    ASSERT_TRUE(inventory::countItems(me(), &counts, nullptr));
    EXPECT_EQ(counts[0xA0000003], 0) << "Lucia's node in Jason's inventory";
    EXPECT_EQ(counts[0xA0000004], 0) << "Lucia's inventory's item";
    EXPECT_EQ(counts[0xA0000002], 2);
    EXPECT_FALSE(inventory::countItems({stranger.a, stranger.b}, &counts, nullptr)) << "no inventory";
  });
  custody::reset();

  // Settings: no wardrobe item (the root through the cash item), neither, 9000 children, a deep chain.
  set("inv-no-wardrobe", "1");
  set("wallet-cash", "40");
  onGame([&] {
    ItemGuid root;
    // With the wardrobe item gone, the cash item leads to the root, which is recognised by having
    // no parent. Once the cash is gone too, there is no way left to find it and rootGuid gives
    // false.
    ASSERT_TRUE(inventory::rootGuid(inv, &root));
    inventory::ItemInfo info;
    ASSERT_TRUE(inventory::getItem(inv, root, &info));
    EXPECT_TRUE(info.parent().empty());
    EXPECT_EQ(info.hash(), 0x0B1B0001u);
  });
  set("wallet-cash", "-1");
  const uint64_t m = harness::mark();
  onGame([&] {
    ItemGuid root;
    EXPECT_FALSE(inventory::rootGuid(inv, &root));
  });
  EXPECT_EQ(menufx::countMenuLines(m, "inventory 7: neither the wardrobe nor the wallet found"), 1);
  set("inv-no-wardrobe", "0");
  set("inv-wide", "9000");
  set("inv-deep", "20");
  onGame([&] {
    std::unordered_map<uint32_t, int> counts;
    // Both limits act in one walk: 9000 children give a count of 8192, and the chain of 20 gives
    // 9. The call still returns true, so its counts can be lower than what the inventory holds.
    ASSERT_TRUE(inventory::countItems(me(), &counts, nullptr));
    EXPECT_EQ(counts[0xF0000001], 8192) << "a child count above 8192 is read as 8192";
    EXPECT_EQ(counts[0xD0000003], 9) << "items below depth 8 are not expanded";
  });
}

TEST_F(Weapons, TheWalletBindsOnceAndItsGatesTellWhy) {
  struct Case {
    const char* name;
    uint32_t stamp, size;
    const char* changed;  // a byte of the fixed code changed, or null
    bool cash, pay, buckMe;
    const char* why;  // the first closed gate's reason
    const char* line;  // a log line, or null
  };
  // The gates build on each other. A changed wallet row closes all three, a changed pay row leaves
  // cash open but closes both payments, and a changed BuckMe row closes BuckMe alone. The changed
  // byte may lie anywhere in its row: 129275 is five bytes into the one at 00129270.
  const Case cases[] = {
      {"the known build", kStamp, kSize, nullptr, true, true, true, "-", "wallet: bound (image "},
      {"another stamp", 0x12345678, kSize, nullptr, false, false, false,
       "needs game build 1.0.2.1 (this one is 12345678)", nullptr},
      {"another SizeOfImage", kStamp, 0x0B06E000, nullptr, false, false, false,
       "needs game build 1.0.2.1 (this one is 6AF783D4)", nullptr},
      {"a changed wallet row", kStamp, kSize, "129275", false, false, false,
       "the game's code at 00129270 isn't the expected one", "wallet: locked: the bytes at RVA 00129270 don't match"},
      {"a changed pay row", kStamp, kSize, "11FC933", true, false, false,
       "the game's payment code isn't the expected one",
       "wallet: paying a character is off: the bytes at RVA 011FC930 don't match"},
      {"a changed BuckMe row", kStamp, kSize, "4D9C130", true, true, false,
       "the game's payment code isn't the expected one",
       "wallet: paying into BuckMe is off: the bytes at RVA 04D9C130 don't match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings back the byte the last case changed. It has to come before this case's own fixed-byte
    // setting, which it would otherwise undo.
    tgweapons::reset();
    wallet::resetForTests();
    weaponsfx::header(c.stamp, c.size);
    if (c.changed) set("fixed-byte", c.changed);
    const uint64_t m = harness::mark();
    // An open gate leaves the text alone: the known build expects the "-" to be still there after
    // all three have answered.
    std::string a = "-", p = "-", b = "-";
    bool cash = false, pay = false, buckMe = false;
    onGame([&] {
      cash = wallet::available(&a);
      pay = wallet::canPayCharacter(&p);
      buckMe = wallet::canPayBuckMe(&b);
      // Asks a second time without a place for the reason. The binding line must still be in the
      // log only once.
      wallet::canPayBuckMe(nullptr);
    });
    EXPECT_EQ(cash, c.cash);
    EXPECT_EQ(pay, c.pay);
    EXPECT_EQ(buckMe, c.buckMe);
    // Takes the reason of the first closed gate in the order cash, pay, BuckMe. With all of them
    // open it falls through to b.
    EXPECT_EQ(!c.cash ? a : !c.pay ? p : b, c.why);
    if (c.line) EXPECT_EQ(menufx::countMenuLines(m, c.line), 1);
    if (!c.changed) {
      EXPECT_EQ(menufx::countMenuLines(m, "wallet: locked"), 0);
      EXPECT_EQ(menufx::countMenuLines(m, "is off: the bytes"), 0);
    }
    if (c.cash && c.pay && c.buckMe) {
      char text[64];
      snprintf(text, sizeof text, "wallet: bound (image %llX)", (unsigned long long)(uintptr_t)base());
      EXPECT_EQ(menufx::countMenuLines(m, text), 1) << "bound once";
    }
  }

  // An image whose header can't be read.
  wallet::resetForTests();
  DWORD old;
  // The wallet has just been reset and must look at the header again, which now can't be read.
  // That has to give its own reason and not pass for another build.
  ASSERT_TRUE(VirtualProtect(weaponsfx::headerPage(), 4096, PAGE_NOACCESS, &old));
  std::string why;
  onGame([&] { EXPECT_FALSE(wallet::available(&why)); });
  EXPECT_EQ(why, "the game image can't be read");
  // Builds the header in the page that was just closed, so buildHeader has to open the page before
  // it writes. The tests that follow use the same page.
  weaponsfx::header(kStamp, kSize);

  // After a fault every gate is closed.
  tgweapons::reset();
  wallet::resetForTests();
  const uint64_t m = harness::mark();
  onGame([&] {
    EXPECT_TRUE(wallet::canPayBuckMe(nullptr));
    // switchOff returns the code its caller hands on, 7, and resultText turns that code into the
    // message checked below. Numbers without a text, such as 13 and -1, give "?".
    EXPECT_EQ(wallet::switchOff("the balance getter"), 7);
    std::string w[3];
    EXPECT_FALSE(wallet::available(&w[0]));
    EXPECT_FALSE(wallet::canPayCharacter(&w[1]));
    EXPECT_FALSE(wallet::canPayBuckMe(&w[2]));
    for (const std::string& s : w) EXPECT_EQ(s, "switched off after a fault");
  });
  EXPECT_EQ(menufx::countMenuLines(m, "wallet: the balance getter faulted; cash editing is off for this session"), 1);
  EXPECT_EQ(wallet::resultText(7), "the game code faulted; cash editing is off until you restart");
  EXPECT_EQ(wallet::resultText(13), "?");
  EXPECT_EQ(wallet::resultText(-1), "?");
}

TEST_F(Weapons, TheWalletFindsInventoriesThroughTheGamesLookups) {
  const world::Entity other = entities::create(entities::kPed, 0x1111, (const float[3]){5, 5, 30}, 0, 1.0f);
  onGame([&] {
    wallet::InventoryRef r;
    ASSERT_TRUE(wallet::inventoryOf(me(), &r));
    EXPECT_NE(r.object, 0u);
    EXPECT_EQ(r.id, tginventory::kPlayerInventory);
    // The low 32 bits of the word are 7, the same inventory number that the reader prints in its
    // log line.
    EXPECT_EQ(r.word, 0x1D000000000007ull);
    EXPECT_GE(r.container, 0x10000u);
    uint64_t object = 0;
    EXPECT_TRUE(wallet::playerInventory(&object));
    EXPECT_EQ(object, r.object);
    // A ped without an inventory id, and no ped at all.
    EXPECT_TRUE(wallet::inventoryOf({other.a, other.b}, &r));
    EXPECT_EQ(r.object, 0u);
    EXPECT_TRUE(wallet::inventoryOf(game::Entity{0, 0}, &r));
    EXPECT_EQ(r.object, 0u);
  });
  ASSERT_EQ(tgclothing::configure("clothing-fault", "resolve"), 1);  // the ped lookup faults
  onGame([&] {
    wallet::InventoryRef r;
    // Preset to something other than 0, so the check below proves that a faulted lookup clears the
    // reference and doesn't leave an old one in it.
    r.object = 1;
    EXPECT_FALSE(wallet::inventoryOf(me(), &r)) << "the lookup faulted";
    EXPECT_EQ(r.object, 0u);
    EXPECT_EQ(r.container, 0u);
    EXPECT_TRUE(wallet::available(nullptr)) << "the caller decides about the off switch";
  });
}

TEST_F(Weapons, CarrySlotsComeFromTheGamesDefinitions) {
  const uint32_t pistol = util::joaat("WEAPON_PISTOL"), rifle = util::joaat("WEAPON_RIFLE");
  std::string why = "-";
  uint64_t m = harness::mark();
  onGame([&] {
    // Unlike the wallet's gates, this one empties the reason when it is open: the "-" from above
    // is expected to be "" afterwards.
    EXPECT_TRUE(carry::available(&why));
    EXPECT_EQ(carry::slotOf(pistol), 2);
    EXPECT_EQ(carry::slotOf(rifle), 5);
    EXPECT_EQ(carry::slotOf(util::joaat("WEAPON_UNKNOWN")), -1);
    EXPECT_EQ(carry::slotOf(0), -1);
    EXPECT_TRUE(carry::available(nullptr)) << "an unknown weapon is no fault";
  });
  EXPECT_EQ(why, "");
  set("carry-fault", "7F5B2A1C");  // any hash the game doesn't know: its lookup faults
  char hex[16];
  snprintf(hex, sizeof hex, "%08X", rifle);
  set("carry-fault", hex);
  onGame([&] {
    EXPECT_EQ(carry::slotOf(rifle), -1);
    EXPECT_FALSE(carry::available(&why));
    // The same pistol gave slot 2 above. One faulting lookup shuts off the answers for every
    // weapon, not just the rifle.
    EXPECT_EQ(carry::slotOf(pistol), -1) << "off for the session";
  });
  EXPECT_EQ(why, "turned off after a fault");
  EXPECT_EQ(menufx::countMenuLines(
                m, "carry: the weapon definition lookup faulted; carry limits are left alone for this session"),
            1);

  // Another build and a changed row.
  struct Case {
    uint32_t size;
    const char* changed;
    const char* why;
    const char* line;
  };
  const Case cases[] = {
      {0x0B06E000, nullptr, "needs game build 1.0.2.1 (this one is 6AF783D4)", nullptr},
      {kSize, "81795", "the game's code at 00081790 isn't the expected one",
       "carry: locked: the bytes at RVA 00081790 don't match"},
      {kSize, "616ED24", "the game's code at 0616ED20 isn't the expected one", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    tgweapons::reset();
    // Forgets the fault from the first half, which would otherwise answer every case here with its
    // own reason.
    carry::resetForTests();
    weaponsfx::header(kStamp, c.size);
    if (c.changed) set("fixed-byte", c.changed);
    m = harness::mark();
    onGame([&] {
      // slotOf is asked before available, so the check of the build and the code rows has to
      // happen on the first use, whichever call that is.
      EXPECT_EQ(carry::slotOf(pistol), -1);
      EXPECT_FALSE(carry::available(&why));
    });
    EXPECT_EQ(why, c.why);
    if (c.line) EXPECT_EQ(menufx::countMenuLines(m, c.line), 1);
  }
}

tgweapons::Weapon weaponOf(const char* name, bool mine = true) {
  for (int i = 0; i < tgweapons::weaponCount(); ++i) {
    const tgweapons::Weapon w = tgweapons::weapon(i);
    // A weapon can be there twice under different owners, so the hash alone isn't enough. When
    // nothing matches, the failure is recorded and an empty weapon returned, whose zeros could
    // otherwise look like a gun that was emptied.
    if (w.hash == util::joaat(name) && w.mine == mine) return w;
  }
  ADD_FAILURE() << name;
  return {};
}

TEST_F(Weapons, RemoveAllAmmoEmptiesThePlayersGunsAndRefillGivesItBack) {
  const char* const kEmptied[] = {"WEAPON_PISTOL", "WEAPON_RIFLE", "WEAPON_REVOLVER", "WEAPON_SNIPERRIFLE"};
  const size_t before = jobs::queued();
  uint64_t m = harness::mark();
  // Only queues the work: the guns are emptied when the jobs run further down. Until then a second
  // call is refused with its own notice and queues nothing.
  ASSERT_TRUE(ammo::removeAll());
  EXPECT_FALSE(ammo::removeAll()) << "one job at a time";
  EXPECT_TRUE(hasNotice("Remove All Ammo: still looking for your weapons, a moment"));
  EXPECT_EQ(jobs::queued(), before + 1);
  onGame([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_EQ(noticeCount("Remove All Ammo: looking for your weapons (a few seconds, the first time only)"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "ammo: weapon pool at "), 1);
  EXPECT_TRUE(hasNotice("Ammo removed from 4 weapons"));
  for (const char* name : kEmptied) {
    const tgweapons::Weapon w = weaponOf(name);
    EXPECT_EQ(w.magazine, 0u) << name;
    EXPECT_EQ(w.total, 0u) << name;
    // The upper 16 bits of mirror repeat the total and the lower ones belong to something else.
    // Emptying the gun must clear only the upper half, and the refill to 250 later makes the value
    // 0x00FA005A.
    EXPECT_EQ(w.mirror >> 16, 0u) << name;
    EXPECT_EQ(w.mirror & 0xFFFF, 0x5Au) << name << ": its low half kept";
  }
  EXPECT_EQ(weaponOf("WEAPON_GRENADE").total, 5u) << "thrown weapons keep theirs";
  EXPECT_EQ(weaponOf("WEAPON_SHOTGUN", false).total, 40u) << "another owner's";
  // The bow is the player's but has a magazine of 1 and a total of 10 beside a size of 20000. It
  // is left alone yet still counted, hence four of five in the log line below.
  EXPECT_EQ(weaponOf("WEAPON_BOW").total, 10u) << "an implausible record";
  EXPECT_EQ(menufx::countMenuLines(m, "doesn't look like ammo (size 20000, magazine 1, total 10): left alone"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "ammo: 4 of your 5 weapon(s) emptied, 1 left alone"), 1);
  for (int i = 0; i < tgweapons::weaponCount(); ++i) {
    const tgweapons::Weapon w = tgweapons::weapon(i);
    if (!w.mine) EXPECT_NE(w.total, 0u) << "other owners' pools untouched";
  }

  // Again: the kept pool at once, nothing left to remove.
  ui::clearNotices();
  m = harness::mark();
  // No reset in between, so this run works with the pool address kept from the first one and
  // doesn't announce or log a search again.
  ASSERT_TRUE(ammo::removeAll());
  onGame([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_TRUE(hasNotice("No ammo to remove"));
  EXPECT_EQ(noticeCount("Remove All Ammo: looking for your weapons (a few seconds, the first time only)"), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "ammo: weapon pool at "), 0) << "no new search";
  EXPECT_EQ(menufx::countMenuLines(m, "doesn't look like ammo"), 0) << "logged once";

  // Refill: up to the game's maximum with a full magazine; maxima of 0 and 100000 skipped.
  int refilled = 0;
  onGame([&] { refilled = ammo::refillEmptied(); });
  // Four guns were emptied but two come back, since a maximum of 0 or 100000 isn't accepted as
  // real.
  EXPECT_EQ(refilled, 2);
  // The refill goes to the maximum, not to what was taken away: this pistol starts a test with 96
  // rounds.
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").total, 250u);
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").magazine, 12u);
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").mirror >> 16, 250u);
  EXPECT_EQ(weaponOf("WEAPON_RIFLE").total, 600u);
  EXPECT_EQ(weaponOf("WEAPON_RIFLE").magazine, 30u);
  EXPECT_EQ(weaponOf("WEAPON_REVOLVER").total, 0u) << "its maximum is 0";
  EXPECT_EQ(weaponOf("WEAPON_SNIPERRIFLE").total, 0u) << "its maximum is 100000";
  onGame([&] { refilled = ammo::refillEmptied(); });
  EXPECT_EQ(refilled, 0) << "already full";
}

// Giving one weapon its ammo back (the weapons page's fill): only the player's
// ped, only a weapon that was emptied, only that weapon.
TEST_F(Weapons, RestoreForGivesBackOneEmptiedWeaponOfThePlayersPed) {
  const uint32_t pistol = util::joaat("WEAPON_PISTOL"), rifle = util::joaat("WEAPON_RIFLE");
  onGame([&] { ammo::restoreFor(me(), pistol); });
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").total, 96u) << "nothing emptied yet: not raised to its maximum";
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").magazine, 12u);

  ASSERT_TRUE(ammo::removeAll());
  onGame([] {
    while (jobs::runNext()) {
    }
  });
  ASSERT_EQ(weaponOf("WEAPON_PISTOL").total, 0u);
  ASSERT_EQ(weaponOf("WEAPON_RIFLE").total, 0u);
  const world::Entity other = entities::create(entities::kPed, 0x1111, (const float[3]){5, 5, 30}, 0, 1.0f);
  struct Case {
    const char* what;
    game::Entity ped;
    uint32_t hash;
  } const cases[] = {
      {"another ped", {other.a, other.b}, pistol},
      {"no weapon hash", me(), 0},
      {"a weapon not emptied", me(), util::joaat("WEAPON_GRENADE")},
  };
  // With both guns empty, any of these calls that wrongly went through would show as a total above
  // 0 or a changed grenade count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    onGame([&] { ammo::restoreFor(c.ped, c.hash); });
    EXPECT_EQ(weaponOf("WEAPON_PISTOL").total, 0u);
    EXPECT_EQ(weaponOf("WEAPON_RIFLE").total, 0u);
    EXPECT_EQ(weaponOf("WEAPON_GRENADE").total, 5u);
  }

  onGame([&] { ammo::restoreFor(me(), rifle); });
  EXPECT_EQ(weaponOf("WEAPON_RIFLE").total, 600u) << "up to the game's maximum";
  EXPECT_EQ(weaponOf("WEAPON_RIFLE").magazine, 30u) << "a full magazine";
  EXPECT_EQ(weaponOf("WEAPON_RIFLE").mirror >> 16, 600u);
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").total, 0u) << "only the weapon asked for";
  // The pistol's turn comes after the rifle's, so giving back one weapon mustn't forget that the
  // others were emptied.
  onGame([&] { ammo::restoreFor(me(), pistol); });
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").total, 250u);
  EXPECT_EQ(weaponOf("WEAPON_PISTOL").magazine, 12u);
}

TEST_F(Weapons, RemoveAllAmmoNeedsTheKnownBuildAndSizeOfImage) {
  // One value is wrong at a time, so a check of only the time stamp or only SizeOfImage would let
  // one of the rows through.
  const uint32_t headers[][2] = {{kStamp, 0x0B06E000}, {0x12345678, kSize}};
  for (const auto& h : headers) {
    ui::clearNotices();
    ammo::resetForTests();
    weaponsfx::header(h[0], h[1]);
    const size_t before = jobs::queued();
    // The build is checked before anything is queued, so the refusal leaves no job behind.
    // refillEmptied then has nothing to do and gives 0, not an error value.
    EXPECT_FALSE(ammo::removeAll());
    EXPECT_TRUE(hasNotice("Remove All Ammo: needs game build 1.0.2.1"));
    EXPECT_EQ(jobs::queued(), before) << "nothing queued";
    EXPECT_FALSE(jobs::busy());
    int refilled = -1;
    onGame([&] { refilled = ammo::refillEmptied(); });
    EXPECT_EQ(refilled, 0);
  }
}
}  // namespace
