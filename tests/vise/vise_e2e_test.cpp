// Plugins of the VISE interface in the stand-in game: ticks with their dt,
// a HUD rectangle, natives and a thread through the host, a code hook that
// only its own plugin can remove.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::count;
using e2e::find;

TEST(Vise, PluginTicksDrawsCallsNativesAndKeepsItsHook) {
  e2e::Game g = e2e::makeGame("vise", {});
  for (const char* p : {"vise_test", "vise_other", "reloader"})
    e2e::copyFile(e2e::pluginFile(p), g.mods() + L"\\" + std::wstring(p, p + strlen(p)) + L".asi");
  // The overlay's picture once the HUD has drawn for a while.
  if (FILE* f = _wfopen((g.mods() + L"\\TorvConsole.run").c_str(), L"w")) {
    fputs("wait 1500\noverlayshot\n", f);
    fclose(f);
  }
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 300 --fps 60");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "VISE plugin vise_test.asi: vise-test 1.0 by the tests, ABI 1.8, on Torvalen's VISE host (ABI 1.8)"),
            0);
  EXPECT_GE(find(log, "VISE plugin vise_other.asi: vise-other  by , ABI 1.8, on Torvalen's VISE host (ABI 1.8)"), 0);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: init tick 0 hud 0 thread 0, ids 1 1, hooks feature 1"), 0);
  const int first = find(log, "[vise_test.asi] vise-test: tick 1 dt 0");
  EXPECT_GE(first, 0);
  EXPECT_GT(find(log, "[vise_test.asi] vise-test: tick 2 dt positive"), first);
  EXPECT_GT(find(log, "[vise_test.asi] vise-test: tick 3 dt positive"), first);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: natives 0 0, frame "), 0);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: thread wait 0, native 0, frame set"), 0);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: hud "), 0);
  EXPECT_GE(find(log, "drew a rectangle"), 0);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: game build 1794606036 \"Xbox Series 1.0.2.1\""), 0);
  EXPECT_GE(find(log, "hook with wrong bytes 6, with the right ones 0"), 0);
  EXPECT_GE(find(log, "[vise_test.asi] vise-test: emit 0"), 0);
  const int other = find(log, "[vise_other.asi] warn: vise-other: vise_test.hook ");
  ASSERT_GE(other, 0);
  EXPECT_NE(log[other].find("removing it gives 6"), std::string::npos) << log[other];
  EXPECT_GT(find(log, "[vise_test.asi] vise-test: own hook removed 0, again 6"), other);
  // The reload: the plugin shuts down, then loads and ticks again.
  EXPECT_EQ(count(log, "[vise_test.asi] vise-test: shutdown"), 1);
  const int shutdown = find(log, "[vise_test.asi] vise-test: shutdown");
  EXPECT_GT(find(log, "VISE plugin vise_test.asi: vise-test 1.0 by the tests", shutdown), shutdown);
  EXPECT_GT(find(log, "[vise_test.asi] vise-test: tick 1 dt 0", shutdown), shutdown);
  EXPECT_EQ(count(log, "[vise_test.asi] vise-test: init tick 0 hud 0 thread 0"), 2);
  EXPECT_EQ(count(log, "faulted"), 0);
  // The HUD's rectangle covers the middle half of the window, and only that.
  const int shot = find(log, "overlay: saved TorvOverlay.png, 1280x720 at 0,0 in the game window");
  ASSERT_GE(shot, 0) << e2e::joined(log);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", w, h, px));
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  auto at = [&](int x, int y) { return px[(size_t)y * w + x]; };
  for (auto p : {std::pair{640, 360}, std::pair{330, 190}, std::pair{950, 530}})
    EXPECT_EQ(at(p.first, p.second), 0xFF00FF00u) << p.first << "," << p.second;
  for (auto p : {std::pair{310, 360}, std::pair{640, 170}, std::pair{970, 550}, std::pair{5, 5}})
    EXPECT_EQ(at(p.first, p.second) >> 24, 0u) << p.first << "," << p.second;
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
