// The story wardrobe's pages over a catalogue of the shipped size: 6311
// generated rows (bench data only, 43 categories, the genders mixed) in
// place of the small synthetic set, Jason's wardrobe in the stand-in's
// inventory. Timed: the Clothing page (the wardrobe read and the category
// links of all 43 categories) and the largest Category page, each against the
// 16.7 ms frame of a 60 fps game; and the Wearing Now count value, drawn every
// frame: its cached reading and the re-read it makes every half second.
// Targets: each page within one frame; the cached value within 1% of a frame,
// the re-read within a frame.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "core/world.h"
#include "story_fixture.h"
#include "ui/menu.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pages.h"
#include "wardrobe/storywardrobe.h"
#include "world_natives.h"

namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}

namespace {
constexpr size_t kRows = 6311;

std::vector<wardrobe::CatalogRow> generated() {
  std::vector<wardrobe::CatalogRow> out;
  for (size_t i = 0; i < kRows; ++i) {
    const uint16_t category = (uint16_t)(i * 43 / kRows);
    const uint8_t gender = (uint8_t)(i % 40 == 0 ? 0 : 1 + i % 2);
    out.push_back({0x6B000000u + (uint32_t)i * 7919u, category, (uint16_t)(1 + i % 16), (uint16_t)(i % 3 ? 12 : 0),
                   gender, (uint8_t)(i % 5 == 0 ? 0x04 : 0), category});
  }
  return out;
}
// The best of five builds of the page.
double buildTime(int32_t page, size_t* rows) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r)
    fixture::runJob([&] {
      ui::Menu& m = ui::page(page);
      m.rows.clear();
      const double a = bench::nowNs();
      m.builder(m);
      const double t = bench::nowNs() - a;
      if (t < best) best = t;
      *rows = m.rows.size();
    });
  return best;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  std::wstring error;
  if (!story::configure({{L"inv-wardrobes", L"1"}}, &error)) {
    printf("bench_wardrobe_pages: the stand-in refused its settings\n");
    return 1;
  }
  wardrobe::replaceCatalogue(generated());
  wardrobe::resetLookupCaches();
  if (wardrobe::catalogueSize() != kRows) {
    printf("bench_wardrobe_pages: %zu catalogue rows, not %zu\n", wardrobe::catalogueSize(), kRows);
    return 1;
  }
  fixture::runJob([] { wardrobe::registerPages(); });
  const int32_t clothing = ui::findPage("wardrobe_clothing"), category = ui::findPage("wardrobe_category");
  size_t links = 0, pieces = 0;
  const double linksNs = buildTime(clothing, &links);
  // The largest category, every gender listed.
  wardrobe::currentCategory() = 0;
  wardrobe::bothGenders() = true;
  const double pageNs = buildTime(category, &pieces);
  printf("wardrobe pages: Clothing %zu rows in %.2f ms, Category %zu rows in %.2f ms\n", links, linksNs / 1e6, pieces,
         pageNs / 1e6);
  bench::report("Clothing page (category links over 6311 rows) vs the 16.7 ms frame", linksNs, 16.7e6, 1.0);
  bench::report("Category page (its largest category of 6311 rows, both genders) vs the 16.7 ms frame", pageNs, 16.7e6, 1.0);

  // The count value: one re-read, then cached readings until half a second passed.
  double reread = 1e300, cached = 1e300;
  for (int r = 0; r < 5; ++r)
    fixture::runJob([&] {
      wardrobe::resetPages();
      const double a = bench::nowNs();
      wardrobe::characterWearingCountValue();
      const double t = bench::nowNs() - a;
      if (t < reread) reread = t;
      const double b = bench::nowNs();
      for (int i = 0; i < 1000; ++i) wardrobe::characterWearingCountValue();
      const double c = (bench::nowNs() - b) / 1000;
      if (c < cached) cached = c;
    });
  bench::report("Wearing Now count value, cached frame vs the 16.7 ms frame", cached, 16.7e6, 0.01);
  bench::report("Wearing Now count value, re-read vs the 16.7 ms frame", reread, 16.7e6, 1.0);
  wardrobe::replaceCatalogue({});
  return bench::finish();
}
