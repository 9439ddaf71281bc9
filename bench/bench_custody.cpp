// game::transformTick per frame while the player is away from the story
// character (a made ped of another model, the story ped kept hidden), beside
// the 16.7 ms frame of a 60 fps game. In-process: the hook's runtime calling
// the stand-in's world, so each native call pays the hook's call path. Two
// figures: the ordinary frame (the once-a-second work falls into a few of the
// timed calls), and the dearest frame, with the kept-ped check and follow
// due on every call.
// Measured under Wine: about 0.9 us an ordinary frame, 3 us the dearest.
#include <cstdio>

#include "bench/bench.h"
#include "core/clock.h"
#include "core/custody.h"
#include "core/story.h"
#include "story_fixture.h"
#include "world_natives.h"

namespace worldtable {
int configure(const std::string& key, const std::string& value);
}  // namespace worldtable

int main() {
  fixture::setUp();
  worldfx::bind();
  worldtable::configure("model-frames", "0");
  bool ok = false;
  fixture::runJob([&] { ok = game::becomeModel(0x1111); }, 1000000);
  if (!ok || !game::storyState().away) return printf("the model change failed\n"), 1;
  const double each = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) game::transformTick(util::now());
        });
      },
      20000, 3);
  const double dearest = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            game::resetTransformTick();
            game::transformTick(util::now());
          }
        });
      },
      2000, 3);
  printf("still away: %d\n", game::storyState().away ? 1 : 0);
  bench::report("game::transformTick while away, per frame, vs the 16.7 ms frame", each, 16.7e6, 0.01);
  bench::report("game::transformTick while away, the once-a-second frame, vs the 16.7 ms frame", dearest, 16.7e6,
                0.01);
  return bench::finish();
}
