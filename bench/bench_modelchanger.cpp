// The Model Changer beside the 16.7 ms frame of a 60 fps game: Search Peds
// built with a one-letter filter over a generated 5,000-line ped list (every
// model a row: the filter is matched on lower-cased copies), and the value of
// the Model Changer's Saved NPCs link, drawn every frame, with its count
// cached for a second, beside a fresh count of 200 full slots.
// In-process: the hook's runtime over the stand-in's world.
// Measured under Wine on a loaded machine: the page built in 9 to 16 ms (best
// of 5 builds; some 2 us a row, most of it the rows' own allocations), 23 ms
// before the rows' shared texts were translated once and the help and key
// texts built without the formatter; the link's value about 0.2 us, a fresh
// count of 200 full slots about 0.14 ms.
// Targets: the page built within one frame; the link's value per frame under
// 1 % of the frame; a fresh count within a quarter of a frame.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "core/folders.h"
#include "peds/models.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "story_fixture.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/savednpcs.h"
#include "world_natives.h"

namespace {

// 5,000 distinct models in 40 categories, every 9th with a display name.
std::vector<std::string> pedLines() {
  std::vector<std::string> out;
  char line[160];
  for (int i = 0; i < 5000; ++i) {
    if (i % 9 == 0)
      snprintf(line, sizeof line, "Crowd/Group %02d|a_m_y_bench_%04d||name=Crowd Member %d", i % 40, i, i);
    else
      snprintf(line, sizeof line, "Crowd/Group %02d|a_f_y_bench_%04d", i % 40, i);
    out.push_back(line);
  }
  return out;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
  const std::vector<std::string> lines = pedLines();
  std::vector<const char*> raw;
  for (const std::string& l : lines) raw.push_back(l.c_str());
  models::loadKind(models::kPeds, L"no_such_peds.txt", raw.data(), raw.size());
  const size_t listed = models::list(models::kPeds).size();

  ui::resetPages();
  const int32_t changer = peds::registerPages();
  const int32_t search = ui::findPage("ped_search");
  ui::page(search).filter = "a";
  // Best of 5 builds of the page.
  double build = 1e300;
  size_t rows = 0;
  fixture::runJob([&] {
    for (int run = 0; run < 5; ++run) {
      const double a = bench::nowNs();
      ui::buildPage(search);
      const double t = bench::nowNs() - a;
      if (t < build) build = t;
    }
    rows = ui::page(search).rows.size();
  });
  printf("Search Peds \"a\": %zu models, %zu rows\n", listed, rows);
  if (rows != listed + 1) {
    printf("bench_modelchanger: every model should match \"a\"\n");
    return 1;
  }

  // The Saved NPCs link's value as the frame draws it, beside a fresh count
  // of 200 full slots (once a second).
  {
    std::string slots = "count=200\n";
    char line[64];
    for (int n = 1; n <= 200; ++n) {
      snprintf(line, sizeof line, "npc.%d=0x1111|look:%d\n", n, n % 3);
      slots += line;
    }
    FILE* f = _wfopen((util::dataFolder() + L"saved_npcs.ini").c_str(), L"wb");
    if (!f) {
      printf("bench_modelchanger: can't write saved_npcs.ini\n");
      return 1;
    }
    fwrite(slots.data(), 1, slots.size(), f);
    fclose(f);
    wardrobe::resetSavedNpcs();
  }
  const ui::Menu& page = ui::page(changer);
  const ui::Row* link = nullptr;
  for (const ui::Row& r : page.rows)
    if (r.label == "Saved NPCs") link = &r;
  if (!link) {
    printf("bench_modelchanger: no Saved NPCs row\n");
    return 1;
  }
  std::string shown;
  auto drawn = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) shown = ui::Row::valueText(*link);
  };
  int32_t filled = 0;
  auto fresh = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) filled += peds::filledSavedNpcSlots(true);
  };
  double value = 1e300, count = 1e300;
  fixture::runJob([&] {
    for (int r = 0; r < 7; ++r) {
      const double a = bench::timeNs(drawn, 2000), b = bench::timeNs(fresh, 2000);
      if (a < value) value = a;
      if (b < count) count = b;
    }
  });
  printf("Saved NPCs value \"%s\": %.2f us a frame; a fresh count %.2f us (%d)\n", shown.c_str(), value / 1e3,
         count / 1e3, (int)(filled != 0));
  if (shown != "200 / 200") {
    printf("bench_modelchanger: the link should count 200 of 200 slots\n");
    return 1;
  }

  bench::report("Search Peds built with a one-letter filter over 5,000 models vs the 16.7 ms frame", build, 16.7e6,
                1.0);
  bench::report("the Saved NPCs link's value per frame vs the 16.7 ms frame", value, 16.7e6, 0.01);
  bench::report("a fresh count of 200 Saved NPC slots (once a second) vs the 16.7 ms frame", count, 16.7e6, 0.25);
  return bench::finish();
}
