// One open-menu frame (ui::drawMenu) on a 40-row page of every kind, with
// the default theme and with a theme file that switches glow and border on,
// beside the 16.7 ms frame of a 60 fps game; the draw calls go to the
// recording hook double, which stands for the hook's command queue. And the
// description: wrapped only when its text, width or room change, so frames
// after the first wrap nothing.
// Measured under Wine: about 10 us a frame with the default theme and 10.5 us
// with glow and border (0.06 % of the frame); the target is 2 % of the frame.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/bench.h"
#include "core/folders.h"
#include "hook_double.h"
#include "ui/drawmenu.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace {
bool g_on = true;
int32_t g_int = 4, g_list = 1;
float g_float = 0.5f;

void buildPages() {
  const int32_t main = ui::addPage("Main Menu", "main_menu");
  const int32_t big = ui::addPage("Forty Rows", "forty_rows");
  ui::page(big).builder = [](ui::Menu& m) {
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i);
      m.addAction("Action " + n, "A row with a help text long enough to take two lines in the description panel.",
                  nullptr)
          .addToggle("Toggle " + n, &g_on, "A toggle.", nullptr)
          .addInt("Int " + n, &g_int, 0, 10, 1, nullptr, "A slider.", nullptr)
          .addFloat("Float " + n, &g_float, 0, 1, 0.1f, nullptr, "", nullptr)
          .experimental()
          .addList("List " + n, &g_list, {"One", "Two", "Three"}, "A list.", nullptr)
          .addLink("Link " + n, 0, "", nullptr)
          .addInfo("Info " + n, "", [] { return std::string("a value"); });
    }
    m.addAction("Last A", "", nullptr).addAction("Last B", "", nullptr).notInThisBuild();
  };
  ui::page(main).addLink("Forty Rows", big, "", nullptr);
  ui::open();
  ui::openPage(big);
  ui::selectRow(3);
}

double frameNs() {
  return bench::bestNs(
      [](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          ui::drawMenu();
          if ((i & 63) == 63) hookdouble::reset();
        }
        hookdouble::reset();
      },
      2000);
}
}  // namespace

int main() {
  buildPages();
  for (int i = 0; i < 3; ++i) ui::tick(100.0 + 0.1 * i, 0.1f);  // faded in
  ui::chosenTheme = 0;
  const double plain = frameNs();
  bench::report("open-menu frame, 40 rows, default theme, vs the 16.7 ms frame", plain, 16.7e6, 0.02);

  const std::wstring dir = util::dataFolder() + L"themes\\";
  std::filesystem::create_directories(std::filesystem::path(dir));
  std::ofstream(std::filesystem::path(dir + L"glow.ini"))
      << "name=Glow\nglow_color=#FF00FF80\nglow_size=0.006\nborder_color=#FFFFFFC0\nborder_width=0.002\n";
  ui::scanThemes();
  ui::chosenTheme = ui::findThemeFile("glow.ini");
  const double glow = frameNs();
  bench::report("open-menu frame, 40 rows, glow and border on, vs the 16.7 ms frame", glow, 16.7e6, 0.02);
  std::filesystem::remove(std::filesystem::path(dir + L"glow.ini"));

  const uint64_t before = ui::wrapCount();
  for (int i = 0; i < 100; ++i) ui::drawMenu();
  const uint64_t wraps = ui::wrapCount() - before;
  printf("description wraps in 100 frames with an unchanged text: %llu (target 0)%s\n", (unsigned long long)wraps,
         wraps ? " MISSED" : "");
  if (wraps) ++bench::g_misses;
  ui::selectRow(0);
  const uint64_t again = ui::wrapCount();
  ui::drawMenu();
  ui::drawMenu();
  printf("description wraps after the selection moved: %llu in two frames (the first only)\n",
         (unsigned long long)(ui::wrapCount() - again));
  return bench::finish();
}
