// The story wardrobe's refresh (wardrobe::readCharacterWardrobe, run before
// page builds and wardrobe actions) over a full wardrobe of 8192 entries in
// the stand-in's inventory, beside the 16.7 ms frame of a 60 fps game. Side
// by side: the same number of bare child reads, the least the walk can cost.
// Measured under Wine: 8192 entries in about 16 ms, as long as the bare reads
// (some 2 us a native call through the hook and the stand-in's handler): a
// full wardrobe's refresh costs about one frame.
// Targets: the refresh within one and a half frames; at most twice the bare reads.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "core/world.h"
#include "story_fixture.h"
#include "wardrobe/storywardrobe.h"
#include "world_natives.h"

namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}

int main() {
  fixture::setUp();
  worldfx::bind();
  std::wstring error;
  if (!story::configure({{L"inv-wardrobes", L"1"}, {L"inv-wardrobe-entries", L"9000"}}, &error)) {
    printf("bench_wardrobe: the stand-in refused its settings\n");
    return 1;
  }
  double refresh = 1e300, bare = 1e300;
  size_t entries = 0;
  for (int r = 0; r < 5; ++r) {
    fixture::runJob([&] {
      const double a = bench::nowNs();
      const bool ok = wardrobe::readCharacterWardrobe();
      const double t = bench::nowNs() - a;
      entries = ok ? wardrobe::cachedWardrobe().entries.size() : 0;
      if (t < refresh) refresh = t;
      // The bare reads: the same entries' records, one native call each.
      const wardrobe::CharacterWardrobe& w = wardrobe::cachedWardrobe();
      inventory::ItemInfo info;
      const double b = bench::nowNs();
      for (size_t i = 0; i < entries; ++i) wardrobe::inventoryItemChild(w.inventoryId, w.nodeGuid, (uint32_t)i, info);
      const double bt = bench::nowNs() - b;
      if (bt < bare) bare = bt;
    });
  }
  if (entries != 8192) {
    printf("bench_wardrobe: the refresh read %zu entries, not 8192\n", entries);
    return 1;
  }
  printf("wardrobe refresh: %zu entries in %.2f ms (bare child reads %.2f ms)\n", entries, refresh / 1e6, bare / 1e6);
  bench::report("wardrobe refresh over 8192 entries vs the 16.7 ms frame", refresh, 16.7e6, 1.5);
  bench::report("wardrobe refresh vs bare child reads of its entries", refresh, bare, 2.0);
  return bench::finish();
}
