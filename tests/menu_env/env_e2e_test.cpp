// The environment steps in the stand-in game, through loader-less start, hook
// and the installed menu: the Linux line and the one-time Wayland tip at
// start-up, Proton's Wayland driver loaded as a module, and the lab step; and
// an overlay shot of the banner with the pictures the build drew.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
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

namespace {
void copyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      copyTree(from + L"\\" + n, to + L"\\" + n);
    else
      e2e::copyFile(from + L"\\" + n, to + L"\\" + n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}
}  // namespace

// The open menu in the stand-in with the pictures the build drew: the
// holiday banner (the theme the menu starts with) as the overlay shows it.
TEST(EnvE2e, OverlayShotOfTheHolidayBanner) {
  e2e::Game g = e2e::makeGame("env-shot", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  copyTree(e2e::winPath(ART_DIR), g.mods() + L"\\Lumicade");
  writeText(g.mods() + L"\\Lumicade\\driver.txt", "open\nwait-faded\n");
  // The shot once the overlay covers the game window and the menu is in full
  // view with the banner's pictures loaded.
  std::atomic<bool> stop{false}, asked{false};
  std::thread shooter([&] {
    for (; !stop && !asked; Sleep(20)) {
      const auto log = e2e::hookLog(g);
      if (find(log, "overlay: covering window") >= 0 && find(log, "[Lumicade] driver: wait-faded: page") >= 0 &&
          find(log, "[Lumicade] banner.png loaded") >= 0 &&
          find(log, "[Lumicade] xmas: the holiday banner's pictures loaded") >= 0) {
        writeText(g.mods() + L"\\TorvConsole.run", "overlayshot\n");
        asked = true;
      }
    }
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 60", 90000, L"",
                        "overlay: saved TorvOverlay.png");
  stop = true;
  shooter.join();
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "[Lumicade] banner.png loaded"), 0);
  EXPECT_GE(find(log, "[Lumicade] xmas: the holiday banner's pictures loaded"), 0);
  EXPECT_EQ(count(log, "letters missing"), 0);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", w, h, px)) << e2e::joined(log);
  // The banner: menu_x 0.03, menu_y 0.07, 0.25 wide, banner_height 0.088.
  const int x0 = int(0.03 * w) + 2, x1 = int(0.28 * w) - 2, y0 = int(0.07 * h) + 1, y1 = int(0.158 * h) - 1;
  int opaque = 0, total = 0, red = 0, white = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = px[size_t(y) * w + x];
      const int a = p >> 24, rr = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, bb = p & 0xFF;
      ++total;
      opaque += a == 255;
      if (y > y1 - int(0.035 * 0.088 * h) - 2 && rr > 150 && gg < 90 && bb < 90) ++red;  // candy stripe
      if (rr > 200 && gg > 200 && bb > 200) ++white;  // logo letters, snow cap
    }
  EXPECT_GT(opaque, total * 9 / 10) << "the banner's gradient covers its block";
  EXPECT_GT(red, (x1 - x0) / 4) << "the candy stripe along the bottom";
  EXPECT_GT(white, total / 20) << "the logo and the snow cap";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
