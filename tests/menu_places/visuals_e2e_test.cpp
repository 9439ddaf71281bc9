// The Visuals pages walked by the menu driver in the stand-in game with a
// crowd around the player: rows saved to settings.ini, an experimental row
// refused, the minimap blips logged, and after a plugin reload the new copy
// removing the blips the first one left. The stand-in binds the blips to
// their entities as the game does: the ids in the file are the bound ones.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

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
            "go Visuals > Radar > Game Minimap Blips\n"
            "wait 3\n"
            "wait-log visuals: minimap blips: \n"
            "wait 30\n"
            "reload\n"
            "wait-log visuals: removed \n"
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
                           "vis_show_in_clean=1", "vis_mm=1", "experimental=0"})
    EXPECT_GE(find(ini, line), 0) << line << "\n" << e2e::joined(ini);
  EXPECT_GE(find(log, "[Lumicade] Experimental options are off (Settings > Experimental Options)"), 0);
  EXPECT_EQ(count(log, "[Lumicade] visuals: minimap blips: People "), 2) << e2e::joined(log);
  // The first copy's blips at the reload, which the second removes.
  int made = 0;
  for (const std::string& l : log) {
    const size_t at = l.find("[Lumicade] visuals: minimap blips: ");
    const size_t on = l.find("(", at == std::string::npos ? 0 : at);
    if (at != std::string::npos && on != std::string::npos && made == 0) made = atoi(l.c_str() + on + 1);
  }
  EXPECT_GT(made, 0);
  EXPECT_EQ(count(log, "[Lumicade] visuals: removed " + std::to_string(made) +
                           " minimap blips left by the copy before a reload"),
            1)
      << e2e::joined(log);
  int blips = 0, bound = 0;
  for (const std::string& l : dump) {
    if (l.rfind("blip ", 0) != 0) continue;
    ++blips;
    bound += l.size() > 8 && l.compare(l.size() - 8, 8, " bound 1") == 0;
  }
  EXPECT_EQ(blips, made) << "only the second copy's own blips\n" << e2e::joined(dump);
  EXPECT_EQ(bound, made) << "every one bound to its entity\n" << e2e::joined(dump);
}
