// Cash through the stand-in's fixed code: balances, the accounts' records,
// paying a character and BuckMe, and the wallet going off after a fault.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "builds/gamecode.h"
#include "core/story.h"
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
// Payments poll with scriptWait(100): frames run far faster than that.
void onGame(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 5000000), 0); }
// The dump's line of records: "wallet records wallet N bank0 N ...".
std::string records() {
  // The dump writes only to a FILE, so it goes through a temporary file and is read back. An empty
  // result means the file could not be opened or held no such line.
  char path[MAX_PATH];
  GetTempPathA(sizeof path, path);
  strcat(path, "wallet_cash_dump.txt");
  FILE* f = fopen(path, "w+");
  if (!f) return "";
  tgwallet::dump(f);
  // C requires a seek between writing to a stream and reading from it; this one also goes back to
  // the start.
  fseek(f, 0, SEEK_SET);
  char line[512];
  std::string out;
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, "wallet records", 14)) out = line;
  fclose(f);
  // The newline goes so that the line can be compared whole with the expected text.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Gives each test fresh entities, inventory and wallet state. The wallet reset matters most: a
// fault switches cash editing off for the session, and several tests here cause one on purpose.
struct WalletCash : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
  }
  void SetUp() override {
    ASSERT_TRUE(fixedcode::gameLayout());
    entities::resetAll();
    tginventory::reset();
    tgweapons::reset();
    // Makes this running program the game image, with a header the weapons code knows; TearDown
    // takes both away again.
    gameimage::setImageForTests(GetModuleHandleW(nullptr), weaponsfx::knownHeader());
    wallet::resetForTests();
    wallet::resetItemsForTests();
    game::resetStoryState();
    player = world::player();
    // Log lines are searched from this count on, so a message from an earlier test can't satisfy a
    // check.
    mark = harness::linesSince(0).size();
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : harness::linesSince(mark)) printf("%s\n", l.c_str());
    // One test plays as another ped; putting the player back here also covers a test that stops
    // halfway.
    world::setPlayer(player);
    game::resetStoryState();
    tginventory::reset();
    gameimage::setImageForTests(nullptr, nullptr);
  }
  size_t mark = 0;
  world::Entity player{};
};

TEST_F(WalletCash, BalancesComeFromTheFourGetters) {
  set("wallet-cash", "1200");
  int64_t v[4] = {};
  // No result code is -1, so a call that never ran can't look like a success, which is 0.
  int r = -1;
  onGame([&] { r = wallet::balances(v); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(v[0], 1200);
  EXPECT_EQ(v[1], 3500) << "both bank records";
  EXPECT_EQ(v[2], 300);
  EXPECT_EQ(v[3], 5000);
}

TEST_F(WalletCash, EditingWritesTheRecordsOrSaysWhyNot) {
  struct Case {
    const char* name;
    // Passed on as text; "-1" leaves the wallet without a cash record.
    const char* cash;  // wallet-cash
    int account;
    bool set;
    int64_t amount;
    int result;
    // Compared only when the result is 0; refused edits have 0 here as a filler.
    int64_t after;
    const char* records;
  };
  // Lowering takes from the last record first and leaves at least $1 in each. From 1000 + 2500 to
  // 800, bank1 gives 2499 and keeps 1, then bank0 gives 201 and keeps 799. A target of 1 is
  // refused, since two records can't hold less than 2. Adding 100 to 19,990 stops at 20,000 and
  // still succeeds, while a wallet already at 20,000 gets result 6.
  const Case cases[] = {
      {"adding to $0 without a record", "-1", 0, false, 100, 4, 0, "wallet records wallet -1 bank0 1000 bank1 2500 stash 300"},
      {"19,990 + 100 stops at the cap", "19990", 0, false, 100, 0, 20000,
       "wallet records wallet 20000 bank0 1000 bank1 2500 stash 300"},
      {"already full", "20000", 0, false, 1, 6, 0, "wallet records wallet 20000 bank0 1000 bank1 2500 stash 300"},
      {"setting 0", "500", 0, true, 0, 5, 0, "wallet records wallet 500 bank0 1000 bank1 2500 stash 300"},
      {"setting the wallet", "500", 0, true, 7000, 0, 7000, "wallet records wallet 7000 bank0 1000 bank1 2500 stash 300"},
      {"lowering the bank from the last record", "500", 1, true, 800, 0, 800,
       "wallet records wallet 500 bank0 799 bank1 1 stash 300"},
      {"lowering the bank past every record's $1", "500", 1, true, 1, 5, 0,
       "wallet records wallet 500 bank0 1000 bank1 2500 stash 300"},
      {"raising the stash", "500", 2, false, 50, 0, 350, "wallet records wallet 500 bank0 1000 bank1 2500 stash 350"},
      {"a stack over 10^12", "2000000000000", 0, false, 1, 5, 0,
       "wallet records wallet 2000000000000 bank0 1000 bank1 2500 stash 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the bank and stash back to 1000, 2500 and 300, the amounts each expected line starts
    // from.
    tginventory::reset();
    wallet::resetForTests();
    set("wallet-cash", c.cash);
    // The message counter keeps running over the cases, so only the difference is checked.
    const int posted = tgwallet::counts().messages;
    int r = -1;
    int64_t before = -1, after = 0;
    onGame([&] { r = c.set ? wallet::setCash(c.amount, &before, &after, c.account) : wallet::addCash(c.amount, &before, &after, c.account); });
    EXPECT_EQ(r, c.result);
    if (r == 0) EXPECT_EQ(after, c.after);
    EXPECT_EQ(records(), c.records);
    // Only a successful wallet edit posts a message; bank and stash edits change their records
    // without one.
    EXPECT_EQ(tgwallet::counts().messages - posted, r == 0 && c.account == 0 ? 1 : 0) << "the HUD message";
  }
  EXPECT_TRUE(logged(mark, "wallet: blocked: a cash item failed its checks (type 7C407083)"));
  EXPECT_TRUE(logged(mark, "wallet: wallet add 100: 1 item(s) [20000], stack 19990 -> 20000; game cash 20000 bank 3500 "
                           "stash 300 total 23800; HUD message posted"));
}

// One record that can't take the write: nothing is written, not the records
// before it either.
TEST_F(WalletCash, AReadOnlyRecordBlocksTheWholeEdit) {
  set("wallet-cash", "500");
  set("bank-readonly", "0");
  int r = -1;
  // Going from 3500 to 500 would put bank1 at 1 and bank0 at 499. With one of them not writable,
  // neither changes, so every record has to be tried before the first write. The two null pointers
  // show that the before and after amounts are optional.
  onGame([&] { r = wallet::setCash(500, nullptr, nullptr, 1); });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(records(), "wallet records wallet 500 bank0 1000 bank1 2500 stash 300");
  EXPECT_TRUE(logged(mark, "wallet: the balance write faulted; cash editing is off for this session"));
}

TEST_F(WalletCash, PayingACharacterWaitsForTheCashToRise) {
  set("wallet-cash", "1000");
  int r = -1;
  int64_t before = 0, after = 0, cash = 0;
  onGame([&] {
    // Read before the payment in the same game call, so it shows the starting 1000.
    EXPECT_EQ(wallet::characterCash(me(), &cash), 0);
    r = wallet::payCharacter(me(), 500, &before, &after);
  });
  EXPECT_EQ(cash, 1000);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(before, 1000);
  EXPECT_EQ(after, 1500);
  EXPECT_TRUE(logged(mark, "wallet: paid 500 to your story character: 1000 -> 1500 after 200 ms; HUD message posted"));

  set("pay-polls", "-1");
  // The payment is accepted but the cash never rises, so the wait runs out with result 10 and the
  // log names the unchanged 1500.
  onGame([&] { r = wallet::payCharacter(me(), 10, nullptr, nullptr); });
  EXPECT_EQ(r, 10);
  EXPECT_TRUE(logged(mark, "wallet: paid 10, but the cash stayed at 1500"));
  set("wallet-refuse", "1");
  // The cash still would not rise, yet the result is 9 and not 10: a refused payment ends before
  // the waiting begins.
  onGame([&] { r = wallet::payCharacter(me(), 10, nullptr, nullptr); });
  EXPECT_EQ(r, 9);
}

// The game faults in the inventory lookup while the payment is polled: that is
// a fault, not a slow payment.
TEST_F(WalletCash, AFaultWhileThePaymentIsPolledTurnsTheWalletOff) {
  set("wallet-cash", "1000");
  set("pay-polls", "3");
  set("wallet-poll-fault", "1");
  int r = -1;
  std::string why;
  bool open = true;
  onGame([&] {
    // The cash is due only after three polls, so the wallet is still looking up the inventory when
    // the fault comes. Result 7 marks a fault, where a payment that is merely slow gives 10.
    r = wallet::payCharacter(me(), 10, nullptr, nullptr);
    open = wallet::available(&why);
  });
  EXPECT_EQ(r, 7);
  EXPECT_FALSE(open);
  EXPECT_EQ(why, "switched off after a fault");
  EXPECT_TRUE(logged(mark, "wallet: finding the character's inventory faulted; cash editing is off for this session"));
}

TEST_F(WalletCash, OnlyThePlayersPedWithAWalletOfItsOwnIsPaid) {
  set("wallet-cash", "1000");
  const world::Entity jason = world::player();
  // An ordinary ped, at first not controlled by the player, which is why paying it gives 2.
  const world::Entity npc = entities::create(entities::kPed, 0x1111, (const float[3]){5, 5, 30}, 0, 1.0f);
  int r = -1;
  onGame([&] { r = wallet::payCharacter({npc.a, npc.b}, 10, nullptr, nullptr); });
  EXPECT_EQ(r, 2) << "not the player's ped";

  // Playing as the NPC, the story character kept aside.
  world::setPlayer(npc);
  // The story state has to know the original ped, so the wallet can compare the controlled
  // character's inventory with the story character's.
  game::storyState().loaded = true;
  game::storyState().originalPed = {jason.a, jason.b};
  onGame([&] { r = wallet::payCharacter({npc.a, npc.b}, 10, nullptr, nullptr); });
  EXPECT_EQ(r, 0) << "its own wallet";
  EXPECT_TRUE(logged(mark, "wallet: paid 10 to the character you control: 750 -> 760"));
  set("wallet-shared", "1");
  // The same ped and amount as before; only the shared inventory turns success into result 8.
  onGame([&] { r = wallet::payCharacter({npc.a, npc.b}, 10, nullptr, nullptr); });
  EXPECT_EQ(r, 8) << "it shares the story character's";
  world::setPlayer(jason);
}

TEST_F(WalletCash, BuckMeOnlyGoesUpAndCanBeFull) {
  int r = -1;
  int64_t before = 0, after = 0;
  const tgwallet::Counts c = tgwallet::counts();
  onGame([&] { r = wallet::setBuckMe(100, &before, &after); });
  // 100 is below the current 3500, and the balance can't be lowered, so the call is refused before
  // any transaction. The old balance is still handed back.
  EXPECT_EQ(r, 12);
  EXPECT_EQ(before, 3500);
  EXPECT_EQ(tgwallet::counts().transactions, c.transactions) << "no game call";
  // Only the difference is paid in: 4000 - 3500 = 500.
  onGame([&] { r = wallet::setBuckMe(4000, &before, &after); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(after, 4000);
  EXPECT_TRUE(logged(mark, "wallet: BuckMe 3500: paying in 500, the account takes 500: taken"));
  set("buckme-room", "0");
  // With no room left in the account, the payment ends with 11, a different result from the
  // refusal to go down.
  onGame([&] { r = wallet::payBuckMe(100, nullptr, nullptr); });
  EXPECT_EQ(r, 11);
}

TEST_F(WalletCash, AfterAFaultEveryGateIsOff) {
  set("wallet-commit-fault", "1");
  int r = -1;
  std::string why[3];
  // Start as true, so each false below must have come from the gate itself.
  bool open[3] = {true, true, true};
  int64_t v[4];
  int after = -1;
  onGame([&] {
    r = wallet::payBuckMe(100, nullptr, nullptr);
    open[0] = wallet::available(&why[0]);
    open[1] = wallet::canPayCharacter(&why[1]);
    open[2] = wallet::canPayBuckMe(&why[2]);
    // Reading the balances is stopped too and returns the same 7 as the faulted payment, so one
    // fault closes reading as well as paying.
    after = wallet::balances(v);
  });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(after, 7);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(open[i]);
    EXPECT_EQ(why[i], "switched off after a fault");
  }
  EXPECT_TRUE(logged(mark, "wallet: the BuckMe payment faulted; cash editing is off for this session"));
}

}  // namespace
