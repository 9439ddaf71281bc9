// The menu driver in the stand-in game: scenarios of menu actions read back
// from the log; and key-driven runs through loader, hook and menu.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"
// after windows.h
#include <tlhelp32.h>

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
using e2e::winPath;
// The menu (or the driver build) as mods\Lumicade.asi with its data folder,
// and the driver's actions when given.
void install(const e2e::Game& g, const char* asi, const std::string& actions) {
  e2e::installMenu(g, winPath(asi), winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  if (!actions.empty()) writeText(data + L"\\driver.txt", actions);
}

// The line after from that holds text, checked in order; -1 when missing.
int expectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& lines) {
  int at = 0;
  for (const std::string& l : lines) {
    const int i = find(log, l, at);
    EXPECT_GE(i, 0) << "missing after line " << at << ": " << l;
    if (i < 0) return -1;
    at = i + 1;
  }
  return at;
}
}  // namespace

TEST(MenuDriver, GoMovesSelectBackAndOpen) {
  e2e::Game g = e2e::makeGame("menu-driver", {});
  install(g, DRIVER_ASI,
          "open\n"
          "go Driver Test > Driver Second > Driver Deep\n"
          "select\n"
          "back\n"
          "back\n"
          "down 3\n"
          "select\n"
          "hold down 90\n"
          "down\n"
          "select\n"
          "down\n"
          "select\n"
          "right\n"
          "back\n"
          "back\n"
          "wait 5\n"
          "open\n"
          "wait-idle\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 120000, L"", "driver: done");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  // The main menu's row of the Driver Test link moves as areas add their
  // links before it; every line must name the same one.
  std::string mainRow = "?";
  for (const std::string& line : log) {
    const size_t at = line.find("page main_menu, row ");
    if (at != std::string::npos && line.find(" Driver Test", at) != std::string::npos) {
      mainRow = line.substr(at + 20, line.find(' ', at + 20) - (at + 20));
      break;
    }
  }
  expectInOrder(log, {
                         "[Lumicade] driver: 18 lines",
                         "[Lumicade] driver: menu open",
                         "[Lumicade] driver: open: page main_menu, row 0 Search All",
                         "[Lumicade] driver: go Driver Test > Driver Second > Driver Deep: page driver_deep, row 0 "
                         "Deep Action",
                         "[Lumicade] driver: deep action ran",
                         "[Lumicade] driver: select: page driver_deep, row 0 Deep Action",
                         "[Lumicade] driver: back: page driver_second, row 0 Driver Deep",
                         "[Lumicade] driver: back: page driver_test, row 5 Driver Second",
                         "[Lumicade] driver: down 3: page driver_test, row 8 Test Not In Build",
                         "[Lumicade] Test Not In Build: not available in this game build",
                         "[Lumicade] driver: select: page driver_test, row 8 Test Not In Build",
                         "[Lumicade] driver: hold down 90: page driver_test, row 8 Test Not In Build",
                         "[Lumicade] driver: down: page driver_test, row 0 Test Action",
                         "[Lumicade] driver: test action ran",
                         "[Lumicade] driver: select: page driver_test, row 0 Test Action",
                         "[Lumicade] driver: down: page driver_test, row 1 Test Toggle",
                         "[Lumicade] driver: toggle on",
                         "[Lumicade] driver: select: page driver_test, row 1 Test Toggle",
                         "[Lumicade] driver: toggle off",
                         "[Lumicade] driver: right: page driver_test, row 1 Test Toggle",
                         "[Lumicade] driver: back: page main_menu, row " + mainRow + " Driver Test",
                         "[Lumicade] driver: menu closed",
                         "[Lumicade] driver: back: page main_menu, row " + mainRow + " Driver Test",
                         "[Lumicade] driver: menu open",
                         "[Lumicade] driver: open: page main_menu, row " + mainRow + " Driver Test",
                         "[Lumicade] driver: wait-idle: page main_menu, row " + mainRow + " Driver Test",
                         "[Lumicade] driver: done",
                     });
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(MenuDriver, StopsAtARowThatIsNotThere) {
  e2e::Game g = e2e::makeGame("menu-driver-stop", {});
  install(g, DRIVER_ASI, "open\ngo Driver Test > Nowhere\nselect\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 120000, L"", "driver: stopped");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "[Lumicade] driver: stopped at line 2: no row \"Nowhere\" on page driver_test"), 0)
      << e2e::joined(log);
  EXPECT_EQ(count(log, "driver: select"), 0);
}

namespace {
// The first frame (from the input start) in which the game saw the key and
// the number of frames it saw it in; -1 never.
long long seen(const std::vector<std::string>& dump, int vk, const char* field) {
  char text[32];
  snprintf(text, sizeof text, "key-seen 0x%02X ", vk);
  const int i = find(dump, text);
  if (i < 0) return -1;
  const size_t at = dump[i].find(field);
  return at == std::string::npos ? -1 : atoll(dump[i].c_str() + at + strlen(field));
}
}  // namespace

// The menu key opens the menu; keys pressed while it is open never reach the
// game; after it closes they do, and so does an Esc given with it closed.
TEST(MenuKeys, MenuKeyOpensKeysAreKeptUntilItCloses) {
  struct Case {
    const wchar_t* exe;
    int menuKey;
  } cases[] = {{L"testgame.exe", VK_F7}, {L"vodka.exe", VK_F4}};
  for (const Case& c : cases) {
    const std::string what(c.exe, c.exe + wcslen(c.exe));
    e2e::Game g = e2e::makeGame("menu-keys-" + what, {});
    if (std::wstring(c.exe) != L"testgame.exe") e2e::copyFile(e2e::testgameFile("larp.exe"), g.dir + L"\\" + c.exe);
    install(g, MENU_ASI, "");
    std::string keys;
    auto at = [&](int frame, int vk, bool down) {
      keys += "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
    };
    at(0, c.menuKey, true), at(5, c.menuKey, false);  // opens
    at(20, VK_DOWN, true), at(25, VK_DOWN, false);
    at(40, VK_ESCAPE, true), at(60, VK_ESCAPE, false);
    at(80, c.menuKey, true), at(85, c.menuKey, false);  // closes
    at(120, VK_DOWN, true), at(125, VK_DOWN, false);
    at(160, VK_ESCAPE, true), at(165, VK_ESCAPE, false);
    writeText(g.dir + L"\\keys.txt", keys);
    std::atomic<bool> stop{false}, started{false};
    std::thread starter([&] {
      e2e::setEventOnceLogged(g, c.exe, L"Local\\LumicadeMenuKeys-", {"opens the menu"}, stop, started);
    });
    e2e::Run r = e2e::run(g, c.exe,
                          L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeMenuKeys --end-after 200 "
                          L"--scenario keys.txt",
                          120000);
    stop = true;
    starter.join();
    ASSERT_FALSE(r.timedOut) << what;
    ASSERT_TRUE(started) << what;
    auto dump = e2e::dump(g);
    EXPECT_GE(find(dump, "foreground yes"), 0) << what << ": the stand-in's window is not in front";
    const long long down = seen(dump, VK_DOWN, " first "), esc = seen(dump, VK_ESCAPE, " first ");
    EXPECT_GE(down, 120) << what;
    EXPECT_LT(down, 140) << what;
    EXPECT_GE(esc, 160) << what;
    EXPECT_LT(esc, 180) << what;
    // Every frame of the closed menu's Esc reaches the game (Wine may miss one).
    EXPECT_GE(seen(dump, VK_ESCAPE, " frames "), 4) << what;
    if (HasFailure()) ADD_FAILURE() << what << "\n" << e2e::joined(dump) << "\n" << e2e::joined(e2e::hookLog(g));
  }
}

// A ped create queued from a row: the game's ped task makes it ahead of the
// player, its task held and let go.
TEST(MenuDriver, ACreateRowMakesAPedAheadOfThePlayer) {
  e2e::Game g = e2e::makeGame("menu-driver-create", {});
  // go runs the action row it ends on.
  install(g, DRIVER_ASI, "open\ngo Driver Custody > Create Ped Ahead\nwait-idle\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story end-at-log \"driver: done\"", 120000);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  const int made = find(log, "[Lumicade] driver: made ped ");
  ASSERT_GE(made, 0) << e2e::joined(log);
  EXPECT_EQ(count(log, "trying Torvalen's"), 0);
  EXPECT_EQ(count(log, "driver: made ped "), 1);
  // The player stands at 100 -200 30 facing -x: 5 m ahead is x 95.
  unsigned long long a = 0, b = 0;
  sscanf(log[(size_t)made].c_str() + log[(size_t)made].find("made ped ") + 9, "%llX:%llX", &a, &b);
  char entity[96];
  snprintf(entity, sizeof entity, "entity %016llX:%016llX ped model 0x1111 at 95.00 -200.00 30.00", a, b);
  const int line = find(dump, entity);
  EXPECT_GE(line, 0) << entity << "\n" << e2e::joined(dump);
  if (line >= 0) EXPECT_NE(dump[(size_t)line].find(" visible 1 "), std::string::npos) << dump[(size_t)line];
  EXPECT_GE(find(dump, "call 0x84FAC91ED5FE7B56 VI_CREATE_PED_ASYNC count 14 times 1 words 1111 "), 0);
  EXPECT_GE(find(dump, "story task 0 ped done"), 0);
  EXPECT_GE(find(dump, "story pins 0 pin-calls 1 unpin-calls 1"), 0) << e2e::joined(dump);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// A reload while a rebuild of Jason, the player, waits for the game's respawn
// (200 frames): the old copy's fiber is gone, its undo chain gave the held
// view back and left the player in the stand-in, shown and free.
TEST(MenuDriver, AReloadMidRebuildLeavesNoCameraAndThePlayerShownAndFree) {
  e2e::Game g = e2e::makeGame("menu-driver-rebuild-reload", {});
  install(g, DRIVER_ASI,
          "open\ngo Driver Custody > Rebuild Jason\nwait-log view hold: camera\nwait 60\nreload\nwait 30\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story spawn-frames 200 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  const int unloaded = find(log, "wardrobe rebuild: the menu was unloaded: you're in a stand-in of 0x072B3FF4");
  EXPECT_GE(unloaded, 0);
  EXPECT_LT(find(log, "driver: rebuild "), 0) << "the rebuild never ended in the old copy";
  EXPECT_GE(find(log, "[Lumicade] driver: resumed after a reload", unloaded), 0);
  EXPECT_GE(find(dump, "script-cams made 1 destroyed 1 rendering 0"), 0);
  // The player is the stand-in: Jason's model, not the story ped, shown, not frozen, with collision.
  std::string player;
  for (const std::string& l : dump)
    if (l.rfind("custody player ", 0) == 0) player = l.substr(15, 33);
  ASSERT_EQ(player.size(), 33u) << e2e::joined(dump);
  EXPECT_LT(find(dump, "custody player " + player + " story-ped " + player), 0) << "not the story ped";
  const int line = find(dump, "entity " + player + " ped ");
  ASSERT_GE(line, 0) << e2e::joined(dump);
  for (const char* want : {" visible 1 ", " frozen 0 ", " collision 1 "})
    EXPECT_NE(dump[(size_t)line].find(want), std::string::npos) << want << ": " << dump[(size_t)line];
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Become a model, reload the plugin, play as the nearest NPC, reload again and
// restore: each copy finds the story ped through state.ini; the dump shows the
// player back on the story ped, the NPC given back and the made ped gone.
TEST(MenuDriver, BodyChangesSurviveReloadsAndRestoreTheStoryCharacter) {
  e2e::Game g = e2e::makeGame("menu-driver-bodies", {});
  install(g, DRIVER_ASI,
          "open\ngo Driver Custody > Become Model\nwait-idle\nreload\n"
          "open\ngo Driver Custody > Play As Nearest NPC\nwait-idle\nreload\n"
          "open\ngo Driver Custody > Restore\nwait-idle\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --world-at 5 peds 2 --story end-at-log \"driver: done\"",
                        180000);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  const int became = find(log, "[Lumicade] driver: become model ok, player ");
  const int resumed = find(log, "[Lumicade] driver: resumed after a reload at line 5", became);
  const int npc = find(log, "[Lumicade] driver: play as npc ok, player ", resumed);
  const int again = find(log, "[Lumicade] driver: resumed after a reload at line 9", npc);
  const int restored = find(log, "[Lumicade] driver: restore ok, player 100000001:2", again);
  EXPECT_GE(became, 0);
  EXPECT_GT(resumed, became);
  EXPECT_GT(npc, resumed);
  EXPECT_GT(again, npc);
  EXPECT_GT(restored, again);
  EXPECT_GE(find(log, "model change: now 0x0000000000001111 ("), 0);
  EXPECT_GE(find(log, "restore state: away from story character 0x072B3FF4 (this run of the game)"), 0);
  EXPECT_GE(find(log, "play as npc: now "), 0);
  EXPECT_GE(find(log, "restore: you're story character 0x072B3FF4 again (the ped kept hidden), model "
                      "0xFBF1DAE41545B75D"),
            0);
  EXPECT_EQ(count(log, "driver: stopped"), 0);
  // The player is the story ped again, visible; three switches landed.
  EXPECT_GE(find(dump, "custody player 0000000100000001:0000000000000002 story-ped 0000000100000001:0000000000000002"),
            0);
  EXPECT_GE(find(dump, "bodies switches 3 landed 3 "), 0);
  // The two placed NPCs are still in the world (one given back); the made ped is gone.
  int peds = 0;
  for (const std::string& l : dump) peds += l.rfind("entity ", 0) == 0 && l.find(" ped model 0x1111 ") != std::string::npos;
  EXPECT_EQ(peds, 2);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
