// Noclip and first person through real keys in the stand-in game, with the
// menu installed as a player has it.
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
struct Keys {
  std::string text;
  void at(int frame, int vk, bool down) {
    text += "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
  }
  void press(int frame, int vk) { at(frame, vk, true), at(frame + 4, vk, false); }
};

struct Played {
  std::vector<std::string> log, dump;
};

// Runs exe with the keys (input frames from the menu's ready line) and the
// extra options, until endAfter input frames passed.
// With actions, the menu driver's build in the menu's place, its actions and
// the settings.ini given.
Played play(const std::string& name, const wchar_t* exe, const Keys& keys, int endAfter, const std::string& more = "",
            const std::string& actions = "", const std::string& settings = "") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(actions.empty() ? MENU_ASI : DRIVER_ASI), e2e::winPath(MENU_DATA));
  if (!actions.empty()) writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  if (!settings.empty()) writeText(g.mods() + L"\\Lumicade\\settings.ini", settings);
  writeText(g.dir + L"\\keys.txt", keys.text + more);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] {
    e2e::setEventOnceLogged(g, exe, L"Local\\LumicadePlayerKeys-", {"opens the menu", "untested game build"}, stop, started);
  });
  const std::wstring args = L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadePlayerKeys --end-after " +
                            std::to_wstring(endAfter) + L" --scenario keys.txt";
  e2e::Run r = e2e::run(g, exe, args, 150000);
  stop = true;
  starter.join();
  EXPECT_FALSE(r.timedOut) << name;
  EXPECT_TRUE(started) << name;
  return {e2e::hookLog(g), e2e::dump(g)};
}

// The player's ped-state line.
std::string pedState(const std::vector<std::string>& dump) {
  const int i = find(dump, "ped-state 0000000100000001:0000000000000002");
  return i < 0 ? "" : dump[i];
}
}  // namespace

TEST(PlayerKeys, F11AndWFlyAlongTheCameraFrozenWithoutCollisionAndSeeThrough) {
  Keys k;
  k.press(0, VK_F11);
  // W once the menu's first seconds of loading are over (see below).
  k.at(120, 'W', true);
  k.at(180, 'W', false);
  const Played p = play("player-noclip", L"testgame.exe", k, 240);
  EXPECT_GE(find(p.log, "[Lumicade] Noclip on"), 0);
  EXPECT_EQ(count(p.log, "[Lumicade] noclip: moving: wanted"), 1);
  const std::string s = pedState(p.dump);
  EXPECT_NE(s.find(" frozen 1 "), std::string::npos) << s;
  EXPECT_NE(s.find(" collision 0 "), std::string::npos) << s;
  EXPECT_NE(s.find(" alpha 102 "), std::string::npos) << s;
  EXPECT_NE(s.find(" heading 90.00 "), std::string::npos) << s;
  // The camera looks along -x from x 100. How far W takes the player is the
  // real time between its frames: the stand-in runs frames it fell behind on
  // back to back, so on a loaded machine 60 frames may take well under a
  // second (the speed is the in-process test's). At most 60 frames of 0.1 s
  // at 10 m/s.
  const long long x = e2e::after(p.dump, "player-ped model 0xFBF1DAE41545B75D at ");
  EXPECT_LT(x, 99) << e2e::joined(p.dump);
  EXPECT_GT(x, 40);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log);
}

TEST(PlayerKeys, F11AgainDropsThePlayerAndGivesCollisionBack) {
  Keys k;
  k.press(0, VK_F11);
  k.at(20, VK_SPACE, true);
  k.at(50, VK_SPACE, false);
  k.press(70, VK_F11);
  const Played p = play("player-noclip-off", L"testgame.exe", k, 140);
  EXPECT_GE(find(p.log, "[Lumicade] Noclip off"), 0);
  const std::string s = pedState(p.dump);
  EXPECT_NE(s.find(" frozen 0 "), std::string::npos) << s;
  EXPECT_NE(s.find(" collision 1 "), std::string::npos) << s;
  EXPECT_NE(s.find(" alpha 255 "), std::string::npos) << s;
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log);
}

TEST(PlayerKeys, FirstPersonFindsTheCameraAndPutsTheCallBack) {
  Keys k;
  k.press(0, VK_F5);
  const Played p = play("player-firstperson", L"testgame.exe", k, 60);
  const int bound = find(p.log, "[Lumicade] firstperson: bound (image");
  EXPECT_GE(bound, 0);
  EXPECT_GE(find(p.log, "[Lumicade] First Person on", bound), 0);
  const int armed = find(p.log, "[Lumicade] firstperson: armed (stub");
  EXPECT_GE(armed, 0);
  EXPECT_GE(find(p.log, "[Lumicade] firstperson: component", armed), 0);
  EXPECT_GE(find(p.log, "[Lumicade] firstperson: call site restored", armed), 0);
  const int i = find(p.dump, "firstperson component");
  ASSERT_GE(i, 0) << e2e::joined(p.dump);
  EXPECT_NE(p.dump[i].find(" view 2 request 2 operand FC87BC94 "), std::string::npos) << p.dump[i];
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log);
}

TEST(PlayerKeys, FirstPersonRefusesAnUnknownBuildAndChangedCallBytes) {
  Keys k;
  k.press(0, VK_F5);
  const Played unknown = play("player-fp-unknown", L"testgame-unknown.exe", k, 40);
  EXPECT_GE(find(unknown.log, "[Lumicade] First Person: not available: needs game build 1.0.2.1 (this one is 5E0A1B2C)"), 0)
      << e2e::joined(unknown.log);
  const Played changed = play("player-fp-bytes", L"testgame.exe", k, 40, "story fp-bytes 1\n");
  EXPECT_GE(find(changed.log, "[Lumicade] firstperson: locked: the bytes at RVA 04224454 don't match"), 0);
  EXPECT_GE(find(changed.log, "[Lumicade] First Person: not available: another mod already changed the game's camera "
                              "call (a first-person plugin?)"),
            0)
      << e2e::joined(changed.log);
}

TEST(PlayerKeys, GhostObserverTurnsNoclipOffAndAReloadMidFlightPutsThePlayerDown) {
  Keys k;
  k.press(0, VK_F11);
  k.press(30, VK_F9);  // Ghost Observer: the freecam ends noclip
  const Played ghost = play("player-noclip-ghost", L"testgame.exe", k, 90);
  const int on = find(ghost.log, "[Lumicade] Noclip on");
  EXPECT_GE(on, 0);
  EXPECT_GE(find(ghost.log, "[Lumicade] Ghost Observer on: frozen, invisible, ignored, freecam", on), 0);
  EXPECT_GE(find(ghost.log, "[Lumicade] Noclip off: the freecam is on", on), 0) << e2e::joined(ghost.log);

  Keys r;
  r.press(0, VK_F11);
  r.at(20, 'W', true);
  r.at(40, 'W', false);
  r.press(60, VK_INSERT);  // the hook's reload key
  const Played reload = play("player-noclip-reload", L"testgame.exe", r, 200);
  const int unloaded = find(reload.log, "plugins unloaded (");
  ASSERT_GE(unloaded, 0) << e2e::joined(reload.log);
  // The old copy's chain puts the player down: the next copy finds nothing
  // left to recover.
  EXPECT_GE(find(reload.log, "[Lumicade] noclip: a reload came while flying: put down where it is"), 0)
      << e2e::joined(reload.log);
  EXPECT_LT(find(reload.log, "[Lumicade] recovered after an unload during noclip", unloaded), 0)
      << e2e::joined(reload.log);
  const std::string s = pedState(reload.dump);
  EXPECT_NE(s.find(" frozen 0 "), std::string::npos) << s;
  EXPECT_NE(s.find(" collision 1 "), std::string::npos) << s;
  EXPECT_NE(s.find(" alpha 255 "), std::string::npos) << s;
  EXPECT_NE(s.find(" invincible 0 "), std::string::npos) << s;
}

// (The driver's "go" ends with Enter on its last row.)
// The menu driver walks the Creator & Freecam page while W flies the camera
// away from the game's: the saved type that never renders goes after 0.4 s,
// the next one is confirmed and saved.
TEST(PlayerDriver, ASavedTypeThatDoesNotRenderIsReplacedByOneThatDoes) {
  Keys k;
  k.at(0, 'W', true);
  k.at(200, 'W', false);
  const Played p = play("player-freecam-types", L"testgame.exe", k, 400, "",
                        "open\ngo Creator & Freecam > Detached Freecam\nwait 120\nwait-idle\n",
                        "freecam_cam_hash=0x019286A9\n");
  const int first = find(p.log, "[Lumicade] freecam: trying camera type 0x019286A9 (handle 1)");
  ASSERT_GE(first, 0) << e2e::joined(p.log);
  const int second = find(p.log, "[Lumicade] freecam: trying camera type 0xFFE1773D (handle 2)", first);
  EXPECT_GE(second, 0);
  EXPECT_GE(find(p.log, "[Lumicade] freecam: camera type 0xFFE1773D renders", second), 0);
  EXPECT_EQ(count(p.log, "freecam: trying camera type"), 2) << "each type once";
  EXPECT_GE(find(p.dump, "script-cam 1 type 0x019286A9 active 0 destroyed 1"), 0) << e2e::joined(p.dump);
  EXPECT_GE(find(p.dump, "script-cam 2 type 0xFFE1773D active 1 destroyed 0 rendering 1"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log);
}

// Ghost Observer on, then off: its four switches go back and the freecam ends.
TEST(PlayerDriver, GhostObserverOffPutsItsSwitchesBack) {
  const Played p = play("player-ghost", L"testgame.exe", Keys{}, 400, "",
                        "open\ngo Creator & Freecam > Ghost Observer Mode\nwait 60\nselect\nwait 60\nwait-idle\n");
  const int on = find(p.log, "[Lumicade] Ghost Observer on: frozen, invisible, ignored, freecam");
  ASSERT_GE(on, 0) << e2e::joined(p.log);
  EXPECT_GE(find(p.log, "[Lumicade] Ghost Observer off", on), 0);
  const std::string s = pedState(p.dump);
  EXPECT_NE(s.find(" visible 1 "), std::string::npos) << s;
  EXPECT_NE(s.find(" frozen 0 "), std::string::npos) << s;
  EXPECT_GE(find(p.dump, "police-ignore 0 everyone-ignore 0"), 0) << e2e::joined(p.dump);
  EXPECT_GE(find(p.dump, "script-cams render 0"), 0);
}

namespace {
// The menu driver's actions in the stand-in until the driver is done; the
// run ends there with its dump.
Played drive(const std::string& name, const std::string& actions, const std::wstring& more = L"") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --frames 100000 --fps 60 " + more +
                                  L" --story end-at-log \"driver: done\"",
                              150000);
  EXPECT_FALSE(r.timedOut) << name;
  return {e2e::hookLog(g), e2e::dump(g)};
}

// The dump's argument line of a native: "call 0x<id> NAME count C times T
// words ..." ending in the words given.
bool calledWith(const std::vector<std::string>& dump, const char* id, const std::string& words) {
  for (const std::string& l : dump)
    if (l.rfind(std::string("call ") + id + " ", 0) == 0 && l.size() >= words.size() &&
        l.compare(l.size() - words.size(), words.size(), words) == 0)
      return true;
  return false;
}
}  // namespace

// Stars 6, then Set Wanted Level: the cap goes to six, the sixth star's call
// with 20000 and the raise to 6; Clear Wanted Level puts the cap back at 5.
TEST(PlayerPages, SixStarsLiftTheCapAndClearingPutsItBack) {
  const Played p = drive("player-six-stars",
                         "open\ngo Player > Wanted Level > Stars\nright 6\n"
                         "go Player > Wanted Level > Set Wanted Level\nwait-idle\nwait 30\n");
  EXPECT_GE(find(p.log, "[Lumicade] Wanted level 6 stars"), 0) << e2e::joined(p.log);
  EXPECT_TRUE(calledWith(p.dump, "0x11DC91E6D75B42D3", " words 6"));
  EXPECT_TRUE(calledWith(p.dump, "0xEA51341D15921F32", " words 4E20"));
  EXPECT_TRUE(calledWith(p.dump, "0x88C97E5E37D82C5F", " 6"));
  EXPECT_GE(find(p.dump, "player-wanted level 6 cap 6 "), 0) << e2e::joined(p.dump);

  const Played c = drive("player-six-clear",
                         "open\ngo Player > Wanted Level > Stars\nright 6\n"
                         "go Player > Wanted Level > Set Wanted Level\n"
                         "go Player > Wanted Level > Clear Wanted Level\nwait-idle\n");
  EXPECT_GE(find(c.log, "[Lumicade] Wanted level cleared"), 0) << e2e::joined(c.log);
  EXPECT_GE(find(c.dump, "player-wanted level 0 cap 5 disabled 0"), 0) << e2e::joined(c.dump);
}

// The police still hold the crime while their records search: the stars come
// back after each of two rounds and the notice says so.
TEST(PlayerPages, ClearWantedLevelAgainstAHeldCrimeRunsTwoRoundsAndSaysTheStarsCameBack) {
  const Played p = drive("player-held-crime", "open\ngo Player > Wanted Level > Clear Wanted Level\nwait-idle\n",
                         L"--world-at 2 wanted 3 --story profile-chase 2,4 --story profile-held-crime 3");
  const int one = find(p.log, "[Lumicade] player: Clear Wanted Level: the stars came back at 3 after round 1");
  ASSERT_GE(one, 0) << e2e::joined(p.log);
  const int two = find(p.log, "[Lumicade] player: Clear Wanted Level: the stars came back at 3 after round 2", one);
  EXPECT_GE(two, 0);
  EXPECT_GE(find(p.log,
                 "[Lumicade] The stars came back at 3: the police still have the crime. Never Wanted ends it for good",
                 two),
            0);
  EXPECT_EQ(count(p.log, "after round 3"), 0);
  EXPECT_EQ(count(p.log, "Wanted level and heat cleared"), 0);
}

// Records and no held crime: the stars stay away and the records are cleared.
TEST(PlayerPages, ClearWantedLevelWithRecordsClearsTheHeatToo) {
  const Played p = drive("player-heat-records", "open\ngo Player > Wanted Level > Clear Wanted Level\nwait-idle\n",
                         L"--world-at 2 wanted 2 --story profile-chase 1,4,2");
  EXPECT_GE(find(p.log, "[Lumicade] Wanted level and heat cleared (3 police records, heat level 4)"), 0)
      << e2e::joined(p.log);
  EXPECT_EQ(count(p.log, "the stars came back"), 0);
  EXPECT_GE(find(p.dump, "held-crime stars 0 returns 0 police-records 3 searching 0"), 0) << e2e::joined(p.dump);
}

// Swap Character from Jason: the notice names Lucia, the save warning and Jason.
TEST(PlayerPages, SwapCharacterFromJasonMakesThePlayerLucia) {
  const Played p = drive("player-swap", "open\ngo Player > Jason & Lucia > Swap Character\nwait-idle\nwait 30\n");
  EXPECT_GE(find(p.log,
                 "[Lumicade] You're Lucia now. A save keeps you as Lucia: swap back first if this part of the story is "
                 "Jason's"),
            0)
      << e2e::joined(p.log);
}

// Armour Vest twice while the armour is still on its way.
TEST(PlayerPages, ASecondArmourVestPressWaitsForTheFirst) {
  const Played p = drive("player-vest", "open\ngo Player > Health & Abilities > Armour Vest\nselect\nwait 120\n",
                         L"--story armour-after 60");
  const int wait = find(p.log, "[Lumicade] The vest is on its way, a moment");
  EXPECT_GE(wait, 0) << e2e::joined(p.log);
  EXPECT_GE(find(p.log, "[Lumicade] Armour on: 100 / 100", wait), 0);
  EXPECT_EQ(count(p.log, "Armour refilled"), 0);
}
