// Story cash through the hook in the stand-in game under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(CashE2e, AddStoryCashRaisesTheStandInsCash) {
  e2e::Game g = e2e::makeGame("cash", {"cashier"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 300 --fps 200 --story cash 1000");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "cashier: cash 1"), 0);
  EXPECT_EQ(count(log, "cash: cheat object 0x"), 1);
  EXPECT_NE(find(dump, "story cash 251000 cash-calls 1 "), -1) << e2e::joined(dump);
  // From the plugin's own thread: refused before anything is looked at.
  EXPECT_GE(find(log, "cashier: off thread 0"), 0);
  EXPECT_EQ(count(log, "addStoryCash: refused off the script thread"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(CashE2e, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const wchar_t* exe;
    const wchar_t* args;
    const char* line;
  } cases[] = {
      {"cash-unknown", L"testgame-unknown.exe", L"", "addStoryCash: cash does not know this game build's programs"},
      {"cash-nospace", L"testgame.exe", L" --drop-pattern old_space",
       "addStoryCash: cash is off: engine pattern old_space, young_space not found in this game (see Torvalen.log)"},
      {"cash-nomenu", L"testgame.exe", L" --story cheat-menu-at -1",
       "addStoryCash: no cheat menu object in the script heaps"},
      {"cash-hang", L"testgame.exe", L" --story cash-mode hang",
       "addStoryCash: script function 0x40FF1 did not return: the script thread is suspect (reload the game)"},
  };
  for (const Case& c : cases) {
    e2e::Game g = e2e::makeGame(c.name, {"cashier"});
    // The run ends a few frames after the cashier's answer, with the dump (a
    // loaded machine may start the plug-in's script late).
    std::atomic<bool> stop{false}, done{false};
    std::thread ender([&] {
      e2e::setEventOnceLogged(g, c.exe, L"Local\\CashRefusal-", {"cashier: cash 0"}, stop, done);
    });
    e2e::Run r = e2e::run(g, c.exe,
                          std::wstring(L"--load-hook --frames 100000 --fps 200 --story cash 1000 "
                                       L"--input-start-event CashRefusal --end-after 3") +
                              c.args,
                          120000);
    stop = true;
    ender.join();
    ASSERT_FALSE(r.timedOut) << c.name;
    EXPECT_TRUE(done) << c.name;
    auto log = e2e::hookLog(g);
    EXPECT_GE(find(log, "cashier: cash 0"), 0) << c.name << e2e::joined(log);
    EXPECT_EQ(count(log, c.line), 1) << c.name << e2e::joined(log);
    // Nothing reached the cash function but the one that never returned.
    const bool hang = std::string(c.name) == "cash-hang";
    EXPECT_NE(find(e2e::dump(g), hang ? "story cash 1000 cash-calls 1 " : "story cash 1000 cash-calls 0 "), -1)
        << c.name;
    if (hang) EXPECT_EQ(count(log, "flow: script_call did not return (state 1): the script thread is suspect"), 1);
  }
}
