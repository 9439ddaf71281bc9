// The holiday banner's frame (lights, stars, two layers of falling snow,
// holly, snow cap and stripe) beside the plain banner's, and against the
// 16.7 ms frame of a 60 fps game. The hook double takes the draw calls.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "core/folders.h"
#include "core/text.h"
#include "ui/banner.h"
#include "ui/drawsettings.h"
#include "ui/theme.h"
#include "tests/menu_core/hook_double.h"

namespace {
const char* const kXmas[] = {"flake_0",    "flake_1",    "flake_2",     "flake_3",   "dot",        "bulb_red",
                             "bulb_gold",  "bulb_green", "bulb_blue",   "bulb_white", "glow_red",  "glow_gold",
                             "glow_green", "glow_blue",  "glow_white",  "bokeh_red", "bokeh_gold", "bokeh_green",
                             "star",       "holly_left", "holly_right", "snowcap",   "stripe"};
void touch(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return;
  static const char header[24] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13,
                                  'I', 'H', 'D', 'R', 0, 0, 4, 0, 0, 0, 1, 0};  // 1024 x 256
  fwrite(header, 1, sizeof header, f);
  fclose(f);
}
}  // namespace

int main() {
  const std::wstring xmas = util::dataFolder() + L"xmas\\";
  CreateDirectoryW(xmas.c_str(), nullptr);
  for (const char* n : kXmas) touch(xmas + util::toWide(n) + L".png");
  touch(util::dataFolder() + L"banner.png");

  auto frames = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      ui::drawBanner(0.03f, 0.07f, 0.25f);
      if (i % 64 == 63) hookdouble::reset();
    }
  };
  ui::chosenTheme = 0;
  ui::snow2 = true;
  const double plain = bench::bestNs(frames, 2000);
  ui::chosenTheme = ui::kHolidayTheme;
  const double holiday = bench::bestNs(frames, 2000);
  bench::report("holiday banner vs the plain banner", holiday, plain, 12.0);
  bench::report("holiday banner vs the 16.7 ms frame", holiday, 16.7e6, 0.01);
  return bench::finish();
}
