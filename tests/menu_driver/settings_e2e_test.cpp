// The settings pages walked by the driver in the stand-in game: the self
// test, Reload Data Files, Turn Everything Off and Unload.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// Times a native was called with these words, from the dump's call lines.
long long times(const std::vector<std::string>& dump, const char* native, const std::string& words) {
  // The first matching line decides; later ones are not added up. The words must end the line, so
  // the count stands before them: a line ending "times 3 words 3E800000" gives 3.
  for (const std::string& l : dump) {
    // The blanks on both sides of the native's name keep a longer name that merely contains it
    // from matching.
    if (l.rfind("call ", 0) != 0 || l.find(std::string(" ") + native + " ") == std::string::npos) continue;
    const size_t w = l.find(" words");
    // What follows " words" (six characters) must be the same to the end of the line, not just
    // begin alike. Empty words ask for a call without arguments, whose line ends right there.
    if (w == std::string::npos || l.substr(w + 6) != (words.empty() ? "" : " " + words)) continue;
    const size_t t = l.find(" times ");
    return t == std::string::npos ? 0 : atoll(l.c_str() + t + 7);
  }
  // No such call gives 0, the same as a matching line without a count, so a check for at least 1
  // fails either way.
  return 0;
}
}  // namespace

// The self test runs first; then the data files are read again, slow motion
// goes on and Turn Everything Off puts the game's time scale back; after
// Unload the menu key reaches the game and opens nothing.
TEST(SettingsDriver, SelfTestReloadTurnEverythingOffAndUnload) {
  e2e::Game g = e2e::makeGame("menu-settings", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // The file is empty and has to be there before the game starts, because the driver's first step
  // waits for the self test's last log line.
  writeText(data + L"\\selftest.run", "");
  // The test model first, with a variant the stand-in knows.
  writeText(data + L"\\peds.txt",
            "Player & Protagonists|player_story000_00||name=Lucia (Player Model)\n"
            "Ambient Male|g_m_m_penthouse_security_00\n"
            "Ambient Male|g_m_m_penthouse_security_01\n");
  // Each wait-log holds the walk until the step before it has left its mark in the log. Unload
  // comes last, as the driver goes with the menu. The 0.25x check below depends on "right 2"
  // stopping at that preset.
  writeText(data + L"\\driver.txt",
            "wait-log selftest: done\n"
            "open\n"
            "go Settings > Advanced > Reload Data Files\n"
            "wait-log Data files reloaded\n"
            "go World > Time & Weather > Slow Motion Preset\n"
            "right 2\n"
            "go Settings > Turn Everything Off\n"
            "wait-log All Lumicade effects off\n"
            "go Settings > Advanced > Unload Lumicade\n");
  // 118 is 0x76, the virtual-key code of F7. The frames count from the start event, so both
  // presses fall after the unload.
  writeText(g.dir + L"\\keys.txt", "key-at 0 118 down\nkey-at 5 118 up\nkey-at 20 118 down\nkey-at 25 118 up\n");
  std::atomic<bool> stop{false}, started{false};
  // The run below blocks this thread until the game ends, so a second thread has to watch the log
  // and set the start event once the unload line is there. It holds g, stop and started by
  // reference and must be joined while they live.
  std::thread starter([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeSettings-", {"Lumicade unloaded"}, stop, started);
  });
  // The last key goes up at frame 25, which leaves 35 of the 60 input frames for a wrongly opened
  // menu to show in the log.
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeSettings --end-after 60 "
                        L"--scenario keys.txt --story crowd 12 --story ped-drift 1",
                        240000);
  // Stopped and joined before the first ASSERT: a failed ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program.
  stop = true;
  starter.join();
  ASSERT_FALSE(r.timedOut);
  // Without the event no key was sent, and the check that the menu stayed shut would prove
  // nothing.
  ASSERT_TRUE(started);
  auto log = e2e::hookLog(g), dump = e2e::dump(g);
  // Every line the stand-in answers, in the test's order.
  const char* const kPassed[] = {
      "create vehicle (banshee)",
      "vehicle has the requested model",
      "vehicle is a vehicle",
      "delete vehicle (mission entity + DELETE_VEHICLE)",
      "an accepted ped model is known",
      "create ped A",
      "create ped B",
      "created peds are visible",
      "nearby scan finds the test peds",
      "marker projection on screen",
      "freeze holds the ped in place",
      "weapon set call accepted",
      "TASK_COMBAT_PED: A fights B",
      "TASK_FLEE_PED: B flees",
      "TASK_HANDS_UP accepted",
      "clone ped A",
      "delete clone",
      "outfit variant exists for the test model  -- g_m_m_penthouse_security_01",
      "projection of your own head",
      "nearby scan reads the game's array (more than ring sampling's 9)",
      "CHANGE_PLAYER_PED candidate: you control ped A",
      "switched back to your character",
      "become another ped (model changer)",
      "the new ped is visible",
      "the camera follows the new ped",
      "restore original character",
      "delete ped A",
      "delete ped B",
  };
  int at = find(log, "[Lumicade] selftest: start");
  for (const char* line : kPassed) {
    // Searching from the last hit makes a line that comes too early count as missing.
    const int next = find(log, std::string("[Lumicade] selftest: PASS  ") + line, at < 0 ? 0 : at);
    EXPECT_GT(next, at) << line;
    // A missing line leaves the position alone, so the lines after it are still checked and just
    // the missing one is reported.
    if (next > at) at = next;
  }
  EXPECT_EQ(count(log, "[Lumicade] selftest: FAIL  "), 0);
  // 28 is the number of entries in kPassed; a step added to the self test changes both.
  EXPECT_EQ(count(log, "[Lumicade] selftest: done, 28 passed, 0 failed"), 1);
  const int done = find(log, "[Lumicade] selftest: done, ");
  const int reloaded = find(log, "[Lumicade] Data files reloaded", done < 0 ? 0 : done);
  const int off = find(log, "[Lumicade] All Lumicade effects off", reloaded < 0 ? 0 : reloaded);
  const int unloaded = find(log, "[Lumicade] Lumicade unloaded", off < 0 ? 0 : off);
  // Needed beside the order checks, which would also hold with done at -1.
  EXPECT_GE(done, 0);
  EXPECT_GT(reloaded, done);
  EXPECT_GT(off, reloaded);
  EXPECT_GT(unloaded, off);
  // The words are the bits of a float in hex: 3E800000 has exponent 125, so 2^(125-127) = 0.25,
  // and 3F800000 has exponent 127, which is 1.0.
  EXPECT_GE(times(dump, "SET_TIME_SCALE", "3E800000"), 1) << "0.25x while on";
  EXPECT_GE(times(dump, "SET_TIME_SCALE", "3F800000"), 1) << "1.0x from Turn Everything Off";
  // The game saw F7 twice; the menu did nothing with it.
  EXPECT_GE(find(dump, "key-seen 0x76 "), 0);
  // Searched from the unload line on, since the script's own "open" comes before it.
  EXPECT_LT(find(log, "driver: menu open", unloaded < 0 ? 0 : unloaded), 0);
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Reset Settings to Defaults pressed twice: the settings files go aside, the
// hook's reload key is Insert again, and the menu reloads (the next copy
// walks driver-reloaded.txt).
TEST(SettingsDriver, ResetSettingsToDefaultsTwiceReloadsWithInsertBack) {
  e2e::Game g = e2e::makeGame("menu-settings-reset", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // A key other than Insert, so that the change back shows both in the log and in the file.
  writeText(g.mods() + L"\\Torvalen.ini", "[keys]\nreload_key=F10\n");
  writeText(data + L"\\settings.ini", "menu_x=0.300\n");
  // "go" ends by pressing the item it reaches, so "select" is the second press and has to come
  // within the 5 s.
  writeText(data + L"\\driver.txt",
            "open\n"
            "go Settings > Reset Lumicade > Reset Settings to Defaults\n"
            "select\n");
  // Two lines against three in driver.txt: "driver: 2 lines" in the log can only come from the
  // copy that reads this file.
  writeText(data + L"\\driver-reloaded.txt", "open\ngo Settings > Reset Lumicade\n");
  // The colon right after "Reset Lumicade" matters: the first script's path goes on with " > Reset
  // Settings to Defaults" there and so does not end the game early.
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --story end-at-log "
                        L"\"driver: go Settings > Reset Lumicade: page\"",
                        180000);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  int at = 0;
  for (const char* line : {
           "[Lumicade] Press Reset Settings to Defaults again within 5 s",
           "reload_key: F10 -> Insert (Torvalen.ini)",
           "[Lumicade] reset: settings back to defaults: 1 file moved to Lumicade\\backup\\reset-",
           "plugin reload asked for by a plugin",
           "[Lumicade] driver: 2 lines",
           "[Lumicade] driver: go Settings > Reset Lumicade: page ",
       }) {
    const int i = find(log, line, at);
    EXPECT_GE(i, 0) << "missing after line " << at << ": " << line;
    // One past the hit, so that two expected texts cannot be met by the same log line; after a
    // miss the search stays where it was.
    if (i >= 0) at = i + 1;
  }
  // A second such line would mean that the second press was taken for a first one.
  EXPECT_EQ(count(log, "[Lumicade] Press Reset Settings to Defaults again within 5 s"), 1);
  auto ini = e2e::lines(g.mods() + L"\\Torvalen.ini", false);
  EXPECT_GE(find(ini, "reload_key=Insert"), 0) << e2e::joined(ini);
  EXPECT_LT(find(ini, "reload_key=F10"), 0) << e2e::joined(ini);
  // The old settings are in the backup named in the log.
  const int moved = find(log, "reset: settings back to defaults: ");
  // ASSERT, because the index is used on the log right below and -1 is no line.
  ASSERT_GE(moved, 0);
  EXPECT_NE(log[moved].find(", reloading Lumicade"), std::string::npos) << log[moved];
  const size_t from = log[moved].find("moved to Lumicade\\backup\\");
  ASSERT_NE(from, std::string::npos) << log[moved];
  const size_t name = from + strlen("moved to Lumicade\\backup\\");
  // The folder's name runs to the next blank; with no blank left, substr takes the rest of the
  // line.
  const std::string folder = log[moved].substr(name, log[moved].find(' ', name) - name);
  // Widening character by character is enough for an ASCII folder name.
  auto old = e2e::lines(data + L"\\backup\\" + std::wstring(folder.begin(), folder.end()) + L"\\settings.ini", false);
  EXPECT_GE(find(old, "menu_x=0.300"), 0) << folder;
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
