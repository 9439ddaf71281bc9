// The overlay in the running hook: the stand-in game with a plugin that
// draws every frame; the painter covers the game's window.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(OverlayInTheGame, PluginDrawingReachesTheScreen) {
  e2e::Game g = e2e::makeGame("overlay", {"drawer"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int ready = find(log, "overlay: ready, covering the game window in front or in plain view (per-monitor DPI ");
  EXPECT_GE(ready, 0);
  EXPECT_EQ(count(log, "drawer: textures 0 and -1"), 1);
  EXPECT_EQ(count(log, "createTexture: no file no-such-picture.png"), 1);
  // Painted and shown over the game's window.
  const int placed = find(log, "overlay: covering window ");
  ASSERT_GE(placed, 0);
  EXPECT_NE(log[placed].find(", visible"), std::string::npos) << log[placed];
  EXPECT_EQ(log[placed].find("NOT where it was asked to go"), std::string::npos) << log[placed];
  const int width = find(log, "drawer: text width ");
  ASSERT_GE(width, 0);
  float w = 0, inView = 0;
  sscanf(log[width].c_str(), "drawer: text width %f, in view %f", &w, &inView);
  EXPECT_GT(w, 0.01f);
  EXPECT_EQ(inView, 1);
  EXPECT_EQ(count(log, "not shown"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
