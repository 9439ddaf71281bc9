// The player options and locks against the stand-in's ped: what each switch
// does to the ped, the timing of the passes and the locks' jobs.
#include <cmath>

#include "app/alloff.h"
#include "core/jobs.h"
#include "player/criminal.h"
#include "player/heat.h"
#include "player/player.h"
#include "player/relation.h"
#include "player/walletcalls.h"
#include "player_fixture.h"
#include "testgame/world.h"
#include "ui/menu.h"

using namespace playerfx;
using worldfx::count;

namespace {
// Native ids: the tests call two of them directly and look the others up among the recorded calls.
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kSetCanBeDamaged = 0x46F179E0F2F92ADDull;
constexpr uint64_t kSetMaxWanted = 0x11DC91E6D75B42D3ull;
constexpr uint64_t kGetMaxWanted = 0x1D4867B52FB3052Eull;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ull;
constexpr uint64_t kClearTasksNow = 0x834CDF67555CB075ull;
constexpr uint64_t kDropTarget = 0xC2735C01B8F8163Dull;
constexpr double kFrame = 1.0 / 30;

struct Player : Fixture {};

// Asks the game itself for the cap, in a step of no length, so reading it never makes a timed pass
// due. The cast through 32 bits keeps a negative cap negative.
int32_t cap() {
  int32_t c = 0;
  step(0, [&] { c = (int32_t)(uint32_t)game::invokeNative(kGetMaxWanted); });
  return c;
}

TEST_F(Player, GodModeOffGivesDamageBackAtOnceAndOnTakesTheNextTick) {
  const game::Entity me = playerPed();
  player::options().godMode = true;
  // On before the attacker comes: its first hit may fall on the frame it
  // arrives in, before any tick.
  step(kFrame, [] { player::tick(now()); });
  set("attacker", "1");
  run(30, kFrame, [](double t) { player::tick(t); });
  EXPECT_EQ(ped(me).health, 200) << "God Mode keeps the attacker's hits off";
  EXPECT_TRUE(ped(me).invincible);

  // Cleared so that the words checked below can only come from switching God Mode off.
  worldfx::clear();
  // The copy is taken before the switch moves, so applyOptions has the old options beside the
  // current ones.
  const player::Options before = player::options();
  player::options().godMode = false;
  step(0, [&] { player::applyOptions(before); });
  // The words are the two halves of the entity and then the flag: 0 ends invincibility, and 1 in
  // the next check lets damage through again.
  EXPECT_EQ(worldfx::lastWords(kSetInvincible), (std::vector<uint64_t>{me.a, me.b, 0}));
  EXPECT_EQ(worldfx::lastWords(kSetCanBeDamaged), (std::vector<uint64_t>{me.a, me.b, 1}));
  // The attacker hits every fifth frame: damage within five frames, no tick needed.
  run(5, kFrame, [](double) {});
  EXPECT_LT(ped(me).health, 200);

  // On again: the pass time was reset, so the very next tick protects.
  player::options().godMode = true;
  // A single tick is run on purpose: if the earlier pass time still counted, the ped could stay
  // unprotected for this frame.
  step(kFrame, [](){ player::tick(now()); });
  EXPECT_TRUE(ped(me).invincible);
}

TEST_F(Player, EverybodyIgnoresYouTellsTheAttackerToStop) {
  set("attacker", "1");
  player::options().everyoneIgnores = true;
  run(3, kFrame, [](double t) { player::tick(t); });
  EXPECT_GE(count(kDropTarget), 1);
  // Health is read after the three ticks because the attacker may have landed a hit before it was
  // told to stop.
  const int hurt = ped(playerPed()).health;
  // No tick runs in these 20 frames. At one hit every fifth frame an active attacker would hit
  // about four times, so unchanged health means the order itself lasts.
  run(20, kFrame, [](double) {});
  EXPECT_EQ(ped(playerPed()).health, hurt) << "the attacker stopped";
  // Three ticks ran, yet the line is logged once.
  EXPECT_EQ(logLines("a ped fighting you was told to stop"), 1);
}

TEST_F(Player, NeverWantedGivesTheSavedCapBack) {
  struct Case {
    int32_t cap, back;
  };
  // A cap of 3 or 5 comes back as it was. The values 0, -1 and 6 come back as 5: giving back 0
  // would leave the player unable to gain stars after Never Wanted is off.
  for (const Case c : {Case{3, 3}, Case{5, 5}, Case{0, 5}, Case{-1, 5}, Case{6, 5}}) {
    SCOPED_TRACE(c.cap);
    // Drops the cap saved by the previous case, which could otherwise be given back in this one.
    player::resetForTests();
    step(0, [&] { game::invokeNative(kSetMaxWanted, c.cap); });
    world::change("wanted", 2);
    player::Options before = player::options();
    player::options().neverWanted = true;
    step(0, [&] { player::applyOptions(before); });
    EXPECT_EQ(world::wantedLevel(), 0);
    EXPECT_EQ(cap(), 0);
    // Taken again because the options changed since the first copy; this one has Never Wanted on.
    before = player::options();
    player::options().neverWanted = false;
    step(0, [&] { player::applyOptions(before); });
    EXPECT_EQ(cap(), c.back);
  }
}

TEST_F(Player, TheWantedLockUndoesAFourthStarWithinASecond) {
  world::change("wanted", 3);
  player::locks().wanted = true;
  step(0, [] { player::lockWantedChanged(); });
  EXPECT_TRUE(hasNotice("Wanted level locked on 3"));
  // These ticks see the locked level unchanged, so the fourth star arrives between two timed
  // checks instead of meeting the very first one.
  run(3, kFrame, [](double t) { player::tick(t); });
  world::change("wanted", 4);
  const double gained = now();
  double back = -1;
  // Forty frames are about 1.33 s, a little more than the one second allowed. Only the first frame
  // back at 3 is kept.
  run(40, kFrame, [&](double t) {
    player::tick(t);
    if (back < 0 && world::wantedLevel() == 3) back = t;
  });
  ASSERT_GT(back, 0) << "the level never went back to 3";
  EXPECT_LE(back - gained, 1.0 + 1e-6);
  EXPECT_EQ(logLines("player: wanted level 4 while locked: back to 3"), 1);

  // With Never Wanted on, the lock leaves the level alone.
  player::options().neverWanted = true;
  world::change("wanted", 4);
  // Makes the check due on the next tick. Without this the count below could stay at 1 merely
  // because the timer had not run out.
  player::locks().nextWantedCheck = 0;
  step(kFrame, [] { player::tick(now()); });
  EXPECT_EQ(logLines("while locked"), 1);
}

TEST_F(Player, RegenerationAddsEightPerHalfSecondAndWaitsAfterAHit) {
  const game::Entity me = playerPed();
  setHealth(me, 1, 200);
  player::options().fastRegen = true;
  std::vector<int> seen;
  // Eight frames of 0.0625 s make exactly half a second. The first tick heals at once, from 1 to
  // 9, and the passes on frames 9, 17 and 25 give 17, 25 and 33, which is four health calls.
  run(25, 0.0625, [&](double t) {
    player::tick(t);
    seen.push_back(ped(me).health);
  });
  // Passes every 0.5 s: 1, 9, 17, 25 over 1.5 s.
  EXPECT_EQ(seen.front(), 9);
  EXPECT_EQ(seen.back(), 33);
  EXPECT_EQ(count(kSetHealth), 4);

  // Health falls from 33 to 20 between two ticks; that drop is all the regeneration has to
  // recognise a hit by.
  setHealth(me, 20, 200);  // a hit
  worldfx::clear();
  double refill = -1;
  const double hit = now();
  // Sixty frames are 3.75 s, past the 2.5 s limit, so a late refill fails on its time and not for
  // want of frames.
  run(60, 0.0625, [&](double t) {
    player::tick(t);
    if (refill < 0 && ped(me).health > 20) refill = t;
  });
  ASSERT_GT(refill, 0);
  EXPECT_GE(refill - hit, 1.5);
  EXPECT_LE(refill - hit, 2.5);
}

TEST_F(Player, TheVestWaitsForArmourThenTheVestItemThenGivesUp) {
  // Static so that the lambdas below can reach it without a capture; it outlives the test body,
  // hence the clear.
  static std::vector<uint32_t> dressed;
  dressed.clear();
  static player::WardrobeCalls services;
  services.isStoryCharacter = [](const game::Entity&) { return false; };
  services.dressPed = [](const game::Entity&, uint32_t item) { dressed.push_back(item); };
  services.toggleStoryItem = [](uint32_t item) { dressed.push_back(item); };
  player::useWardrobeForTests(&services);
  step(0, [] { player::startArmourVest(); });
  const double start = now();
  double stage2 = -1, done = -1;
  // Thirty seconds of frames cover both waits: about 0.75 s for armour without the item, then 15 s
  // after the item was put on.
  run(600, 0.05, [&](double t) {
    player::tick(t);
    if (stage2 < 0 && player::vestStage() == 2) stage2 = t;
    // Stage 0 also means that no vest is under way, so the end is taken only once stage 2 has been
    // seen.
    if (done < 0 && stage2 > 0 && player::vestStage() == 0) done = t;
  });
  ASSERT_GT(stage2, 0);
  EXPECT_NEAR(stage2 - start, 0.75, 0.3);
  EXPECT_EQ(dressed, (std::vector<uint32_t>{0x63EEBFA8u})) << "the male vest item, once";
  ASSERT_GT(done, 0);
  EXPECT_NEAR(done - stage2, 15.0, 0.3);
  EXPECT_TRUE(hasNotice("No armour: the vest didn't give any within 15 s"));
  EXPECT_EQ(logLines("armour: no armour after the vest, vitals 0:100/100 1:0/0"), 1);
}

TEST_F(Player, TheVestGivesArmourOnceThePedHasSome) {
  step(0, [] { player::startArmourVest(); });
  // Five frames are 0.25 s, well short of the roughly 0.75 s after which the vest item would be
  // tried, so the stage must still be 1.
  run(5, 0.05, [](double t) { player::tick(t); });
  EXPECT_EQ(player::vestStage(), 1);
  set("armour-max", "100");
  run(10, 0.05, [](double t) { player::tick(t); });
  EXPECT_EQ(player::vestStage(), 0);
  EXPECT_TRUE(hasNotice("Armour on: 100 / 100"));
}

// The vest on a story character who already wears it: the put-on job is
// asked once per vest and nothing asks for it again while it is worn.
TEST_F(Player, TheVestNeverTakesAWornVestOff) {
  static std::vector<uint32_t> worn;
  static int asks = 0;
  worn = {0x63EEBFA8u};
  asks = 0;
  static player::WardrobeCalls services;
  services.isStoryCharacter = [](const game::Entity&) { return true; };
  // This double only ever adds the item, so a repeated request shows in asks and not in worn.
  services.toggleStoryItem = [](uint32_t item) {
    ++asks;
    if (std::find(worn.begin(), worn.end(), item) == worn.end()) worn.push_back(item);
  };
  services.dressPed = [](const game::Entity&, uint32_t) { ADD_FAILURE() << "the story character is dressed by its job"; };
  player::useWardrobeForTests(&services);
  for (int press = 0; press < 2; ++press) {
    step(0, [] { player::startArmourVest(); });
    // 340 frames are 17 s, longer than both waits together (about 15.75 s), so the first vest has
    // ended before the second press.
    run(340, 0.05, [](double t) { player::tick(t); });
  }
  EXPECT_EQ(asks, 2) << "one put-on request per vest";
  EXPECT_EQ(worn, (std::vector<uint32_t>{0x63EEBFA8u}));
}

TEST_F(Player, TheFallGuardRecoversAfterFourMetresNotThree) {
  set("physics", "1");
  player::options().noRagdoll = true;
  struct Case {
    const char* lift;
    int recoveries;
  };
  // The two heights sit on either side of the limit: a 3 m lift must pass without a recovery, and
  // a 4 m lift must give exactly one.
  for (const Case c : {Case{"3", 0}, Case{"4", 1}}) {
    SCOPED_TRACE(c.lift);
    // Lets the guard see the ped standing before the lift, so each case begins from the ground.
    run(3, kFrame, [](double t) { player::tick(t); });
    worldfx::clear();
    set("lift", c.lift);
    double landed = -1, cleared = -1;
    run(90, kFrame, [&](double t) {
      player::tick(t);
      // The ground is at height 30 here; the first frame at or below it counts as the landing.
      if (landed < 0 && ped(playerPed()).pos[2] <= 30.0f) landed = t;
      if (cleared < 0 && count(kClearTasksNow) > 0) cleared = t;
    });
    ASSERT_GT(landed, 0);
    EXPECT_EQ(count(kClearTasksNow), c.recoveries);
    if (c.recoveries) {
      // The recovery comes at least 0.1 s after landing. The small tolerance absorbs rounding in
      // the summed frame times.
      EXPECT_GE(cleared - landed, 0.1 - 1e-6);
      EXPECT_LE(cleared - landed, 0.2);
    }
  }
}

// Heights put straight on the ped, frame by frame: two 4 m drops with the
// second landing 0.1 s after the first recovery.
TEST_F(Player, TheFallGuardWaitsItsCoolDownBeforeASecondRecovery) {
  player::options().noRagdoll = true;
  const game::Entity me = playerPed();
  const double dt = 0.025;
  std::vector<double> recoveries;
  // Places the ped, runs one tick and compares the count of clear-task calls on either side, which
  // ties each recovery to the time of its own frame.
  auto frameAt = [&](float z) {
    setPos(me, 100, -200, z);
    const int before = count(kClearTasksNow);
    step(dt, [] { player::tick(now()); });
    if (count(kClearTasksNow) > before) recoveries.push_back(now());
  };
  for (float z : {30.0f, 34.0f, 33.0f, 31.0f}) frameAt(z);
  // Stops at the first recovery, so the second drop starts on the very next frame and falls well
  // inside the cool-down.
  for (int i = 0; i < 6 && recoveries.empty(); ++i) frameAt(30.0f);
  ASSERT_EQ(recoveries.size(), 1u);
  for (float z : {34.0f, 32.0f}) frameAt(z);
  // Thirty frames are 0.75 s on the ground, enough to outlast the 0.35 s cool-down and to show a
  // third recovery if one came.
  for (int i = 0; i < 30; ++i) frameAt(30.0f);
  ASSERT_EQ(recoveries.size(), 2u);
  EXPECT_GE(recoveries[1] - recoveries[0], 0.35 - 1e-9);
  // Ticks are 0.025 s apart, so the second recovery may come up to two frames after the cool-down
  // ends.
  EXPECT_LE(recoveries[1] - recoveries[0], 0.35 + 2 * dt);
}

// ---- the cash and BuckMe locks, against a wallet double ----

struct Wallet {
  // The counters tell the three ways of putting money back apart; a test assigns a fresh Wallet to
  // zero them.
  int64_t cash = 500;
  int64_t bank = 1000, bankLimit = 1000000;
  int setCalls = 0, payCalls = 0, buckMeCalls = 0;
};
Wallet g_wallet;

// Installs calls that work on g_wallet. The table is static because its address is handed over and
// used by later ticks and jobs. Cash is also written to the wallet-cash setting, so that a later
// tick finds the amount put back; tests change that setting directly to stand for spending.
void useWallet() {
  static player::WalletCalls s;
  s.available = [](std::string*) { return true; };
  s.setCash = [](int64_t amount, int64_t*, int64_t*, int) {
    ++g_wallet.setCalls;
    g_wallet.cash = amount;
    set("wallet-cash", std::to_string(amount).c_str());
    return 0;
  };
  s.canPayCharacter = [](std::string*) { return true; };
  // Sets the cash to the amount instead of adding to it, which comes to the same for the empty
  // wallet this call refills.
  s.payCharacter = [](const game::Entity&, int64_t amount, int64_t*, int64_t*) {
    ++g_wallet.payCalls;
    g_wallet.cash = amount;
    set("wallet-cash", std::to_string(amount).c_str());
    return 0;
  };
  s.balances = [](int64_t out[4]) {
    out[0] = g_wallet.cash, out[1] = g_wallet.bank, out[2] = out[3] = 0;
    return 0;
  };
  s.canPayBuckMe = [](std::string*) { return true; };
  s.payBuckMe = [](int64_t amount, int64_t*, int64_t* after) {
    ++g_wallet.buckMeCalls;
    const int64_t want = g_wallet.bank + amount;
    // A payment over the limit still fills the account and reports 11. With 900 in the bank, a
    // limit of 1500 and 1100 paid in, want is 2000, the bank ends at 1500 and the result is 11.
    g_wallet.bank = want > g_wallet.bankLimit ? g_wallet.bankLimit : want;
    *after = g_wallet.bank;
    return want > g_wallet.bankLimit ? 11 : 0;
  };
  player::useWalletForTests(&s);
}

// Ticks only queue the paid refills. This empties the queue in one visit to the game thread with
// the clock standing still.
void runJobs() { step(0, [] { while (jobs::runNext()) {} }); }

TEST_F(Player, LockCashSetsItBackAndRefillsAnEmptyWalletOnce) {
  g_wallet = Wallet{};
  useWallet();
  set("wallet-cash", "0");
  player::locks().cash = true;
  step(0, [] { player::lockCashChanged(); });
  EXPECT_FALSE(player::locks().cash) << "an empty wallet can't be locked";
  EXPECT_TRUE(hasNotice("Cash can't be locked now"));

  set("wallet-cash", "500");
  player::locks().cash = true;
  step(0, [] { player::lockCashChanged(); });
  ASSERT_TRUE(player::locks().cash);
  EXPECT_TRUE(hasNotice("Cash locked on $500"));

  set("wallet-cash", "320");  // spent
  run(3, kFrame, [](double t) { player::tick(t); });
  // No job has been run, so this put-back happened within the tick itself.
  EXPECT_EQ(g_wallet.setCalls, 1);
  EXPECT_EQ(logLines("player: cash 320 while locked: back to 500"), 1);

  set("wallet-cash", "-1");  // no cash item: a paid refill, queued once until it runs
  // Ninety ticks pass while the job waits. The busy flag stays set until the job has run, and the
  // single queued job shows that later ticks add no more.
  run(3 * 30, kFrame, [](double t) { player::tick(t); });
  EXPECT_TRUE(player::locks().cashBusy);
  EXPECT_EQ(jobs::queued(), 1u);
  runJobs();
  EXPECT_EQ(g_wallet.payCalls, 1);
  EXPECT_FALSE(player::locks().cashBusy);
  EXPECT_EQ(logLines("player: locked cash was empty: paid 500 back in (ok)"), 1);
}

TEST_F(Player, AFullBuckMeAccountLowersTheLockAndWaitsTenSeconds) {
  g_wallet = Wallet{};
  g_wallet.bank = 1000;
  g_wallet.bankLimit = 1500;
  useWallet();
  player::locks().buckMe = true;
  step(0, [] { player::lockBuckMeChanged(); });
  EXPECT_EQ(player::locks().buckMeAmount, 1000);
  player::locks().buckMeAmount = 2000;  // as if the Cash & Bank page moved it
  g_wallet.bank = 900;
  step(kFrame, [] { player::tick(now()); });
  // The job has to bring 900 up to 2000, but the account stops at 1500, so the lock comes down to
  // 1500.
  runJobs();
  EXPECT_EQ(g_wallet.buckMeCalls, 1);
  EXPECT_EQ(player::locks().buckMeAmount, 1500) << "lowered to what the account holds";
  EXPECT_EQ(logLines("player: BuckMe 900 while locked on 2000: now 1500 (the account is full for now"), 1);

  // Below the lowered lock again, so a put-back is wanted at once and only the wait after the
  // failure holds it off.
  g_wallet.bank = 1200;
  const double failed = now();
  double retried = -1;
  run(14 * 30, kFrame, [&](double t) {
    player::tick(t);
    // Looked at after each tick, so the time kept is that of the frame in which the retry was
    // queued. It pays 300 to reach 1500, which fits, and no further call follows.
    if (jobs::queued() > 0) {
      if (retried < 0) retried = t;
      while (jobs::runNext()) {}
    }
  });
  ASSERT_GT(retried, 0);
  EXPECT_GE(retried - failed, 10.0 - 1e-6);
  EXPECT_EQ(g_wallet.buckMeCalls, 2);
}

// Experimental Options off during play: neither money lock holds anything
// (what is spent stays spent); the rows stay on, and on again each lock holds
// the amount it was locked on.
TEST_F(Player, ExperimentalOptionsOffHoldNeitherMoneyLock) {
  struct Case {
    const char* row;
    // A pointer to the lock's own switch lets one loop body serve both rows.
    bool player::Locks::*lock;
    void (*changed)();
    void (*spend)();
    int (*putBacks)();
  };
  const Case cases[] = {
      {"Lock Cash", &player::Locks::cash, player::lockCashChanged, [] { set("wallet-cash", "320"); },
       [] { return g_wallet.setCalls; }},
      {"Lock BuckMe", &player::Locks::buckMe, player::lockBuckMeChanged, [] { g_wallet.bank = 400; },
       [] { return g_wallet.buckMeCalls; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Run by hand for each row, so the second lock starts from reset features and a new log mark;
    // without it the first row's log lines would count for both.
    SetUp();
    g_wallet = Wallet{};
    useWallet();
    set("wallet-cash", "500");
    player::locks().*c.lock = true;
    step(0, c.changed);
    ASSERT_TRUE(player::locks().*c.lock);

    ui::experimentalOptions = false;
    c.spend();
    // Four seconds of ticks with the money already spent give a lock every chance to act before
    // the zero is checked.
    run(4 * 30, kFrame, [](double t) { player::tick(t); });
    runJobs();
    EXPECT_EQ(c.putBacks(), 0) << "nothing put back while they are off";
    EXPECT_EQ(logLines("while locked"), 0);
    EXPECT_TRUE(player::locks().*c.lock) << "the row stays on";

    ui::experimentalOptions = true;
    run(3 * 30, kFrame, [](double t) { player::tick(t); });
    runJobs();
    // One put-back is enough: cash returns from 320 to 500, or BuckMe from 400 to 1000, and later
    // ticks then find the locked amount in place.
    EXPECT_EQ(c.putBacks(), 1) << "held again";
    TearDown();
  }
}

// Turn Everything Off with the wanted, cash and BuckMe locks on: the locks go
// off, and what the game does next stays.
TEST_F(Player, TurnEverythingOffSwitchesTheLocksOff) {
  g_wallet = Wallet{};
  useWallet();
  set("wallet-cash", "500");
  world::change("wanted", 3);
  player::Locks& l = player::locks();
  l.wanted = l.cash = l.buckMe = true;
  // Each changed call takes the present value as the one to hold, so all three locks hold real
  // amounts before they are switched off.
  step(0, [] {
    player::lockWantedChanged();
    player::lockCashChanged();
    player::lockBuckMeChanged();
  });
  ASSERT_TRUE(l.wanted && l.cash && l.buckMe);
  criminal::character(0).locked = criminal::character(1).locked = true;
  relation::state().locked = true;
  *heat::clothingIcon() = *heat::vehicleIcon() = false;
  step(0, [] { app::allOff(); });
  EXPECT_FALSE(l.wanted);
  EXPECT_FALSE(l.cash);
  EXPECT_FALSE(l.buckMe);
  EXPECT_FALSE(criminal::character(0).locked);
  EXPECT_FALSE(criminal::character(1).locked);
  EXPECT_FALSE(relation::state().locked);
  EXPECT_TRUE(*heat::clothingIcon() && *heat::vehicleIcon() && *heat::appearanceIcon());
  // With -1 no amount is held; an old 500 left here could be put back later.
  EXPECT_EQ(l.cashAmount, -1);
  EXPECT_EQ(l.buckMeAmount, -1);
  // Each value now differs from what was locked, so a lock still working would show as a changed
  // level, a wallet call or a log line.
  world::change("wanted", 5);
  set("wallet-cash", "320");
  g_wallet.bank = 400;
  run(3 * 30, kFrame, [](double t) { player::tick(t); });
  runJobs();
  EXPECT_EQ(world::wantedLevel(), 5);
  EXPECT_EQ(g_wallet.setCalls, 0);
  EXPECT_EQ(g_wallet.buckMeCalls, 0);
  EXPECT_EQ(logLines("while locked"), 0);
  // Switched on again, a lock takes what the game holds then.
  l.cash = true;
  step(0, [] { player::lockCashChanged(); });
  // The new lock takes 320, the cash at this moment, and not the 500 held before.
  EXPECT_EQ(l.cashAmount, 320);
}

TEST_F(Player, MoneyTextGroupsThousands) {
  EXPECT_EQ(player::moneyText(0), "$0");
  EXPECT_EQ(player::moneyText(1000), "$1,000");
  EXPECT_EQ(player::moneyText(1234567), "$1,234,567");
  EXPECT_EQ(player::moneyText(999999999), "$999,999,999");
}

TEST_F(Player, TurnOffPutsEverySwitchBackAndGivesTheClearingCapBack) {
  player::options().godMode = player::options().invisible = player::options().freeze = true;
  player::options().runSpeed = 3.0f;
  // The switches must have reached the ped first, or the checks after turnOff would pass on a ped
  // that was never changed.
  run(2, kFrame, [](double t) { player::tick(t); });
  EXPECT_FALSE(ped(playerPed()).visible);
  // Stands for a cap set aside while the wanted level is being cleared. Turning off must hand 4
  // back to the game and return the field to -1, so that it is not given back twice.
  player::wanted().clearingCap = 4;
  step(0, [] { player::turnOff(); });
  const Ped p = ped(playerPed());
  EXPECT_FALSE(p.invincible);
  EXPECT_TRUE(p.visible);
  EXPECT_FALSE(p.frozen);
  EXPECT_EQ(player::options().runSpeed, 1.0f);
  EXPECT_EQ(cap(), 4);
  EXPECT_EQ(player::wanted().clearingCap, -1);
  EXPECT_EQ(player::wanted().turnOffCount, 1);
}

// Before the copy goes: what the next copy will not restore goes back to its
// start, on the ped too; what it restores stays on as it is.
const void* g_kept[4];
// Compares addresses, not contents, so two switches that are both true stay distinct. Empty slots
// are skipped, and a null pointer is therefore never kept.
bool kept(const void* value) {
  for (const void* k : g_kept)
    if (k && k == value) return true;
  return false;
}

TEST_F(Player, BeforeTheCopyGoesWhatTheNextCopyWontRestoreIsOff) {
  struct Case {
    const char* what;
    bool keepGod, keepInvisible, keepRunSpeed;
  };
  const Case cases[] = {
      {"nothing restored (Remember Options off)", false, false, false},
      {"God Mode and Run Speed restored", true, false, true},
      {"Invisible restored", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player::Options& o = player::options();
    // Freeze and policeIgnore never get a slot below, so they must go off in each of the cases.
    o.godMode = o.invisible = o.freeze = o.policeIgnore = true;
    o.runSpeed = 3.0f;
    // The slots point at the live options themselves, since those are the addresses turnOffExcept
    // is expected to ask about.
    g_kept[0] = c.keepGod ? &o.godMode : nullptr;
    g_kept[1] = c.keepInvisible ? &o.invisible : nullptr;
    g_kept[2] = c.keepRunSpeed ? &o.runSpeed : nullptr;
    run(2, kFrame, [](double t) { player::tick(t); });
    // Confirms the effects are on the ped, so that finding them gone afterwards means
    // turnOffExcept took them off.
    ASSERT_TRUE(ped(playerPed()).invincible && ped(playerPed()).frozen);
    step(0, [] { player::turnOffExcept(kept); });
    const Ped p = ped(playerPed());
    EXPECT_EQ(o.godMode, c.keepGod);
    EXPECT_EQ(p.invincible, c.keepGod);
    EXPECT_EQ(o.invisible, c.keepInvisible);
    // Visibility is the reverse of the switch: a kept Invisible leaves the ped unseen.
    EXPECT_EQ(p.visible, !c.keepInvisible);
    EXPECT_FALSE(o.freeze) << "Freeze Player is never remembered";
    EXPECT_FALSE(p.frozen);
    EXPECT_FALSE(o.policeIgnore);
    EXPECT_EQ(o.runSpeed, c.keepRunSpeed ? 3.0f : 1.0f);
    TearDown();
  }
  g_kept[0] = g_kept[1] = g_kept[2] = nullptr;
}
}  // namespace
