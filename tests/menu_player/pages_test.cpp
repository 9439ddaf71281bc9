// The Player pages: Cash & Bank against a wallet double (the notices of
// each result, one BuckMe payment at a time, Lock Cash beside a payment), the
// branch's links and marks, and the row actions of Focus and the wanted level.
#include <string>

#include "core/jobs.h"
#include "core/notices.h"
#include "menu_fixture.h"
#include "ui/menu.h"
#include "player/pages.h"
#include "player/player.h"
#include "player/walletcalls.h"
#include "player_fixture.h"
#include "testgame/world.h"

using namespace playerfx;

namespace {
constexpr double kFrame = 1.0 / 30;

// The wallet the double pays into, kept in the stand-in's cash item so that
// the lock pass reads what the double holds.
struct Purse {
  int64_t cash = 0, bank = 0;
  int payCode = 0;         // forced result of the character payment, 0: pay
  bool canPay = true;      // the payment call exists
  int ticksDuringPay = 0;  // UI frames that pass while the payment waits to land
  int setCalls = 0, payCalls = 0, bankCalls = 0;
};
Purse g_purse;

void holdCash(int64_t amount) {
  g_purse.cash = amount;
  set("wallet-cash", std::to_string(amount).c_str());
}
int64_t standInCash() { return player::walletCash(); }  // on the game thread
int64_t cashNow() {
  int64_t c = 0;
  step(0, [&] { c = standInCash(); });
  return c;
}

int setCashTo(int64_t amount) {
  ++g_purse.setCalls;
  holdCash(amount);
  return 0;
}

// The wallet of the page's and the lock pass's calls: cash is read back from
// the stand-in, as the lock pass may have changed it there. The lock pass
// passes no before or after.
int fullSetCash(int64_t amount, int64_t* before, int64_t* after, int) {
  if (before) *before = standInCash();
  setCashTo(amount);
  if (after) *after = standInCash();
  return 0;
}
int fullAddCash(int64_t amount, int64_t* before, int64_t* after, int) {
  *before = standInCash();
  setCashTo(std::min<int64_t>(*before + amount, 20000));
  *after = standInCash();
  return 0;
}
int fullPay(const game::Entity&, int64_t amount, int64_t* before, int64_t* after) {
  ++g_purse.payCalls;
  *before = standInCash();
  if (g_purse.payCode) return g_purse.payCode;
  holdCash(std::min<int64_t>(*before + amount, 20000));
  // The game books the payment while the UI script goes on ticking.
  for (int i = 0; i < g_purse.ticksDuringPay; ++i) {
    menufx::clockNow += kFrame;
    player::tick(now());
  }
  *after = standInCash();
  return 0;
}
int fullBalances(int64_t out[4]) {
  out[0] = standInCash(), out[1] = g_purse.bank, out[2] = out[3] = 0;
  return 0;
}
int payBank(int64_t amount, int64_t* before, int64_t* after) {
  ++g_purse.bankCalls;
  if (before) *before = g_purse.bank;
  g_purse.bank = std::min<int64_t>(g_purse.bank + amount, 999999999);
  *after = g_purse.bank;
  return 0;
}
int setBank(int64_t target, int64_t* before, int64_t* after) {
  ++g_purse.bankCalls;
  *before = g_purse.bank;
  if (target < g_purse.bank) return 12;
  g_purse.bank = target;
  *after = g_purse.bank;
  return 0;
}

void useDoubles() {
  static player::WalletCalls page;
  page.available = [](std::string*) { return true; };
  page.canPayCharacter = [](std::string*) { return g_purse.canPay; };
  page.canPayBuckMe = [](std::string*) { return true; };
  page.characterCash = [](const game::Entity&, int64_t* amount) {
    *amount = standInCash();
    return 0;
  };
  page.balances = fullBalances;
  page.addCash = fullAddCash;
  page.setCash = fullSetCash;
  page.payCharacter = fullPay;
  page.payBuckMe = payBank;
  page.setBuckMe = setBank;
  player::useWalletForTests(&page);
}

void runJobs() { step(0, [] { while (jobs::runNext()) {} }); }

struct Cash : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    g_purse = Purse{};
    player::resetPagesForTests();
    useDoubles();
  }
  void TearDown() override {
    player::useWalletForTests(nullptr);
    Fixture::TearDown();
  }
};

int pickOf(int64_t amount) {
  const int64_t amounts[] = {1000, 2500, 5000, 10000, 15000, 20000};
  for (int i = 0; i < 6; ++i)
    if (amounts[i] == amount) return i;
  return -1;
}

TEST_F(Cash, EachWayOfAddingAndSettingGivesItsNotices) {
  struct Case {
    const char* how;  // "pay", "add" (no payment call), "set"
    int64_t held, amount;
    const char* change;
    bool capped;
  };
  const Case cases[] = {
      {"pay", 15000, 20000, "Cash $15,000 -> $20,000", true},
      {"pay", 500, 1000, "Cash $500 -> $1,500", false},
      {"add", 15000, 20000, "Cash $15,000 -> $20,000", true},
      {"add", 2000, 2500, "Cash $2,000 -> $4,500", false},
      {"set", 15000, 20000, "Cash $15,000 -> $20,000", false},
      {"set", 9000, 1000, "Cash $9,000 -> $1,000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.amount) + " onto " + std::to_string(c.held));
    ui::clearNotices();
    g_purse.canPay = std::string(c.how) == "pay";
    holdCash(c.held);
    player::cashPick() = pickOf(c.amount);
    step(0, [&] {
      if (std::string(c.how) == "set")
        player::changeCash(true);
      else
        player::addCash();
    });
    runJobs();
    EXPECT_TRUE(hasNotice(c.change));
    EXPECT_TRUE(hasNotice("The game shows it after your next purchase or shop visit"));
    EXPECT_EQ(hasNotice("The wallet holds at most $20,000; bigger purchases come out of your BuckMe account"),
              c.capped);
  }
}

TEST_F(Cash, APaymentRefusedAsFullOrOtherwiseSaysWhy) {
  holdCash(20000);
  player::cashPick() = pickOf(5000);
  g_purse.payCode = 6;
  step(0, [] { player::addCash(); });
  runJobs();
  EXPECT_TRUE(hasNotice("The wallet is already at $20,000, the most it holds"));
  EXPECT_FALSE(hasNotice("Cash not changed"));

  ui::clearNotices();
  g_purse.payCode = 9;
  step(0, [] { player::addCash(); });
  runJobs();
  EXPECT_TRUE(hasNotice("Cash not changed: the game didn't take the payment"));
  EXPECT_EQ(cashNow(), 20000);
}

TEST_F(Cash, ASecondBuckMePaymentWaitsForTheFirst) {
  g_purse.bank = 1000;
  player::buckMePick() = 1;  // $5,000
  step(0, [] { player::queueBuckMe(false); });
  step(0, [] { player::queueBuckMe(false); });
  EXPECT_TRUE(hasNotice("BuckMe is being paid in..."));
  EXPECT_EQ(jobs::queued(), 1u);
  runJobs();
  EXPECT_EQ(g_purse.bankCalls, 1);
  EXPECT_EQ(g_purse.bank, 6000);
  EXPECT_TRUE(hasNotice("BuckMe $1,000 -> $6,000"));

  ui::clearNotices();
  step(0, [] { player::queueBuckMe(false); });
  runJobs();
  EXPECT_FALSE(hasNotice("BuckMe is being paid in...")) << "the first payment's end frees the row";
  EXPECT_EQ(g_purse.bankCalls, 2);
}

TEST_F(Cash, SetBuckMeToWhatTheAccountHoldsSaysSo) {
  g_purse.bank = 50000;
  player::buckMePick() = 3;  // $50,000
  step(0, [] { player::queueBuckMe(true); });
  runJobs();
  EXPECT_TRUE(hasNotice("BuckMe is already at $50,000"));
  EXPECT_FALSE(hasNotice("BuckMe $50,000 -> $50,000"));

  ui::clearNotices();
  player::buckMePick() = 4;  // $100,000
  player::locks().buckMe = true;
  player::locks().buckMeAmount = 50000;
  step(0, [] { player::queueBuckMe(true); });
  runJobs();
  EXPECT_TRUE(hasNotice("BuckMe $50,000 -> $100,000"));
  EXPECT_EQ(player::locks().buckMeAmount, 100000) << "the lock keeps the new balance";
}

TEST_F(Cash, LockCashLeavesAPaymentUnderWayAloneAndThenKeepsTheNewAmount) {
  holdCash(500);
  player::locks().cash = true;
  step(0, [] { player::lockCashChanged(); });
  ASSERT_EQ(player::locks().cashAmount, 500);
  // The payment lands while the UI script runs lock passes for three seconds.
  g_purse.ticksDuringPay = 90;
  player::cashPick() = pickOf(1000);
  step(0, [] { player::addCash(); });
  // A lock pass between the queueing and the job changes nothing either.
  run(70, kFrame, [](double t) { player::tick(t); });
  runJobs();
  EXPECT_EQ(cashNow(), 1500);
  EXPECT_EQ(player::locks().cashAmount, 1500);
  EXPECT_EQ(g_purse.setCalls, 0) << "the lock pass wrote the wallet during the payment";
  EXPECT_TRUE(hasNotice("Cash $500 -> $1,500"));
  // The lock goes on holding the new amount.
  holdCash(700);
  run(70, kFrame, [](double t) { player::tick(t); });
  EXPECT_EQ(cashNow(), 1500);
  EXPECT_EQ(g_purse.setCalls, 1);
}

TEST_F(Cash, SetCashWithTheLockOnMovesTheLock) {
  holdCash(3000);
  player::locks().cash = true;
  step(0, [] { player::lockCashChanged(); });
  player::cashPick() = pickOf(10000);
  step(0, [] { player::changeCash(true); });
  EXPECT_EQ(player::locks().cashAmount, 10000);
  run(70, kFrame, [](double t) { player::tick(t); });
  EXPECT_EQ(cashNow(), 10000);
}

}  // namespace

namespace {
struct Pages : Fixture {
  void TearDown() override {
    player::useWalletForTests(nullptr);
    Fixture::TearDown();
  }
};

const ui::Row* rowOf(int32_t page, const std::string& label) {
  for (const ui::Row& r : ui::page(page).rows)
    if (r.label == label) return &r;
  return nullptr;
}

// Each link of the Player branch opens the page of its own name, and the
// Cash & Bank rows carry the wallet's availability as built.
TEST_F(Pages, TheBranchLinksItsPagesAndMarksTheCashRowsByTheWallet) {
  g_purse = Purse{};
  useDoubles();
  int32_t player = -1;
  step(0, [&] { player = player::registerPages(-1, -1, -1); });
  ASSERT_GE(player, 0);
  for (const char* label : {"Wanted Level", "Health & Abilities", "Movement", "First Person", "Cash & Bank",
                            "Jason & Lucia"}) {
    SCOPED_TRACE(label);
    const ui::Row* r = rowOf(player, label);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ui::page(r->targetPage).title, label);
  }
  EXPECT_EQ(rowOf(player, "Wardrobe"), nullptr) << "no link to a page that does not exist";
  const int32_t wanted = rowOf(player, "Wanted Level")->targetPage;
  ASSERT_NE(rowOf(wanted, "Heat"), nullptr);
  EXPECT_EQ(ui::page(rowOf(wanted, "Heat")->targetPage).title, "Heat");
  EXPECT_FALSE(ui::page(rowOf(wanted, "Heat")->targetPage).remember);
  const int32_t jl = rowOf(player, "Jason & Lucia")->targetPage;
  for (const char* label : {"Criminal Profile", "Training Levels", "Relationship"}) {
    SCOPED_TRACE(label);
    ASSERT_NE(rowOf(jl, label), nullptr);
    EXPECT_EQ(ui::page(rowOf(jl, label)->targetPage).title, label);
  }
  // Movement: the noclip rows come first.
  const int32_t movement = rowOf(player, "Movement")->targetPage;
  ASSERT_FALSE(ui::page(movement).rows.empty());
  EXPECT_NE(ui::page(movement).rows.front().label, "Run Speed");
  EXPECT_EQ(ui::page(movement).rows.back().label, "Freeze Player");
  EXPECT_FALSE(ui::page(movement).rows.back().remember);

  // The same rows on a build without cash editing (the wallet's own answer:
  // this 64 MiB program has the known stamp but another SizeOfImage).
  player::useWalletForTests(nullptr);
  const int32_t bare = ui::addPage("Cash & Bank Off", "cash_off");
  step(0, [&] { player::addCashRows(bare); });
  const int32_t cash = rowOf(player, "Cash & Bank")->targetPage;
  struct Case {
    const char* label;
    int withWallet, without;
  };
  const Case cases[] = {{"Cash", 0, 0},      {"Add Cash", 1, 2},   {"Set Cash", 1, 2}, {"Lock Cash", 1, 2},
                        {"BuckMe", 1, 1},    {"Add BuckMe", 1, 2}, {"Lock BuckMe", 1, 2},
                        {"Set BuckMe", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(rowOf(cash, c.label), nullptr);
    ASSERT_NE(rowOf(bare, c.label), nullptr);
    EXPECT_EQ(rowOf(cash, c.label)->availability, c.withWallet);
    EXPECT_EQ(rowOf(bare, c.label)->availability, c.without);
  }
  EXPECT_EQ(rowOf(cash, "Add Cash")->help.rfind("Pays the Cash Amount to your character", 0), 0u);
  EXPECT_EQ(rowOf(bare, "Add Cash")->help, "Not available: needs game build 1.0.2.1 (this one is 6AF783D4).");
}

TEST_F(Pages, SwapTextNamesTheOtherCharacter) {
  std::string text;
  step(0, [&] { text = player::swapText(); });
  EXPECT_EQ(text, "to Lucia") << "the stand-in's player starts as Jason";
}
}  // namespace

namespace {
constexpr uint64_t kChargeFocus = 0x8C63A2329E25363Cull;
constexpr uint64_t kRaiseWanted = 0x88C97E5E37D82C5Full;
constexpr uint64_t kClearWanted = 0x6D738559B1B46693ull;

// Refill Focus charges until the meter stops rising: twice from empty, once
// when it is already full; none when the character's Focus is off.
TEST_F(Pages, RefillFocusStopsOnceTheMeterStopsRising) {
  struct Case {
    const char* enabled;
    int charges;
    const char* notice;
  };
  const Case cases[] = {{"1", 2, "Focus refilled"}, {"1", 1, "Focus refilled"},
                        {"0", 0, "No Focus to refill: this character's Focus is off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charges);
    set("focus-enabled", c.enabled);
    worldfx::clear();
    ui::clearNotices();
    step(0, [] { player::refillFocus(); });
    EXPECT_EQ(worldfx::count(kChargeFocus), c.charges);
    EXPECT_TRUE(hasNotice(c.notice));
  }
}

// Set Wanted Level: the stars picked, the notice in the singular for one, a
// lock moved along; Never Wanted refuses.
TEST_F(Pages, SetWantedLevelRaisesToTheStarsPicked) {
  struct Case {
    int stars;
    bool neverWanted;
    int raises;
    const char* notice;
    int level;
  };
  const Case cases[] = {{0, false, 0, "Wanted level 0 stars", 0},
                        {1, false, 1, "Wanted level 1 star", 1},
                        {4, false, 1, "Wanted level 4 stars", 4},
                        {3, true, 0, "Never Wanted is on: turn it off first", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    world::change("wanted", 2);
    player::options().neverWanted = c.neverWanted;
    player::options().stars = c.stars;
    player::locks().wanted = true;
    player::locks().wantedLevel = 2;
    worldfx::clear();
    ui::clearNotices();
    step(0, [] { player::setWanted(); });
    EXPECT_TRUE(hasNotice(c.notice));
    EXPECT_EQ(worldfx::count(kRaiseWanted), c.raises);
    if (!c.neverWanted) {
      EXPECT_EQ(world::wantedLevel(), c.level);
      EXPECT_EQ(player::locks().wantedLevel, c.stars) << "the lock keeps the new level";
    } else {
      EXPECT_EQ(worldfx::count(kClearWanted), 0);
      EXPECT_EQ(player::locks().wantedLevel, 2);
    }
  }
  player::options().neverWanted = false;
}
}  // namespace
