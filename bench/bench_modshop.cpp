// The Mod Shop's two biggest page builds beside the 16.7 ms frame of a 60 fps
// game, in-process over the stand-in's kits (laid out as the stand-in game
// is): the Every Part in the Game page of a slot with 5,000 catalogue items
// (every item labelled and sorted, 800 rows made), and the Slot page of a
// slot whose game list is as long as the reader takes (512 of the stand-in's
// 600), each part labelled and sorted by its group, the first build asking
// the game each part's colour, the next from the cache.
// Measured under Wine: Every Part about 1.45 ms, the Slot page about 1.2 ms
// the first time and 0.45 ms again.
// Targets: each build within half a frame.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench.h"
#include "core/clock.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/fixedcode.h"
#include "testgame/joaat.h"
#include "testgame/vkits.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "vehicles/modshop.h"
#include "vehicles/vmods.h"
#include "weapons/gameimage.h"
#include "world_natives.h"

namespace {
constexpr double kFrameNs = 16.7e6;

double timed(int32_t page) {
  double t = 0;
  fixture::runJob([&] {
    const double a = bench::nowNs();
    ui::buildPage(page);
    t = bench::nowNs() - a;
  });
  return t;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  if (!fixedcode::gameLayout()) {
    printf("bench_modshop: this image is not laid out as the game\n");
    return 1;
  }
  gameimage::setImageForTests(GetModuleHandleW(nullptr), fixture::buildHeader());
  // 20,000 more items: a quarter of them in the spoiler slot.
  vkits::configure("vparts-catalogue", "20000");
  world::change("driver", 1);
  modshop::resetForTests();
  const int32_t shop = modshop::registerPages(), slotPage = shop + 2, every = shop + 4;
  modshop::currentSlot = tghash::joaat("tg_slot_spoiler");
  fixture::runJob([] { modshop::readCatalog(); });
  double everyBest = 1e300;
  for (int r = 0; r < 5; ++r) everyBest = std::min(everyBest, timed(every));
  const size_t everyRows = ui::page(every).rows.size();
  printf("Every Part in the Game: %zu rows of %zu items in %.2f ms\n", everyRows,
         modshop::catalog().slots.at(modshop::currentSlot).size(), everyBest / 1e6);

  vkits::configure("vparts-slot-600", "1");
  modshop::dropKitCache();
  fixture::runJob([] { modshop::readVehicle(true); });
  const double cold = timed(slotPage);
  double warm = 1e300;
  for (int r = 0; r < 5; ++r) warm = std::min(warm, timed(slotPage));
  const size_t listed = modshop::listedParts(modshop::currentSlot).size();
  printf("Slot page: %zu rows for %zu listed parts, first build %.2f ms, again %.2f ms\n",
         ui::page(slotPage).rows.size(), listed, cold / 1e6, warm / 1e6);
  if (everyRows < 800 || listed < 300 || ui::page(slotPage).rows.size() < listed) {
    printf("bench_modshop: the pages didn't get their rows\n");
    return 1;
  }
  bench::report("Every Part in the Game page, 800 rows of 5,000 items, vs the 16.7 ms frame", everyBest, kFrameNs, 0.5);
  bench::report("Slot page of 512 listed parts, first build, vs the 16.7 ms frame", cold, kFrameNs, 0.5);
  bench::report("Slot page of 512 listed parts, again, vs the 16.7 ms frame", warm, kFrameNs, 0.5);
  return bench::finish();
}
