// The Item Spawner beside the 16.7 ms frame of a 60 fps game: a forced
// recount of a character who holds 3000 items (thousands of inventory native
// calls through the hook, in-process over the stand-in's inventory tree) and
// the Item Spawner page built on it; and one search keystroke over a generated
// catalogue of 1627 rows, with the per-row search texts built once for the
// language beforehand (the first keystroke after a language change pays that).
// Measured under Wine: the recount about 9.1 ms (54 % of the frame), the page
// build with it about 9.4 ms; a keystroke about 0.30 ms, the first after a
// language change about 3.4 ms.
// Targets: the recount and the page build within one frame; a keystroke
// under a twentieth of a frame.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "core/i18n.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/inventory.h"
#include "ui/menu.h"
#include "weapons/items.h"
#include "world_natives.h"

namespace {
double g_clock = 0;
double clock() { return g_clock; }

// Best of five runs of fn on the game thread, in ns.
template <typename Fn>
double onGameNs(Fn fn) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r) {
    double ns = 0;
    fixture::runJob(
        [&] {
          const double a = bench::nowNs();
          fn();
          ns = bench::nowNs() - a;
        },
        1000000);
    if (ns < best) best = ns;
  }
  return best;
}

// 1627 rows in the catalogue's layout: 15 categories, grouped cards and animals.
std::vector<std::string> g_names;
std::vector<items::ItemRow> generated() {
  const char* const kWords[] = {"Golden", "Rusty", "Old", "Blue", "Lucky", "Cracked", "Silver", "Tiny"};
  const char* const kThings[] = {"Doubloon", "Watch", "Card", "Issue", "Relic", "Coin", "Map", "Ticket"};
  std::vector<items::ItemRow> rows;
  g_names.reserve(1627);
  for (int i = 0; i < 1627; ++i)
    g_names.push_back(std::string(kWords[i % 8]) + " " + kThings[(i / 8) % 8] + " " + std::to_string(i));
  for (int i = 0; i < 1627; ++i) {
    const int category = i * 15 / 1627;
    const uint16_t group = (category == 0 || category == 12) ? (uint16_t)(1 + (i / 3) % items::kGroupCount) : 0;
    rows.push_back({0x7E000000u + (uint32_t)i, (uint8_t)category, group, g_names[(size_t)i].c_str(), ""});
  }
  return rows;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  items::setClockForTests(clock);
  if (tginventory::configure("inv-wide", "3000") != 1) {
    printf("bench_items: no wide inventory\n");
    return 1;
  }
  int readable = 0;
  const double recount = onGameNs([&] {
    items::refreshCounts(true);
    readable = items::countsReadable();
  });
  if (!readable) {
    printf("bench_items: the counts can't be read\n");
    return 1;
  }
  const int32_t spawner = items::registerPages();
  const double page = onGameNs([&] {
    g_clock += 10;  // older than 1.5 s: the builder recounts
    ui::buildPage(spawner);
  });
  printf("recount of 3000 items: %.2f ms; Item Spawner page with its recount: %.2f ms (%zu rows)\n", recount / 1e6,
         page / 1e6, ui::page(spawner).rows.size());
  bench::report("recount of a 3000-item character vs the 16.7 ms frame", recount, 16.7e6, 1.0);
  bench::report("Item Spawner page build with the recount vs the 16.7 ms frame", page, 16.7e6, 1.0);

  const std::vector<items::ItemRow> rows = generated();
  items::useCatalogueForTests(rows.data(), rows.size());
  const double first = bench::nowNs();
  size_t hits = items::search("golden", 200).size();
  const double built = bench::nowNs() - first;
  const char* const kKeys[] = {"g", "go", "gol", "gold", "golde", "golden", "golden d", "golden do", "golden doub"};
  const double key = bench::bestNs(
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) hits += items::search(kKeys[i % 9], 200).size();
      },
      45);
  printf("search over 1627 rows: %.3f ms a keystroke; the first, building the search texts, %.3f ms (%zu hits)\n",
         key / 1e6, built / 1e6, hits);
  bench::report("a search keystroke over 1627 rows vs the 16.7 ms frame", key, 16.7e6, 0.05);
  items::useCatalogueForTests(nullptr, 0);
  return bench::finish();
}
