// Keeping input from the game under the layer host, with real keys: the menu
// opened with its key, W and Up pressed while it is open; what reached the
// game image's own key reads, its GameInput keyboard and pad and the host's
// imports. And W in the driver's seat, under a host that leaves it out of its
// pad and one that makes it the throttle itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e.h"

using e2e::writeText;

namespace {
using e2e::winPath;

// Sets the stand-in's input start event once the menu is ready and every
// line of ready is in its log; beforeInput runs once just before.
void startInputWhenReady(const e2e::Game& g, const std::vector<const char*>& ready,
                         const std::function<void(const e2e::Game&)>& beforeInput, std::atomic<bool>& stop,
                         std::atomic<bool>& started) {
  bool before = false;
  while (!stop) {
    auto log = e2e::hookLog(g);
    bool all = e2e::find(log, "opens the menu") >= 0;
    for (const char* line : ready) all = all && e2e::find(log, line) >= 0;
    if (all) {
      if (beforeInput && !before) beforeInput(g);
      before = true;
      if (e2e::setProcessEvent(L"larp.exe", L"Local\\PadsKeep-")) started = true;
      if (started) return;
    }
    Sleep(20);
  }
}

// Closes the stand-in's window (it then lets its keys go and writes its
// dump) once done says the run has shown what it needs.
void closeWhenDone(const e2e::Game& g, const std::function<bool(const e2e::Game&)>& done, std::atomic<bool>& stop,
                   std::atomic<bool>& started) {
  while (!stop) {
    if (started && done(g)) {
      if (HWND w = FindWindowW(L"TorvalenStandIn", nullptr)) PostMessageW(w, WM_CLOSE, 0, 0);
      return;
    }
    Sleep(20);
  }
}

long long field(const std::vector<std::string>& lines, const std::string& prefix, const char* name) {
  const int i = e2e::find(lines, prefix);
  if (i < 0) return -1;
  const size_t at = lines[i].find(name);
  return at == std::string::npos ? -1 : atoll(lines[i].c_str() + at + strlen(name));
}

struct Outcome {
  std::vector<std::string> dump, larp, log;
  std::vector<std::string> larpLog, gameInputLog;  // stamped changes, as they came
  bool wHeld = false;  // user32 itself had the scripted keys down for most of their frames
};

struct Keyed {
  const char* settings;
  std::vector<const char*> ready;
  std::vector<std::tuple<int, int, bool>> keys;  // input frame, virtual key, down
  std::wstring hostArgs = L"";                   // larp.exe's own options
  std::wstring env = L"";
  int endAfter = 200;
  std::function<void(const e2e::Game&)> beforeInput;  // just before the input starts
  std::function<bool(const e2e::Game&)> doneWhen;     // ends the run early once true
};

const char kGameKeyboard[] = "keyboard: the game's own keyboard input (GameInput) leaves out the keys Lumicade keeps from it";
const char kGamePad[] = "pads: the game's own pad input (GameInput): 1 reading table(s) hooked";

Outcome runKeysOnce(const std::string& name, const Keyed& k) {
  Outcome o;
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, winPath(MENU_ASI), winPath(MENU_DATA));
  e2e::copyFile(e2e::testgameFile("larp-image-gameinput.exe"), g.dir + L"\\larp-image-game.exe");
  writeText(g.mods() + L"\\Lumicade\\settings.ini", k.settings);
  std::string keys;
  for (const auto& [frame, vk, down] : k.keys)
    keys += "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
  writeText(g.dir + L"\\keys.txt", keys);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] { startInputWhenReady(g, k.ready, k.beforeInput, stop, started); });
  std::thread closer;
  if (k.doneWhen) closer = std::thread([&] { closeWhenDone(g, k.doneWhen, stop, started); });
  e2e::Run r = e2e::run(g, L"larp.exe",
                        L"--load-hook " + k.hostArgs + L" --fps 60 --frames 100000 --input-start-event PadsKeep " +
                            L"--end-after " + std::to_wstring(k.endAfter) + L" --scenario keys.txt",
                        150000, k.env);
  stop = true;
  starter.join();
  if (closer.joinable()) closer.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(started);
  o.dump = e2e::dump(g);
  o.larp = e2e::lines(g.dir + L"\\larp-state.txt", false);
  o.larpLog = e2e::lines(g.dir + L"\\larp.log", false);
  o.gameInputLog = e2e::lines(g.dir + L"\\gameinput.log", false);
  o.log = e2e::hookLog(g);
  EXPECT_GE(e2e::find(o.dump, "foreground yes"), 0) << "the stand-in's window is not in front";
  return o;
}

// A run in which user32 itself let a scripted key go early (Wine does on the
// shared test desktop) tells nothing about the menu's filter: it is run
// again, and reported as skipped when that keeps happening.
Outcome runKeys(const std::string& name, const Keyed& k) {
  Outcome o = e2e::withSteadyKeys([&](int attempt) {
    return runKeysOnce(attempt ? name + "-" + std::to_string(attempt) : name, k);
  });
  o.wHeld = e2e::keysHeldAsSent(o.dump);
  return o;
}

Keyed menuOpenWithW(const char* settings, std::vector<const char*> ready) {
  Keyed k{settings, std::move(ready), {}};
  k.keys = {{0, VK_F11, true}, {5, VK_F11, false},     // opens
            {20, 'W', true},  {40, 'W', false},      //
            {50, VK_UP, true}, {55, VK_UP, false},   //
            {80, VK_F11, true}, {92, VK_F11, false}};  // closes
  return k;
}

// The game's pad reading as the image saw it: (input frame, GameInput buttons) at each change.
std::vector<std::pair<long long, unsigned>> padChanges(const std::vector<std::string>& dump) {
  std::vector<std::pair<long long, unsigned>> out;
  const long long start = e2e::after(dump, "input-start ");
  for (const std::string& l : dump) {
    long long frame = 0;
    unsigned buttons = 0;
    if (sscanf(l.c_str(), "gameinput-pad-change %lld buttons 0x%x", &frame, &buttons) == 2)
      out.push_back({frame - start, buttons});
  }
  return out;
}

// A DualSense USB report with Cross (A) and L1 (LB) held, read by the host itself.
const wchar_t kHostPad[] = L"TG_HID=0@0=0180808080000000280100000000000000000000000000000000000000000000000000000000000"
                           L"0000000000000000000000000000000000000000000000000";
constexpr unsigned kGiA = 0x0004, kGiLB = 0x0400;

TEST(PadsKeepE2e, MenuKeysOnlyLetsWReachTheGameAndKeepsTheArrowsTheMenuKeyAndThePadsMenuButtons) {
  Keyed k = menuOpenWithW("menu_keys_only=1\nmenu_key=F11\n", {kGameKeyboard, kGamePad});
  k.hostArgs = L"--read-hid-pad";
  k.env = kHostPad;
  Outcome o = runKeys("keep-menu-keys", k);
  if (!o.wHeld) GTEST_SKIP() << "the desktop let scripted keys go early: " << e2e::joined(o.dump);
  // W, pressed only while the menu is open, reaches the image's reads, its
  // GameInput keyboard and the host's imports; Up reaches none of them.
  const long long w = field(o.dump, "key-seen 0x57 ", " first ");
  EXPECT_GE(w, 20);
  EXPECT_LT(w, 40);
  EXPECT_GT(field(o.dump, "gameinput-key 0x57 ", " frames "), 0);
  EXPECT_GT(field(o.larp, "larp-key GetAsyncKeyState 0x57 ", " frames "), 0);
  EXPECT_EQ(e2e::find(o.dump, "key-seen 0x26 "), -1);
  EXPECT_EQ(e2e::find(o.dump, "gameinput-key 0x26 "), -1);
  EXPECT_EQ(e2e::find(o.larp, "larp-key GetAsyncKeyState 0x26 "), -1);
  EXPECT_EQ(e2e::find(o.larp, "larp-key GetKeyboardState 0x26 "), -1);
  // F11, the menu key (F8 is larp's own), reaches the game only in the frames before the menu
  // opened on it; its closing press, twelve frames long, not at all.
  EXPECT_GE(field(o.dump, "key-seen 0x7A ", " first "), 0);
  EXPECT_LE(field(o.dump, "key-seen 0x7A ", " first "), 3);
  EXPECT_LT(field(o.dump, "key-seen 0x7A ", " frames "), 10);
  // The host's pad (A and LB held all along) in the game's GameInput pad
  // reading: A leaves it while the menu is open and comes back within 400 ms
  // (24 frames at 60 fps) once the closing key is up (the menu keeps input
  // until then), give or take 20 frames for the menu to see the key go up on
  // a loaded machine; a hold of a second would be 60. LB never leaves it.
  EXPECT_GT(field(o.larp, "larp-hid pad 0 bound reads ", " reads "), 0) << e2e::joined(o.larp);
  auto changes = padChanges(o.dump);
  long long gone = -1, back = -1;
  bool aWhileOpen = false, lbLost = false;
  for (const auto& [frame, buttons] : changes) {
    if (frame >= 0 && gone < 0 && !(buttons & kGiA)) gone = frame;
    if (gone >= 0 && frame < 80 && (buttons & kGiA)) aWhileOpen = true;
    if (frame >= 80 && back < 0 && (buttons & kGiA)) back = frame;
    if (gone >= 0 && !(buttons & kGiLB)) lbLost = true;
  }
  ASSERT_FALSE(changes.empty()) << e2e::joined(o.dump);
  EXPECT_TRUE(changes.front().second & kGiA) << "A reached the game before the menu opened";
  EXPECT_GE(gone, 0);
  EXPECT_LE(gone, 10);
  EXPECT_FALSE(aWhileOpen);
  EXPECT_FALSE(lbLost);
  EXPECT_GT(back, 80);
  EXPECT_LE(back, 92 + 24 + 20);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(o.dump) << "\n" << e2e::joined(o.larp) << "\n" << e2e::joined(o.log);
}

TEST(PadsKeepE2e, WithoutMenuKeysOnlyTheWholeKeyboardIsKept) {
  Outcome o = runKeys("keep-whole", menuOpenWithW("menu_keys_only=0\nmenu_key=F11\n", {"menu_keys_only=0"}));
  if (!o.wHeld) GTEST_SKIP() << "the desktop let scripted keys go early: " << e2e::joined(o.dump);
  EXPECT_EQ(e2e::find(o.dump, "key-seen 0x57 "), -1);
  EXPECT_EQ(e2e::find(o.dump, "key-seen 0x26 "), -1);
  EXPECT_EQ(e2e::find(o.dump, "gameinput-key 0x57 "), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(o.dump) << "\n" << e2e::joined(o.larp) << "\n" << e2e::joined(o.log);
}

// W held with the menu closed, the player at a vehicle's wheel: a host that
// leaves W out of its pad gets the right trigger from the menu, one that
// makes W the throttle itself gets nothing added; each says so once.
TEST(PadsKeepE2e, WInTheDriversSeat) {
  const char kAdds[] = "[Lumicade] keyboard: in the driver's seat the layer doesn't make W the throttle (its pad: LT "
                       "0.00, RT 0.00, left stick Y 0.00): Lumicade adds it while the key is held";
  const char kNothing[] = "[Lumicade] keyboard: in the driver's seat the layer makes W and S the throttle and brake "
                          "itself: nothing added";
  struct Case {
    const char* what;
    const wchar_t* hostArgs;
    bool added;
  } cases[] = {{"a host leaving W out", L"--world-at 1 driver 1", true},
               {"a host making W the throttle", L"--ws-triggers --world-at 1 driver 1", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keyed k{"", {kGamePad}, {{10, 'W', true}, {70, 'W', false}}};
    k.hostArgs = c.hostArgs;
    k.endAfter = 100;
    Outcome o = runKeys("keep-drive" + std::to_string(n++), k);
    if (!o.wHeld) {
      ADD_FAILURE() << "skipped: the desktop let scripted keys go early: " << e2e::joined(o.dump);
      continue;
    }
    EXPECT_EQ(e2e::count(o.log, kAdds), c.added ? 1 : 0) << e2e::joined(o.log);
    EXPECT_EQ(e2e::count(o.log, kNothing), c.added ? 0 : 1) << e2e::joined(o.log);
    EXPECT_GE(e2e::find(o.dump, "gameinput pad reads "), 0);
    EXPECT_NE(o.dump[std::max(0, e2e::find(o.dump, "gameinput pad reads "))].find(" rt 1.00"), std::string::npos)
        << e2e::joined(o.dump);
    if (!c.added) EXPECT_GT(field(o.larp, "larp-ws-triggers ", " rt-frames "), 0) << e2e::joined(o.larp);
  }
}

// The menu unloaded while it is open and a key it keeps from the game is
// held: the plug-in file moved away just before the input starts, then the
// hook's reload key (Insert) while the key is down finds no copy to load.
// Once the module has left, the key reaches the host's GetAsyncKeyState and
// the game's GameInput keyboard reading within 1 s: nothing renews the
// deadlines of the stubs, which stay in place. Each side stamps its changes
// on one clock (GetTickCount64) with the host's line of the module leaving.
void keptKeyAfterUnload(const std::string& name, const char* settings, std::vector<const char*> ready, int vk) {
  char hex[8];
  snprintf(hex, sizeof hex, "0x%02X", vk);
  const std::string hostDown = std::string("larp: key ") + hex + " GetAsyncKeyState down at ";
  const std::string gameDown = std::string("gameinput: key ") + hex + " down at ";
  const char kLeft[] = "larp: Lumicade.asi unloaded at ";
  Keyed k{settings, std::move(ready), {}};
  // Up (or W) goes down 35 frames after the menu key, the reload key 1.5 s
  // later; the window is closed once both sides saw the key after the
  // unload, at the latest 10 s after the reload.
  k.keys = {{0, VK_F11, true}, {5, VK_F11, false}, {40, vk, true}, {130, VK_INSERT, true}, {136, VK_INSERT, false},
            {730, vk, false}};
  k.endAfter = 790;
  k.beforeInput = [](const e2e::Game& g) {
    EXPECT_TRUE(MoveFileExW((g.mods() + L"\\Lumicade.asi").c_str(), (g.mods() + L"\\Lumicade.off").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
  };
  k.doneWhen = [&](const e2e::Game& g) {
    auto larp = e2e::lines(g.dir + L"\\larp.log", false);
    return e2e::find(larp, kLeft) >= 0 && e2e::find(larp, hostDown) >= 0 &&
           e2e::find(e2e::lines(g.dir + L"\\gameinput.log", false), gameDown) >= 0;
  };
  Outcome o = runKeys(name, k);
  if (!o.wHeld) GTEST_SKIP() << "the desktop let scripted keys go early: " << e2e::joined(o.dump);
  EXPECT_GE(e2e::find(o.log, "plugins unloaded (1)"), 0) << e2e::joined(o.log);
  const long long left = e2e::after(o.larpLog, kLeft);
  const long long host = e2e::after(o.larpLog, hostDown);
  const long long game = e2e::after(o.gameInputLog, gameDown);
  ASSERT_GE(left, 0) << e2e::joined(o.larpLog);
  ASSERT_GE(host, 0) << e2e::joined(o.larpLog);
  ASSERT_GE(game, 0) << e2e::joined(o.gameInputLog);
  printf("%s: the key reached the host %lld ms and the game %lld ms after the module left\n", name.c_str(),
         host - left, game - left);
  // Kept while the menu was open: held 90 frames (1.5 s at 60 fps) before
  // the reload key, it showed up no earlier than the menu's unload (which
  // lets go of the key before its module leaves).
  EXPECT_GE(host - left, -750) << e2e::joined(o.larpLog);
  EXPECT_GE(game - left, -750) << e2e::joined(o.gameInputLog);
  EXPECT_LE(host - left, 1000) << e2e::joined(o.larpLog);
  EXPECT_LE(game - left, 1000) << e2e::joined(o.gameInputLog);
  if (::testing::Test::HasFailure()) ADD_FAILURE() << e2e::joined(o.dump) << "\n" << e2e::joined(o.log);
}

TEST(PadsKeepE2e, AKeyTheMenusStubsKeepReachesTheGameWithin1sOfAnUnload) {
  keptKeyAfterUnload("keep-unload-stubs", "menu_keys_only=1\nmenu_key=F11\n",
                     {kGameKeyboard, "keyboard import(s) of larp.exe"}, VK_UP);
}

TEST(PadsKeepE2e, AKeyOfTheWholeKeyboardKeptReachesTheGameWithin1sOfAnUnload) {
  keptKeyAfterUnload("keep-unload-whole", "menu_keys_only=0\nmenu_key=F11\n", {"menu_keys_only=0"}, 'W');
}

}  // namespace
