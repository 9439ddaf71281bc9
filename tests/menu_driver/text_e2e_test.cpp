// Text entry in the stand-in game: the driver starts an entry, the stand-in
// types real keys; the keys reach the entry but neither the game's window
// procedure nor its key reads; Alt+F4 still closes the game; a reload while
// the window is inside a slow message ends without a fault.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
e2e::Game game(const std::string& name, const std::string& actions, const std::string& reloaded = "") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  if (!reloaded.empty()) writeText(g.mods() + L"\\Lumicade\\driver-reloaded.txt", reloaded);
  return g;
}

std::string keyAt(int frame, int vk, bool down) {
  return "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
}

// One run of the stand-in typing keys (a scenario of key-at lines) into a
// game whose driver runs actions; ended endAfter input frames after the start.
struct Typed {
  e2e::Run r;
  std::vector<std::string> dump, log;
};
Typed typeKeysOnce(const std::string& name, const std::string& actions, const std::string& keys, int endAfter) {
  e2e::Game g = game(name, actions);
  writeText(g.dir + L"\\keys.txt", keys);
  Typed t;
  t.r = e2e::run(g, L"testgame.exe",
                 L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeText --end-after " +
                     std::to_wstring(endAfter) + L" --scenario keys.txt",
                 120000);
  EXPECT_FALSE(t.r.timedOut);
  t.dump = e2e::dump(g);
  t.log = e2e::hookLog(g);
  return t;
}
Typed typeKeys(const std::string& name, const std::string& actions, const std::string& keys, int endAfter) {
  return e2e::withSteadyKeys([&](int attempt) {
    return typeKeysOnce(attempt ? name + "-" + std::to_string(attempt) : name, actions, keys, endAfter);
  });
}

// The stand-in's line for a key's window messages, empty when none came.
std::string windowKey(const std::vector<std::string>& dump, int vk) {
  char text[32];
  snprintf(text, sizeof text, "window-key 0x%02X ", vk);
  const int i = find(dump, text);
  return i < 0 ? std::string() : dump[i];
}
}  // namespace

TEST(TextEntryE2e, TypedKeysReachTheEntryButNotTheGame) {
  std::string keys;
  // Held 10 frames each: the hook reads the keys once a frame, and frames
  // that catch up run close together on a loaded machine.
  keys += keyAt(5, 'H', true) + keyAt(15, 'H', false);
  keys += keyAt(20, 'I', true) + keyAt(30, 'I', false);
  keys += keyAt(35, 'J', true);  // still held when Enter ends the typing
  keys += keyAt(45, VK_RETURN, true) + keyAt(55, VK_RETURN, false);
  keys += keyAt(75, 'J', false);
  // After typing, and after the game-input filter's hold has run out: the game's again.
  keys += keyAt(160, 'K', true) + keyAt(170, 'K', false);
  // The keys start once the guard is on the window.
  Typed t = typeKeys("text-guard", "entry\nwait-guard\nstart-input LumicadeText\nwait-entry\n", keys, 200);
  if (!e2e::keysHeldAsSent(t.dump)) GTEST_SKIP() << "the desktop let scripted keys go: " << e2e::joined(t.dump);
  const auto& log = t.log;
  const auto& dump = t.dump;
  EXPECT_GE(find(dump, "foreground yes"), 0) << "the stand-in's window is not in front";
  EXPECT_GE(find(log, "[Lumicade] driver: entered \"hij\""), 0);
  EXPECT_EQ(count(log, "text input: key messages of window"), 1);
  EXPECT_EQ(count(dump, "window-prop Lumicade.TextGuard.WndProcForwarder.1"), 1);
  for (int vk : {(int)'H', (int)'I', (int)'J', (int)VK_RETURN}) {
    EXPECT_EQ(windowKey(dump, vk), "") << "reached the game's window procedure: " << vk;
    char seen[32];
    snprintf(seen, sizeof seen, "key-seen 0x%02X ", vk);
    EXPECT_EQ(find(dump, seen), -1) << "the game read the key: " << vk;
  }
  EXPECT_EQ(count(dump, "window-char 0x0068"), 0);
  // The key pressed after typing reaches the window with its character and raw input.
  EXPECT_GE(find(dump, "raw-keyboard registered"), 0);
  EXPECT_EQ(windowKey(dump, 'K'), "window-key 0x4B keydown 1 keyup 1 input 1");
  EXPECT_EQ(count(dump, "window-char 0x006B 1"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(dump) << "\n" << e2e::joined(log);
}

// Two keys pressed in one frame (sent one after the other): the hook reads
// them in key-code order, the entry takes them in the order pressed; a
// letter sent just before Enter is in the text.
TEST(TextEntryE2e, KeysOfOneFrameTypeInTheOrderPressed) {
  std::string keys;
  keys += keyAt(5, 'T', true) + keyAt(15, 'T', false);
  keys += keyAt(20, 'H', true) + keyAt(20, 'E', true) + keyAt(30, 'H', false) + keyAt(30, 'E', false);
  keys += keyAt(35, 'X', true) + keyAt(35, VK_RETURN, true) + keyAt(45, 'X', false) + keyAt(45, VK_RETURN, false);
  Typed t = typeKeys("text-order", "entry\nwait-guard\nstart-input LumicadeText\nwait-entry\n", keys, 120);
  if (!e2e::keysHeldAsSent(t.dump)) GTEST_SKIP() << "the desktop let scripted keys go: " << e2e::joined(t.dump);
  EXPECT_GE(find(t.log, "[Lumicade] driver: entered \"thex\""), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(t.dump) << "\n" << e2e::joined(t.log);
}

// Caps Lock toggled through the game's window (the stand-in's window thread
// takes the key) makes the entry's letters capitals, though the menu types on
// the script thread; toggled again, small ones.
TEST(TextEntryE2e, CapsLockToggledInTheGameWindowTypesCapitals) {
  std::string keys;
  keys += keyAt(5, VK_CAPITAL, true) + keyAt(15, VK_CAPITAL, false);
  keys += keyAt(20, 'A', true) + keyAt(30, 'A', false);
  keys += keyAt(35, 'B', true) + keyAt(45, 'B', false);
  keys += keyAt(50, VK_CAPITAL, true) + keyAt(60, VK_CAPITAL, false);
  keys += keyAt(65, 'C', true) + keyAt(75, 'C', false);
  keys += keyAt(80, VK_RETURN, true) + keyAt(90, VK_RETURN, false);
  Typed t = typeKeys("text-caps", "entry\nwait-guard\nstart-input LumicadeText\nwait-entry\n", keys, 130);
  if (!e2e::keysHeldAsSent(t.dump)) GTEST_SKIP() << "the desktop let scripted keys go: " << e2e::joined(t.dump);
  EXPECT_GE(find(t.log, "[Lumicade] driver: entered \"ABc\""), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(t.dump) << "\n" << e2e::joined(t.log);
}

TEST(TextEntryE2e, AltF4StillClosesTheGameWhileTyping) {
  std::string keys = keyAt(5, VK_MENU, true) + keyAt(12, VK_F4, true) + keyAt(22, VK_F4, false) +
                     keyAt(30, VK_MENU, false);
  Typed t = typeKeys("text-altf4", "entry\nstart-input LumicadeText\n", keys, 300);
  if (!e2e::keysHeldAsSent(t.dump)) GTEST_SKIP() << "the desktop let scripted keys go: " << e2e::joined(t.dump);
  const auto& dump = t.dump;
  const auto& log = t.log;
  EXPECT_GE(find(dump, "exit closed"), 0);
  EXPECT_EQ(count(log, "text input: key messages of window"), 1);
  EXPECT_EQ(windowKey(dump, VK_MENU), "") << "Alt itself is kept from the game";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(dump) << "\n" << e2e::joined(log);
}

// The window thread is inside the guard (inside the stand-in's own
// procedure, handling the marked message for 1.5 s) when the menu is
// reloaded: the old copy waits for it before it goes, and the new copy takes
// the forwarder over instead of subclassing again.
TEST(TextEntryE2e, AReloadWhileAMessageIsInsideTheGuardEndsWithoutAFault) {
  e2e::Game g = game("text-reload", "entry\nstart-input LumicadeText\nslow-reload\n",
                     "entry\nwait-guard\nclose-game\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeText --slow-message 1500",
                        120000);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  const int inside = find(log, "[Lumicade] driver: the game window is inside the marked message; reloading");
  EXPECT_GE(inside, 0);
  EXPECT_GE(find(log, "plugins unloaded (", inside), 0);
  EXPECT_EQ(count(log, "v0.13.1-alpha ready"), 2);
  EXPECT_EQ(count(log, "text input: a window message is still inside"), 0);
  EXPECT_EQ(count(log, "text input: key messages of window"), 1);
  EXPECT_GE(find(log, "[Lumicade] driver: the text guard's forwarder has a handler", inside), 0);
  EXPECT_GE(find(dump, "exit closed"), 0);
  EXPECT_GE(find(dump, "slow-message handled 1"), 0);
  EXPECT_EQ(count(dump, "window-prop Lumicade.TextGuard.WndProcForwarder.1"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(dump) << "\n" << e2e::joined(log);
}

// The driver's typing reaches the entry the same way keys do.
TEST(TextEntryE2e, TheDriversTypeReachesTheEntry) {
  e2e::Game g = game("text-type", "entry\ntype  hello world \nselect\nwait-entry\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 100000", 120000, L"", "driver: done");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "[Lumicade] driver: entered \"hello world\""), 0) << e2e::joined(log);
  EXPECT_EQ(count(log, "driver: stopped"), 0);
}

// Ctrl+V typed by the stand-in pastes the clipboard text it was given: its
// first line, trimmed, a tab as a blank.
TEST(TextEntryE2e, CtrlVPastesTheGamesClipboardText) {
  e2e::Game g = game("text-paste", "entry\nwait-guard\nstart-input LumicadeText\nwait-entry\nclose-game\n");
  std::string keys = keyAt(5, VK_CONTROL, true) + keyAt(12, 'V', true) + keyAt(22, 'V', false) +
                     keyAt(30, VK_CONTROL, false) + keyAt(40, VK_RETURN, true) + keyAt(50, VK_RETURN, false);
  writeText(g.dir + L"\\keys.txt", keys);
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeText "
                        L"--clipboard \"  two\\twords \\r\\nsecond line\" --scenario keys.txt",
                        120000);
  ASSERT_FALSE(r.timedOut) << e2e::joined(e2e::hookLog(g));
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "[Lumicade] driver: entered \"two words\""), 0);
  EXPECT_EQ(windowKey(dump, 'V'), "");
  if (HasFailure()) ADD_FAILURE() << e2e::joined(dump) << "\n" << e2e::joined(log);
}
