// The environment steps in the stand-in game, through loader-less start, hook
// and the installed menu: the Linux line and the one-time Wayland tip at
// start-up, Proton's Wayland driver loaded as a module, and the lab step.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
void writeText(const std::wstring& path, const char* text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

const wchar_t kWayland[] =
    L"XDG_SESSION_TYPE=wayland\nWAYLAND_DISPLAY=\nGAMESCOPE_WAYLAND_DISPLAY=\nXDG_CURRENT_DESKTOP=\n"
    L"PROTON_ENABLE_WAYLAND=";
const char kTipLine[] = "[Lumicade] Linux: Wayland through XWayland: if the menu is black";
const char kTipNotice[] = "[Lumicade] Linux on Wayland: menu black or flickering?";
const char kLab[] = "[Lumicade] lab: the command file is ignored: this build has no lab (build it with build.bat lab)";
}  // namespace

TEST(EnvE2e, LinuxLineWaylandTipOnceAndTheLabLine) {
  e2e::Game g = e2e::makeGame("env-wayland", {});
  e2e::installMenu(g, e2e::winPath(MENU_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade\\";
  writeText(data + L"settings.ini", "menu_key=115\n");
  writeText(data + L"lab.run", "x\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 90000, kWayland, kLab + 11);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int ready = find(log, "[Lumicade] v0.13.1-alpha ready");
  const int line = find(log, "[Lumicade] Linux: Wine ");
  EXPECT_GT(ready, 0);
  EXPECT_GT(line, ready);
  if (line >= 0) {
    EXPECT_NE(log[line].find("; session wayland (WAYLAND_DISPLAY -, DISPLAY "), std::string::npos) << log[line];
    EXPECT_NE(log[line].find("desktop -, Gamescope no, Proton's Wayland driver off"), std::string::npos) << log[line];
  }
  EXPECT_GT(find(log, kTipLine), line);
  EXPECT_EQ(count(log, kTipNotice), 1);
  EXPECT_EQ(count(log, kLab), 1);
  auto settings = e2e::lines(data + L"settings.ini", false);
  EXPECT_EQ(settings, (std::vector<std::string>{"menu_key=115", "linux_wayland_tip=1"}));

  // The next start: the line again, the tip not.
  DeleteFileW((g.mods() + L"\\Torvalen.log").c_str());
  r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 90000, kWayland, kLab + 11);
  ASSERT_FALSE(r.timedOut);
  log = e2e::hookLog(g);
  EXPECT_EQ(count(log, kTipLine), 1);
  EXPECT_EQ(count(log, kTipNotice), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(EnvE2e, ProtonsWaylandDriverLoadedMeansNoTip) {
  e2e::Game g = e2e::makeGame("env-driver", {});
  e2e::installMenu(g, e2e::winPath(MENU_ASI), e2e::winPath(MENU_DATA));
  e2e::copyFile(e2e::winPath(WAYLAND_DRIVER), g.dir + L"\\winewayland.drv");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load winewayland.drv --load-hook --frames 100000 --fps 60", 90000,
                        kWayland, "[Lumicade] Linux: Wine ");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int line = find(log, "[Lumicade] Linux: Wine ");
  ASSERT_GE(line, 0);
  EXPECT_NE(log[line].find("Proton's Wayland driver on"), std::string::npos) << log[line];
  EXPECT_EQ(count(log, kTipLine), 0);
  EXPECT_EQ(count(log, kLab), 0);  // no lab.run
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
