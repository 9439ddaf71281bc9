// settings.ini, key bindings and Remember Options in the stand-in game, with
// the driver build's echo page (each row calls TEST_ECHO with its number).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "e2e.h"
// after windows.h
#include <tlhelp32.h>

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
void install(const e2e::Game& g, const char* asi, const std::string& settings) {
  e2e::installMenu(g, e2e::winPath(asi), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", settings);
}

}  // namespace

// Load steps 12 to 15: refused keys and combos in the log, in their order.
TEST(SettingsFile, LoadLogLines) {
  e2e::Game g = e2e::makeGame("services-settings", {});
  e2e::copyFile(e2e::testgameFile("larp.exe"), g.dir + L"\\vodka.exe");
  install(g, MENU_ASI,
          "holiday_2026=1\nnoclip_key=W\nmenu_key=none\nclean_pad=RB+Right\nsearch_pad=RB+Left\nghost_key=F5\n"
          "reload_plugins_key=F3\nkeybind.1=Alt+J|none|0|1|driver_echo|Echo Action|Driver Echo\n");
  e2e::Run r = e2e::run(g, L"vodka.exe", L"--load-hook --frames 100000 --fps 60", 120000, L"", "opens the menu");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  int at = 0;
  for (const char* line : {
           "[Lumicade] settings: menu_key = none is not a key Lumicade can use; using F4",
           "[Lumicade] settings: noclip_key = w is not a key Lumicade can use; using F11",
           "[Lumicade] settings: clean_pad = rb+right is not two pad buttons Lumicade knows; none",
           "[Lumicade] settings: search_pad = RB+Left is Open / Close Menu's too; none",
           "[Lumicade] settings: ghost_key = F5 is Vodka's Force On-Foot toggle; using F2 instead",
           "[Lumicade] keybinds: 1 binding(s) loaded",
           "[Lumicade] remember: on, 0 option(s) in settings.ini",
           "): F4 opens the menu",
       }) {
    const int i = find(log, line, at);
    EXPECT_GE(i, 0) << "missing after line " << at << ": " << line;
    if (i >= 0) at = i + 1;
  }
  EXPECT_EQ(count(log, "reload_plugins_key"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// A remembered toggle comes back 5 s after the player ped first exists, with
// its change action (TEST_ECHO row 1) and one notice.
TEST(RememberOptions, RestoredAfterThePlayerPedAppears) {
  e2e::Game g = e2e::makeGame("services-remember", {});
  install(g, DRIVER_ASI, "holiday_2026=1\nremember.driver_echo.Echo Toggle=1\nremember.driver_echo.Echo Int=500\n"
                         "remember.driver_echo.Echo List=1|Rain\nkept_key=1\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt", "wait 1\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60 --world-at 1 player 0 "
                        L"--world-at 200 player 1", 120000, L"", "option(s) restored");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "[Lumicade] remember: on, 3 option(s) in settings.ini"), 0);
  EXPECT_GE(find(log, "[Lumicade] remember: driver_echo.Echo Toggle = 1"), 0);
  EXPECT_GE(find(log, "[Lumicade] remember: driver_echo.Echo Int = 500"), 0);
  EXPECT_GE(find(log, "[Lumicade] remember: driver_echo.Echo List = 1|Rain"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: echo row 1"), 0) << "the toggle's change action";
  EXPECT_GE(find(log, "[Lumicade] driver: echo row 4"), 0);
  EXPECT_GE(find(log, "[Lumicade] remember: 3 option(s) restored"), 0);
  EXPECT_GE(find(log, "[Lumicade] Restored 3 options from last time (Settings > Remember Options)"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// The first frame (from the input start) in which the game saw the key, or
// the number of frames it saw it in; -1 never.
long long seen(const std::vector<std::string>& dump, int vk, const char* field) {
  char text[32];
  snprintf(text, sizeof text, "key-seen 0x%02X ", vk);
  const int i = find(dump, text);
  if (i < 0) return -1;
  const size_t at = dump[i].find(field);
  return at == std::string::npos ? -1 : atoll(dump[i].c_str() + at + strlen(field));
}

// Alt+J runs the bound row once per press with the menu closed; J alone does
// not. Keep From Game: with the layer's keyboard filter the game never sees
// the J of Alt+J (only the J pressed alone); without one the one log line
// says so and the binding still runs.
TEST(KeyBindings, AltJRunsItsRowWithTheMenuClosed) {
  e2e::Game g = e2e::makeGame("services-keybinds", {});
  install(g, DRIVER_ASI,
          "holiday_2026=1\nkeybind.1=Alt+J|none|1|1|driver_echo|Echo Action|Driver Echo\n"
          "keybind.2=K|none|0|0|driver_echo|Echo Toggle|Driver Echo\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt", "wait 1\n");
  std::string keys;
  auto at = [&](int frame, int vk, bool down) {
    keys += "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
  };
  at(10, VK_MENU, true), at(12, 'J', true), at(16, 'J', false), at(18, VK_MENU, false);
  // J alone well after the filter's 400 ms hold of the J of Alt+J has run out.
  at(70, 'J', true), at(74, 'J', false);
  at(120, VK_MENU, true), at(122, 'J', true), at(126, 'J', false), at(128, VK_MENU, false);
  at(150, 'K', true), at(154, 'K', false);
  writeText(g.dir + L"\\keys.txt", keys);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeServices-", {"opens the menu"}, stop, started);
  });
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeServices --end-after 220 "
                        L"--scenario keys.txt",
                        120000);
  stop = true;
  starter.join();
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(started);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_EQ(count(log, "[Lumicade] keybinds: Alt+J -> Driver Echo > Echo Action"), 2);
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 0"), 2) << "once per press, not for J alone";
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 1"), 1) << "K, the end marker";
  const int noFilter =
      count(log, "keybinds: no keyboard filter in this layer: Keep From Game can't keep J from the game");
  EXPECT_LE(noFilter, 1);
  const long long firstJ = seen(dump, 'J', " first ");
  if (noFilter == 0) {
    EXPECT_GE(firstJ, 70) << "the J of Alt+J is kept from the game";
    EXPECT_LT(firstJ, 120);
  } else {
    EXPECT_GE(firstJ, 0) << "without a filter the game gets J too";
    EXPECT_LT(firstJ, 70);
  }
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

namespace {
// A driver run that ends at "driver: done"; false (the test skipped) when
// this build has no key capture.
bool driverRun(const char* name, const std::string& settings, const std::string& actions, e2e::Game* out,
               std::vector<std::string>* log) {
  *out = e2e::makeGame(name, {});
  install(*out, DRIVER_ASI, settings);
  writeText(out->mods() + L"\\Lumicade\\driver.txt", actions);
  e2e::Run r = e2e::run(*out, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 120000, L"", "driver: done");
  EXPECT_FALSE(r.timedOut);
  *log = e2e::hookLog(*out);
  EXPECT_EQ(count(*log, "driver: stopped"), 0) << e2e::joined(*log);
  return find(*log, "driver: key capture on") >= 0;
}
}  // namespace

// Hotkey rows through the real capture: an automatic hotkey moves, an
// explicit one refuses, Esc on the menu's row, a binding's key, Clear, and the
// hook's reload key written to Torvalen.ini.
TEST(MenuDriverHotkeys, CaptureRefusalsAndTheReloadKey) {
  e2e::Game g;
  std::vector<std::string> log;
  const bool capture = driverRun("services-hotkeys", "holiday_2026=1\nkeybind.1=Alt+J|none|0|1|driver_echo|Echo Action|Driver Echo\n",
                                 "open\n"
                                 "go Driver Hotkeys > Noclip\nkey 120\nwait 3\n"
                                 "go Driver Hotkeys > Ghost Observer\nkey 120\nwait 3\n"
                                 "go Driver Hotkeys > Ghost Observer\nkey 74\nwait 3\n"
                                 "go Driver Hotkeys > Open / Close Menu\nkey 27\nwait 3\n"
                                 "right\nwait 3\n"
                                 "go Driver Hotkeys > Reload Plugins\nkey 121\nwait 3\n",
                                 &g, &log);
  if (!capture) GTEST_SKIP() << "no key capture in this build";
  int at = 0;
  for (const char* line : {
           "[Lumicade] Noclip: F9 (Ghost Observer moves to ",
           "[Lumicade] F9 is already Noclip: change that one first",
           "[Lumicade] Alt+J runs Driver Echo > Echo Action: change that key binding first",
           "[Lumicade] Open / Close Menu: back to F7 (the menu always has a key)",
           "[Lumicade] Open / Close Menu cleared: F7 (auto) / RB+Left",
           "[Lumicade] hotkeys: Torvalen's plugin reload: Insert -> F10",
           "[Lumicade] Reload Plugins: F10 (kept in Torvalen.ini)",
       }) {
    const int i = find(log, line, at);
    EXPECT_GE(i, 0) << "missing after line " << at << ": " << line;
    if (i >= 0) at = i + 1;
  }
  auto ini = e2e::lines(g.mods() + L"\\Torvalen.ini", false);
  EXPECT_GE(find(ini, "reload_key=F10"), 0) << e2e::joined(ini);
  auto settings = e2e::lines(g.mods() + L"\\Lumicade\\settings.ini", false);
  EXPECT_GE(find(settings, "noclip_key=F9"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// Add Binding: pick a row, press Alt+J; with the menu closed each Alt+J runs
// the row once (TEST_ECHO row 1); a binding on Insert keeps Reload Plugins on
// F10 when it is cleared.
TEST(MenuDriverBindings, PickCaptureAndFire) {
  e2e::Game g;
  std::vector<std::string> log;
  const bool capture = driverRun("services-bindings", "holiday_2026=1\n",
                                 "open\n"
                                 "go Driver Hotkeys > Reload Plugins\nkey 121\nwait 3\n"
                                 "go Driver Hotkeys > Key Bindings > Add Binding\nwait 2\n"
                                 "go Driver Echo > Echo Toggle\nwait 2\nchord 18 74\nwait 3\n"
                                 "go Driver Hotkeys > Key Bindings > Add Binding\nwait 2\n"
                                 "go Driver Echo > Echo Info\nwait 2\n"
                                 "go Driver Hotkeys > Key Bindings > Add Binding\nwait 2\n"
                                 "go Driver Echo > Echo Not In Build\nwait 2\n"
                                 "go Driver Hotkeys > Key Bindings > Add Binding\nwait 2\n"
                                 "go Driver Echo > Echo Action\nwait 2\nkey 45\nwait 3\n"
                                 "go Driver Hotkeys\ndown 3\nright\nwait 3\n"
                                 "close\nwait 3\nchord 18 74\nwait 3\nchord 18 74\nwait 3\n",
                                 &g, &log);
  if (!capture) GTEST_SKIP() << "no key capture in this build";
  int at = 0;
  for (const char* line : {
           "[Lumicade] Go to the row you want, on any page, and press Enter",
           "[Lumicade] Press the key for Driver Echo > Echo Toggle",
           "[Lumicade] keybinds: Alt+J runs Driver Echo > Echo Toggle (driver_echo|Echo Toggle)",
           "[Lumicade] Alt+J now runs Driver Echo > Echo Toggle",
           "[Lumicade] Echo Info can't be bound: it only shows something",
           "[Lumicade] Echo Not In Build: not available in this game build",
           "[Lumicade] Insert now runs Driver Echo > Echo Action",
           "[Lumicade] Insert runs Driver Echo > Echo Action: Reload Plugins keeps its key",
           "[Lumicade] keybinds: Alt+J -> Driver Echo > Echo Toggle",
           "[Lumicade] keybinds: Alt+J -> Driver Echo > Echo Toggle",
       }) {
    const int i = find(log, line, at);
    EXPECT_GE(i, 0) << "missing after line " << at << ": " << line;
    if (i >= 0) at = i + 1;
  }
  EXPECT_EQ(count(log, "[Lumicade] driver: echo row 1"), 2) << "once per Alt+J with the menu closed";
  EXPECT_EQ(count(log, "[Lumicade] Press the key for Driver Echo > Echo Info"), 0) << "no capture for a refused row";
  auto settings = e2e::lines(g.mods() + L"\\Lumicade\\settings.ini", false);
  EXPECT_GE(find(settings, "keybind.1=Alt+J|none|0|1|driver_echo|Echo Toggle|Driver Echo"), 0)
      << e2e::joined(settings);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// With 30 bindings Add Binding refuses and arms no pick.
TEST(MenuDriverBindings, AtMostThirty) {
  std::string settings = "holiday_2026=1\n";
  for (int i = 1; i <= 30; ++i)
    settings += "keybind." + std::to_string(i) + "=none|none|0|1|driver_echo|Echo Action|Driver Echo\n";
  e2e::Game g;
  std::vector<std::string> log;
  driverRun("services-thirty", settings, "open\ngo Driver Hotkeys > Key Bindings > Add Binding\nwait 2\n", &g, &log);
  EXPECT_GE(find(log, "[Lumicade] keybinds: 30 binding(s) loaded"), 0);
  EXPECT_GE(find(log, "[Lumicade] At most 30 key bindings: delete one first"), 0);
  EXPECT_EQ(count(log, "Go to the row you want"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
