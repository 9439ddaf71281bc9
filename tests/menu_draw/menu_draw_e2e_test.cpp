// Overlay shots of the open menu in the stand-in game (the menu driver on
// its forty-row page): the theme's colours where the layout puts the title
// bar, selection, scroll bar and description; an edited theme file's accent
// in the next shot.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::count;
using e2e::find;

namespace {
void writeText(const std::wstring& path, const std::string& text) {
  CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return;
  fputs(text.c_str(), f);
  fclose(f);
}


bool waitFor(const e2e::Game& g, const std::string& text, int times, DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    if (count(e2e::hookLog(g), text) >= times) return true;
    Sleep(50);
  }
  return false;
}

struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(float fx, float fy, float dxPx = 0, float dyPx = 0) const {
    const int x = std::clamp((int)(fx * w + dxPx), 0, w - 1), y = std::clamp((int)(fy * h + dyPx), 0, h - 1);
    return px[(size_t)y * w + x];
  }
};

// Colour c (0xRRGGBB) at alpha a over the opaque under (0xRRGGBB), as 0xFFRRGGBB.
uint32_t over(uint32_t c, uint32_t a, uint32_t under) {
  uint32_t out = 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const uint32_t s = (c >> (16 - 8 * k)) & 0xFF, d = (under >> (16 - 8 * k)) & 0xFF;
    out |= ((s * a + d * (255 - a) + 127) / 255) << (16 - 8 * k);
  }
  return out;
}

bool closeColour(uint32_t a, uint32_t b, int tolerance) {
  for (int k = 0; k < 4; ++k)
    if (std::abs((int)((a >> (8 * k)) & 0xFF) - (int)((b >> (8 * k)) & 0xFF)) > tolerance) return false;
  return true;
}

const char* kTheme =
    "name=Shot\naccent=%s\naccent2=#C04020\ntitle_bar=#102030\npanel=#181818\ndescription=#302010\n"
    "scrollbar=#808080\nbanner_height=0.05\n";
std::string theme(const char* accent) {
  char buf[512];
  snprintf(buf, sizeof buf, kTheme, accent);
  return buf;
}
}  // namespace

TEST(MenuShot, ThemeColoursWhereTheLayoutPutsThemAndALiveAccentEdit) {
  e2e::Game g = e2e::makeGame("menu-draw-shot", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  writeText(data + L"\\themes\\shot.ini", theme("#20C040"));
  writeText(data + L"\\driver.txt", "theme shot.ini\ngo Driver Forty\nwait-faded\nwait 100000\n");
  const std::wstring run = g.mods() + L"\\TorvConsole.run";
  std::atomic<bool> ok{false};
  std::string why;
  Shot first, second;
  DWORD editToShot = 0;
  std::thread shots([&] {
    auto fail = [&](const char* what) { why = what, writeText(run, "# shots done\n"); };
    // On the page, the menu's opening fade over, the overlay over the game window.
    if (!waitFor(g, "driver: wait-faded: page driver_forty, row 0", 1, 90000)) return fail("never on the page");
    if (!waitFor(g, "overlay: covering window", 1, 30000))
      return fail("the overlay never covered the game");
    writeText(run, "overlayshot\n");
    if (!waitFor(g, "overlay: saved TorvOverlay.png", 1, 30000)) return fail("no first shot");
    if (!e2e::readPicture(g.mods() + L"\\TorvOverlay.png", first.w, first.h, first.px)) return fail("first unreadable");
    // Kept beside the second for a look after a failure.
    CopyFileW((g.mods() + L"\\TorvOverlay.png").c_str(), (g.mods() + L"\\TorvOverlay-first.png").c_str(), FALSE);
    writeText(data + L"\\themes\\shot.ini", theme("#E0A010"));
    const DWORD edited = GetTickCount();
    if (!waitFor(g, "theme: Shot (shot.ini) applied", 2, 4000)) return fail("the edit never applied");
    writeText(run, "overlayshot\n");
    if (!waitFor(g, "overlay: saved TorvOverlay.png", 2, 30000)) return fail("no second shot");
    editToShot = GetTickCount() - edited;
    if (!e2e::readPicture(g.mods() + L"\\TorvOverlay.png", second.w, second.h, second.px)) return fail("second unreadable");
    ok = true;
    writeText(run, "# shots done\n");
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 1000000 --fps 60", 180000, L"", "shots done",
                        g.mods() + L"\\TorvConsole.log");
  shots.join();
  auto log = e2e::hookLog(g);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(ok) << why << "\n" << e2e::joined(log);
  EXPECT_GE(find(log, "theme: Shot (shot.ini) applied"), 0);
  ASSERT_GT(first.w, 64);
  // The layout of the frame (the drawing's own sizes): x 0.03, width 0.25,
  // top 0.07; banner 0.05, title bar 0.036, breadcrumb 0.024, 11 rows of
  // 0.0335; the description under them.
  const float x = 0.03f, w = 0.25f, titleTop = 0.12f, rowsTop = 0.18f, rowH = 0.0335f;
  const float descTop = rowsTop + 11 * rowH;
  const uint32_t panel = 0x181818;
  // Title bar between the title and the counter.
  EXPECT_EQ(first.at(x + 0.65f * w, titleTop + 0.018f), 0xFF102030u);
  // The selection bar at the highlight's left edge, and the highlight's
  // gradient over the panel in its middle (strip 10 of 20: alpha 0x39).
  EXPECT_EQ(first.at(x, rowsTop + rowH / 2, 1), 0xFF20C040u);
  EXPECT_TRUE(closeColour(first.at(x + 0.5f * w, rowsTop + rowH * 0.2f), over(0x20C040, 0x39, panel), 4))
      << std::hex << first.at(x + 0.5f * w, rowsTop + rowH * 0.2f);
  // A row below the highlight shows the panel.
  EXPECT_EQ(first.at(x + 0.5f * w, rowsTop + 2 * rowH + rowH * 0.2f), 0xFF000000u | panel);
  // Scroll bar: the thumb at the top in accent, the track under it.
  EXPECT_EQ(first.at(x + w, rowsTop, -6, 6), 0xFF20C040u);
  EXPECT_EQ(first.at(x + w, rowsTop + 11 * rowH, -6, -8), 0xFF808080u);
  // Description panel under the rows.
  EXPECT_EQ(first.at(x + 0.6f * w, descTop, 0, 3), 0xFF302010u);
  // The edited accent in the next shot.
  EXPECT_LE(editToShot, 4000u);
  EXPECT_EQ(second.at(x, rowsTop + rowH / 2, 1), 0xFFE0A010u);
  EXPECT_EQ(second.at(x + w, rowsTop, -6, 6), 0xFFE0A010u);
  EXPECT_TRUE(closeColour(second.at(x + 0.5f * w, rowsTop + rowH * 0.2f), over(0xE0A010, 0x39, panel), 4));
  EXPECT_GE(count(log, "theme: Shot (shot.ini) applied"), 2);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// The demo's page (the main page, three rows down) as the overlay draws it,
// in whatever font it has (under Wine not the menu's own): no text runs past
// the panel, and the NEW badge sits after its label's last glyph.
namespace {
bool bright(uint32_t argb) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return std::max({r, g, b}) > 0x60;
}
}  // namespace

TEST(MenuShot, TheDemosPageFitsTheFontTheOverlayDraws) {
  e2e::Game g = e2e::makeGame("menu-draw-fit", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // A plain look whose accent marks the badge's bar (the holiday look draws snow).
  writeText(data + L"\\themes\\fit.ini", "name=Fit\naccent=#20C040\naccent2=#C04020\n");
  writeText(data + L"\\driver.txt", "theme fit.ini\nopen\ndown 3\nwait-faded\nwait 100000\n");
  const std::wstring run = g.mods() + L"\\TorvConsole.run";
  std::string why;
  Shot s;
  std::thread shots([&] {
    auto fail = [&](const char* what) { why = what, writeText(run, "# shots done\n"); };
    if (!waitFor(g, "driver: wait-faded: page main_menu, row 3", 1, 90000)) return fail("never on the page");
    if (!waitFor(g, "overlay: covering window", 1, 30000)) return fail("the overlay never covered the game");
    writeText(run, "overlayshot\n");
    if (!waitFor(g, "overlay: saved TorvOverlay.png", 1, 30000)) return fail("no shot");
    if (!e2e::readPicture(g.mods() + L"\\TorvOverlay.png", s.w, s.h, s.px)) return fail("the shot is unreadable");
    writeText(run, "# shots done\n");
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 1000000 --fps 60", 180000, L"", "shots done",
                        g.mods() + L"\\TorvConsole.log");
  shots.join();
  auto log = e2e::hookLog(g);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(why.empty()) << why << "\n" << e2e::joined(log);
  ASSERT_GT(s.w, 64);
  auto px = [&](int x, int y) { return s.px[(size_t)y * s.w + x]; };
  // The panel: x 0.03, width 0.25; the menu spans the first run its left
  // column covers (notices under it are another run).
  const int left = (int)std::lround(0.03 * s.w), right = (int)std::lround(0.28 * s.w);
  int top = -1, bottom = -1;
  for (int y = 0; y < s.h; ++y)
    if (px(left + 2, y) >> 24) {
      if (top < 0) top = y;
      if (bottom >= 0 && y > bottom + 4) break;
      bottom = y;
    }
  ASSERT_GE(top, 0) << "no menu in the shot";
  int outside = 0, firstX = -1, firstY = -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = right + 1; x < std::min(s.w, right + 400); ++x)
      if (px(x, y) >> 24) {
        if (!outside++) firstX = x, firstY = y;
      }
  EXPECT_EQ(outside, 0) << "drawn right of the panel (right edge " << right << "), first at " << firstX << ","
                        << firstY;
  // The first NEW badge: its bar in the accent, 2 px wide and as tall as the
  // badge (16 px); the banner's letters and the scroll bar are other shapes.
  const uint32_t accent = 0xFF20C040u;
  int barX = -1, barTop = -1, barBottom = -1;
  for (int x = left + 20; x < right - 20 && barX < 0; ++x)
    for (int y = top; y <= bottom; ++y) {
      int n = 0;
      while (y + n <= bottom && px(x, y + n) == accent && px(x + 1, y + n) == accent && px(x - 1, y + n) != accent &&
             px(x + 2, y + n) != accent)
        ++n;
      if (n >= 14 && n <= 18) {
        barX = x, barTop = y, barBottom = y + n - 1;
        break;
      }
      y += n;
    }
  ASSERT_GE(barX, 0) << "no NEW badge in the shot";
  // The label's glyphs before it, and none in the last 3 columns before the bar.
  int labelPixels = 0, touching = 0;
  for (int y = barTop; y <= barBottom; ++y) {
    for (int x = left + 8; x < barX - 6; ++x) labelPixels += bright(px(x, y));
    for (int x = barX - 3; x < barX; ++x) touching += bright(px(x, y));
  }
  EXPECT_GT(labelPixels, 20) << "no label before the badge";
  EXPECT_EQ(touching, 0) << "the label's glyphs run into the badge at x " << barX;
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
