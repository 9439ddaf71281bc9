// The Item Spawner and Cash & Bank in the stand-in game through the real
// loader and hook: a give through the game's transaction, Missing Only, and
// a payment and a set through the wallet's placed code.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(ItemsDriver, CoffeeLandsThroughTheTransactionAndCashMovesThroughTheWallet) {
  e2e::Game g = e2e::makeGame("items-wallet", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  // Food & Drink is the ninth category, ten rows below Amount.
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go Spawner > Item Spawner > Food & Drink\n"
                 "wait-rows 3\n"
                 "back\n"
                 "up 10\n"
                 "right 2\n"
                 "down 10\n"
                 "select\n"
                 "wait-rows 3\n"
                 "select\n"
                 "wait-log items: add 08C43C79 x3 through the game's transaction: committed (3 in, 0 without a slot)\n"
                 "wait-log Coffee: in your inventory\n"
                 "go Spawner > Item Spawner > Missing Only\n"
                 "go Spawner > Item Spawner > Food & Drink\n"
                 "wait-rows 1\n"
                 "go Player > Cash & Bank > Add Cash\n"
                 "wait-log wallet: paid\n"
                 "wait 30\n"
                 "go Player > Cash & Bank > Set Cash\n"
                 "wait-log wallet: wallet set\n"
                 "wait 5\n");
  std::atomic<bool> stop{false}, done{false};
  // Polls every 20 ms. done is set only if the event could be set too, so a failed signal is tried
  // again on the next round. The flags are atomic because two threads use them.
  std::thread ender([&] {
    while (!stop && !done) {
      if (find(e2e::hookLog(g), "driver: done") >= 0 && e2e::setProcessEvent(L"testgame.exe", L"Local\\LumicadeItems-"))
        done = true;
      Sleep(20);
    }
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --fps 60 --frames 200000 --input-start-event LumicadeItems --end-after 3 "
                              L"--story inv-catalogue 1 --story wallet-cash 1000",
                              150000);
  // Ends the polling when the game stopped without the driver's last line; otherwise join would
  // wait forever.
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  // A wait in the script that ran out would show up as one of these two lines.
  EXPECT_EQ(count(log, "wait-log: no line with"), 0);
  EXPECT_EQ(count(log, "wait-rows/wait-value: the page never showed it"), 0);
  EXPECT_EQ(count(log, "[Lumicade] items: add 08C43C79 x3 through the game's transaction: committed (3 in, 0 without a slot)"), 1);
  EXPECT_GE(find(dump, "inventory 7 holds 08C43C79 x3"), 0);
  EXPECT_GE(find(dump, "wallet landed 08C43C79 x3"), 0);
  EXPECT_GE(find(log, "[Lumicade] wallet: paid "), 0);
  EXPECT_GE(find(log, "[Lumicade] wallet: wallet set "), 0);
  // The records and the getters agree with the last set.
  const int records = find(dump, "wallet records wallet "), getters = find(dump, "wallet getters cash ");
  EXPECT_GE(records, 0);
  EXPECT_GE(getters, 0);
  if (records >= 0 && getters >= 0) {
    const std::string& line = dump[(size_t)records];
    // The prefix "wallet records wallet " is 22 characters long, so the amount starts at index 22
    // and runs to the next space: "wallet records wallet 1500 ..." gives "1500".
    const std::string cash = line.substr(22, line.find(' ', 22) - 22);
    // rfind from position 0 is a starts-with test. The space after the amount keeps 150 from
    // matching 1500.
    EXPECT_EQ(dump[(size_t)getters].rfind("wallet getters cash " + cash + " ", 0), 0u) << dump[(size_t)getters];
  }
  EXPECT_GE(find(dump, "wallet hud total "), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
