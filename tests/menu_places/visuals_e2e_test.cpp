// The Visuals pages walked by the menu driver in the stand-in game with a
// crowd around the player: rows saved to settings.ini, an experimental row
// refused while Experimental Options are off, the saved minimap blips logged
// once they are on, and after a plugin reload only the new
// copy's blips on the map (the first copy's chain removed its own). The
// stand-in binds the blips to their entities as the game does: the ids in the
// file are the bound ones.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e.h"
#include "picture.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

TEST(VisualsDriver, PagesSaveAndBlipsSurviveAReloadOnlyOnce) {
  e2e::Game g = e2e::makeGame("visuals", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "experimental=0\nvis_mm=1\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "open\n"
            "go Visuals > Ped ESP > Show Peds\n"  // go uses the row it reaches
            "go Visuals > Vehicle ESP > Max Vehicles Drawn\n"
            "right\n"
            "go Visuals > Radar > Game Minimap Settings > Blip Look > People > Style\n"
            "right\n"
            "go Visuals > Colours & Style > Opacity\n"
            "left\n"
            "go Visuals > Recording & Capture > Show In Clean Mode\n"
            "go Visuals > Info Panel > Wanted Level\n"  // experimental, off: refused
            "go Settings > Experimental Options\n"      // on: the saved blips show
            "wait 3\n"
            "wait-log visuals: minimap blips: \n"
            "wait 30\n"
            "reload\n"
            "wait-blip-check\n"
            "wait 30\n");
  std::atomic<bool> stop{false};
  std::thread ender([&] {
    while (!stop) {
      if (find(e2e::hookLog(g), "driver: done") >= 0 && e2e::setProcessEvent(L"testgame.exe", L"Local\\LumicadeVisuals-"))
        return;
      Sleep(20);
    }
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --fps 60 --frames 200000 --input-start-event LumicadeVisuals --end-after 3 "
                              L"--world-at 5 peds 4 --world-at 5 vehicles 2",
                              240000);
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  const std::vector<std::string> ini = e2e::lines(g.mods() + L"\\Lumicade\\settings.ini", false);
  for (const char* line : {"vis_ped=1", "vis_veh_max=11", "vis_mm_ped_style=1", "vis_opacity=95",
                           "vis_show_in_clean=1", "vis_mm=1", "vis_info_wanted=0", "experimental=1"})
    EXPECT_GE(find(ini, line), 0) << line << "\n" << e2e::joined(ini);
  EXPECT_GE(find(log, "[Lumicade] Experimental options are off (Settings > Experimental Options)"), 0);
  EXPECT_EQ(count(log, "[Lumicade] visuals: minimap blips: People "), 2) << e2e::joined(log);
  // The first copy's chain removed its blips at the reload: the second finds
  // none of them left.
  int made = 0;
  for (const std::string& l : log) {
    const size_t at = l.find("[Lumicade] visuals: minimap blips: ");
    const size_t on = l.find("(", at == std::string::npos ? 0 : at);
    if (at != std::string::npos && on != std::string::npos && made == 0) made = atoi(l.c_str() + on + 1);
  }
  EXPECT_GT(made, 0);
  EXPECT_EQ(count(log, "[Lumicade] visuals: removed "), 0) << e2e::joined(log);
  int blips = 0, bound = 0;
  for (const std::string& l : dump) {
    if (l.rfind("blip ", 0) != 0) continue;
    ++blips;
    bound += l.size() > 8 && l.compare(l.size() - 8, 8, " bound 1") == 0;
  }
  EXPECT_EQ(blips, made) << "only the second copy's own blips\n" << e2e::joined(dump);
  EXPECT_EQ(bound, made) << "every one bound to its entity\n" << e2e::joined(dump);
}

// The overlays in an overlay shot: the kinds crowd, a car 14 m ahead turned
// 90 degrees (so it is seen end on), Ped and Vehicle ESP, the radar and the
// info panel in the top right corner. The radar's frame and the panel under
// it sit at the places their rules give for the stand-in's 1280 x 720 window,
// and the car's box is as narrow as a car seen from behind.
namespace {
struct Rgba {
  int a, r, g, b;
};
// The shot holds the drawn part of the window: w x h pixels whose top-left
// is (left, top) in the window.
struct Picture {
  int w = 0, h = 0;
  long left = 0, top = 0;
  std::vector<uint32_t> px;
  // The pixel at window coordinates; outside the shot: nothing drawn there.
  Rgba at(float wx, float wy) const {
    const int x = (int)wx - (int)left, y = (int)wy - (int)top;
    if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
    const uint32_t p = px[(size_t)y * w + x];
    return {(int)(p >> 24), (int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
  }
};
// The vehicles' purple (0xA66BFF) at the fade of a car 14 m away, premultiplied.
bool purple(const Rgba& c) { return c.a > 150 && c.b > 180 && c.r > c.g + 30 && c.b > c.r + 50; }
}  // namespace

TEST(VisualsShot, RadarPanelAndATurnedCarsBox) {
  e2e::Game g = e2e::makeGame("visuals-shot", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\settings.ini",
            "vis_ped=1\nvis_veh=1\nvis_radar=1\nvis_info=1\nvis_col_radar=6\nvis_col_vehicles=8\nvis_veh_name=0\n");
  // The overlays wait for 10 s of the same ped: 15 s of frames at 60 a second.
  writeText(g.mods() + L"\\Lumicade\\driver.txt", "wait 900\n");
  std::atomic<bool> stop{false}, asked{false};
  std::thread shooter([&] {
    while (!stop) {
      const auto log = e2e::hookLog(g);
      // The shot is painted for the game window even while another covers it.
      if (find(log, "driver: done") >= 0) {
        writeText(g.mods() + L"\\TorvConsole.run", "overlayshot\n");
        asked = true;
        return;
      }
      Sleep(20);
    }
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --fps 60 --frames 100000 --story kinds-crowd 1 --story vehicle-at -14,0,90",
                              150000, L"", "overlay: saved TorvOverlay.png");
  stop = true;
  shooter.join();
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_FALSE(r.timedOut);
  ASSERT_TRUE(asked) << e2e::joined(log);
  Picture pic;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", pic.w, pic.h, pic.px)) << e2e::joined(log);
  const int saved = find(log, "overlay: saved TorvOverlay.png, ");
  ASSERT_GE(saved, 0);
  int sw = 0, sh = 0;
  ASSERT_EQ(sscanf(log[saved].c_str() + log[saved].find(", ") + 2, "%dx%d at %ld,%ld", &sw, &sh, &pic.left, &pic.top),
            4)
      << log[saved];
  EXPECT_EQ(sw, pic.w);
  EXPECT_EQ(sh, pic.h);
  // The stand-in's window is 1280 x 720. Radar, Top Right, Medium: 151.2 px
  // square, 14.4 px from the right, 36 px down.
  const float W = 1280, H = 720;
  const float rw = 0.21f * H, rx0 = W - rw - 0.02f * H, ry0 = 0.05f * H;
  const Rgba edge = pic.at(rx0 + 30, ry0);
  EXPECT_EQ(edge.a, 255) << "the radar's top edge";
  EXPECT_NEAR(edge.r, 0x3E, 12);
  EXPECT_NEAR(edge.g, 0xE0, 12);
  EXPECT_NEAR(edge.b, 0xF0, 12);
  const Rgba back = pic.at(rx0 + 8, ry0 + 10);
  EXPECT_NEAR(back.a, 199, 6) << "the radar's background";
  EXPECT_LT(back.r + back.g + back.b, 60);
  EXPECT_EQ(pic.at(rx0 - 4, ry0 + 10).a, 0) << "left of the radar";
  // The panel 8 px under the radar, its right edge on the radar's.
  const float right = rx0 + rw, top = ry0 + rw + 8;
  EXPECT_EQ(pic.at(right - 4, top - 4).a, 0) << "the gap between them";
  EXPECT_NEAR(pic.at(right - 4, top + 2).a, 199, 6) << "the panel's background";
  EXPECT_EQ(pic.at(right + 3, top + 2).a, 0) << "right of the panel";
  // The car's box (left of the radar, whose vehicle bars are purple too).
  int minX = 100000, maxX = -1, minY = 100000, maxY = -1, n = 0;
  for (int y = 0; y < (int)H; ++y)
    for (int x = 0; x < (int)rx0 - 4; ++x)
      if (purple(pic.at((float)x, (float)y))) {
        ++n;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GT(n, 40) << "the car's box";
  EXPECT_NEAR((minX + maxX) / 2.0, W / 2, 12) << "straight ahead";
  EXPECT_GT(maxX - minX, 70);
  EXPECT_LT(maxX - minX, 140) << "end on: about 100 px; side on it would be about 210";
  EXPECT_GT(maxY - minY, 40);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
