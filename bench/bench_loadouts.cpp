// The Loadouts page open beside the 16.7 ms frame of a 60 fps game: its four
// kind rows' value texts drawn every frame. Most frames read the 0.5 s
// carried cache; one frame in 30 reads what is carried again (one
// IS_PED_CARRYING_WEAPON pass over the catalogue). In-process: the hook's
// runtime calling the stand-in's world, so each native pays the hook's call
// path. Measured under Wine: about 1.8 us a frame on the cache, 53 us for
// the frame that reads again, 3.5 us on average. Targets: the average frame
// under 1 % of the frame, the frame that reads again under 5 %.
#include <cstdio>

#include "bench/bench.h"
#include "story_fixture.h"
#include "testgame/arsenal.h"
#include "ui/menu.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"
#include "world_natives.h"

int main() {
  fixture::setUp();
  worldfx::bind();
  for (const char* w : {"5DD5E66D", "298D4E30", "5875B5DC", "4969611C", "C24E18BF"})
    tgarsenal::configure("player-weapon", w);
  ui::Menu page;
  fixture::runJob([&] {
    weapons::buildCatalogue();
    weapons::buildLoadoutsPage(page);
  });
  size_t texts = 0;
  const auto frames = [&](bool stale) {
    return [&page, &texts, stale](uint64_t n) {
      fixture::runJob([&] {
        for (uint64_t i = 0; i < n; ++i) {
          if (stale) weapons::carriedStamp() = -1.0;
          for (size_t r = 0; r < 4; ++r) texts += ui::Row::valueText(page.rows[r]).size();
        }
        worldfx::clear();
      });
    };
  };
  const double cached = bench::bestNs(frames(false), 600, 5);
  const double reading = bench::bestNs(frames(true), 60, 5);
  printf("catalogue %zu weapons, text bytes %zu\n", weapons::catalogue().weapons.size(), texts);
  bench::report("the Loadouts page's kind texts, a frame on the cache, vs the 16.7 ms frame", cached, 16.7e6, 0.01);
  bench::report("the Loadouts page's kind texts, the frame that reads what is carried, vs the 16.7 ms frame", reading,
                16.7e6, 0.05);
  bench::report("the Loadouts page's kind texts, the average frame (one read in 30), vs the 16.7 ms frame",
                cached + (reading - cached) / 30, 16.7e6, 0.01);
  return bench::finish();
}
