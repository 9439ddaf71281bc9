// The vehicle parts reader and the Mod Shop engine beside the 16.7 ms frame of
// a 60 fps game, in-process over the stand-in's kits (laid out as the stand-in
// game is): the mod item catalogue walked over 262144 entries (read once, when
// the Mod Shop's catalogue is grouped), one frame of modshop::tick asking the
// slot native for 1000 items, and the 30 value texts of a page's rows asking
// modshop::fittedPartCached for 30 slots in one frame.
// Measured under Wine: the walk about 7.5 ms (131072 mod items kept, the
// buffer full), the tick's 1000 items about 0.95 ms, the 30 texts about 0.09 ms.
// Targets: the catalogue walk within one frame; the tick's asking within a
// quarter frame; the 30 value texts within a tenth of a frame.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "core/clock.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/fixedcode.h"
#include "testgame/vkits.h"
#include "testgame/world.h"
#include "vehicles/modshop.h"
#include "vehicles/vmods.h"
#include "weapons/gameimage.h"
#include "world_natives.h"

namespace {
constexpr double kFrameNs = 16.7e6;

// Best of runs of fn on the game thread, in ns.
template <typename F>
double best(int runs, F&& fn) {
  double b = 1e300;
  for (int r = 0; r < runs; ++r) {
    double t = 0;
    fixture::runJob([&] {
      const double a = bench::nowNs();
      fn();
      t = bench::nowNs() - a;
    });
    if (t < b) b = t;
  }
  return b;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  if (!fixedcode::gameLayout()) {
    printf("bench_vparts: this image is not laid out as the game\n");
    return 1;
  }
  gameimage::setImageForTests(GetModuleHandleW(nullptr), fixture::buildHeader());
  int items = 0;
  vkits::items(&items);
  // 15 entries of the hook's records (7 of them used) and the kits' items: the rest fill it to 262144.
  vkits::configure("vparts-catalogue", std::to_string(262144 - 15 - items));
  size_t count = 0;
  const double walk = best(5, [&] {
    std::vector<vmods::ModItem> list;
    vmods::modItems(list);
    count = list.size();
  });
  printf("mod item catalog: %zu mod items of 262144 entries in %.2f ms\n", count, walk / 1e6);

  vkits::configure("vparts-meta", "0");
  double ask = 1e300;
  for (int r = 0; r < 5; ++r) {
    modshop::resetForTests();
    fixture::runJob([] { modshop::readCatalog(); });
    const double t = best(1, [] { modshop::tick(util::now()); });
    if (modshop::catalog().next != 1000) {
      printf("bench_vparts: the tick asked %zu items, not 1000\n", modshop::catalog().next);
      return 1;
    }
    if (t < ask) ask = t;
  }
  printf("modshop::tick asking 1000 items: %.3f ms\n", ask / 1e6);

  world::change("driver", 1);
  modshop::resetForTests();
  int slots = 0;
  const vkits::Slot* all = vkits::slots(&slots);
  const double texts = best(7, [&] {
    modshop::dropKitCache();
    for (int i = 0; i < 30; ++i) modshop::fittedPartCached(vkits::hashOf(all[i % slots]) + (uint32_t)(i / slots));
  });
  printf("30 value texts through modshop::fittedPartCached: %.3f ms\n", texts / 1e6);

  bench::report("mod item catalog over 262144 entries vs the 16.7 ms frame", walk, kFrameNs, 1.0);
  bench::report("modshop::tick asking 1000 items vs the 16.7 ms frame", ask, kFrameNs, 0.25);
  bench::report("30 value texts in one frame vs the 16.7 ms frame", texts, kFrameNs, 0.1);
  return bench::finish();
}
