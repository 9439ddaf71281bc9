// Keeping input from the game under the layer host, with real keys: the menu
// opened with its key, W and Up pressed while it is open; what reached the
// game image's own key reads, its GameInput keyboard and the host's imports.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

namespace {
using e2e::winPath;

void writeText(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Sets the stand-in's input start event once the menu is ready and its
// keyboard filter is in place (or, without it, the menu is ready).
void startInputWhenReady(const e2e::Game& g, const char* ready, std::atomic<bool>& stop, std::atomic<bool>& started) {
  while (!stop) {
    auto log = e2e::hookLog(g);
    if (e2e::find(log, "opens the menu") >= 0 && e2e::find(log, ready) >= 0) {
      if (e2e::setProcessEvent(L"larp.exe", L"Local\\PadsKeep-")) started = true;
      if (started) return;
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
  bool wHeld = false;  // user32 itself had the scripted keys down for most of their frames
};

Outcome runKeysOnce(const std::string& name, const char* settings, const char* ready) {
  Outcome o;
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, winPath(MENU_ASI), winPath(MENU_DATA));
  e2e::copyFile(e2e::testgameFile("larp-image-gameinput.exe"), g.dir + L"\\larp-image-game.exe");
  writeText(g.mods() + L"\\Lumicade\\settings.ini", settings);
  std::string keys;
  auto at = [&](int frame, int vk, bool down) {
    keys += "key-at " + std::to_string(frame) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
  };
  at(0, VK_F4, true), at(5, VK_F4, false);  // opens
  at(20, 'W', true), at(40, 'W', false);
  at(50, VK_UP, true), at(55, VK_UP, false);
  at(80, VK_F4, true), at(85, VK_F4, false);  // closes
  writeText(g.dir + L"\\keys.txt", keys);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] { startInputWhenReady(g, ready, stop, started); });
  e2e::Run r = e2e::run(g, L"larp.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event PadsKeep --end-after 200 "
                        L"--scenario keys.txt",
                        150000);
  stop = true;
  starter.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(started);
  o.dump = e2e::dump(g);
  o.larp = e2e::lines(g.dir + L"\\larp-state.txt", false);
  o.log = e2e::hookLog(g);
  EXPECT_GE(e2e::find(o.dump, "foreground yes"), 0) << "the stand-in's window is not in front";
  return o;
}

// A run in which user32 itself let a scripted key go early (Wine does on the
// shared test desktop) tells nothing about the menu's filter: it is run
// again, and reported as skipped when that keeps happening.
Outcome runKeys(const std::string& name, const char* settings, const char* ready) {
  Outcome o = e2e::withSteadyKeys([&](int attempt) {
    return runKeysOnce(attempt ? name + "-" + std::to_string(attempt) : name, settings, ready);
  });
  o.wHeld = e2e::keysHeldAsSent(o.dump);
  return o;
}

TEST(PadsKeepE2e, MenuKeysOnlyLetsWReachTheGameAndKeepsTheArrows) {
  Outcome o = runKeys("keep-menu-keys", "menu_keys_only=1\n",
                      "keyboard: the game's own keyboard input (GameInput) leaves out the keys Lumicade keeps from it");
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
  if (HasFailure()) ADD_FAILURE() << e2e::joined(o.dump) << "\n" << e2e::joined(o.larp) << "\n" << e2e::joined(o.log);
}

TEST(PadsKeepE2e, WithoutMenuKeysOnlyTheWholeKeyboardIsKept) {
  Outcome o = runKeys("keep-whole", "menu_keys_only=0\n", "menu_keys_only=0");
  if (!o.wHeld) GTEST_SKIP() << "the desktop let scripted keys go early: " << e2e::joined(o.dump);
  EXPECT_EQ(e2e::find(o.dump, "key-seen 0x57 "), -1);
  EXPECT_EQ(e2e::find(o.dump, "key-seen 0x26 "), -1);
  EXPECT_EQ(e2e::find(o.dump, "gameinput-key 0x57 "), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(o.dump) << "\n" << e2e::joined(o.larp) << "\n" << e2e::joined(o.log);
}

}  // namespace
