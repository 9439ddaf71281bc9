// The World options' heaviest work beside the 16.7 ms frame of a 60 fps game:
// Clear Area over 400 peds and 400 vehicles (the most it collects), one pass
// of the weather fix over the known build's weather data, and the longest
// frame of the map reveal's 420,009 fog calls. In-process: the hook's runtime
// calling the stand-in's world, weather and fixed weather code (the program
// is laid out as the stand-in game is).
// Measured under Wine: Clear Area about 2.6 ms (16 % of the frame), a pass
// about 10 us, the reveal's frames about 4.5 ms (some 35 frames).
// Targets: Clear Area within one frame, a weather-fix pass under the 3 ms it
// logs as slow, the reveal's longest frame of fog calls under half a frame
// (its last frame, which also writes the log line and notice, is printed).
#include <cstdio>
#include <vector>

#include "bench/bench.h"
#include "core/jobs.h"
#include "player/weatherfix.h"
#include "player/world.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/weatherfix.h"
#include "world_natives.h"

namespace {

void populate() {
  entities::resetAll();
  float p[4];
  entities::position(world::player(), p);
  for (int i = 0; i < 400; ++i) {
    const float ped[3] = {p[0] + 2.0f + (float)(i % 20) * 4.0f, p[1] + (float)(i / 20) * 4.0f, p[2]};
    const float car[3] = {p[0] - 2.0f - (float)(i % 20) * 4.0f, p[1] + (float)(i / 20) * 4.0f, p[2]};
    entities::create(entities::kPed, 0x1111, ped, 0, 1);
    entities::create(entities::kVehicle, 0x2222, car, 0, 1);
  }
}

double gapMax = 0, lastFrame = 0;
std::vector<double> gaps;
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  if (!tgweatherfix::placed()) {
    printf("bench_world: the weather code is not placed in this image\n");
    return 1;
  }

  double clear = 1e300;
  int removed = 0;
  for (int run = 0; run < 3; ++run) {
    populate();
    worldfx::clear();
    fixture::runJob([&] {
      const double a = bench::nowNs();
      const ::world::ClearResult r = ::world::clearArea(250.0f, 0, 40, false, false);
      const double t = bench::nowNs() - a;
      if (t < clear) clear = t;
      removed = r.pedsRemoved + r.vehiclesRemoved;
    });
  }
  printf("Clear Area removed %d\n", removed);

  static double fakeNow = 1000.0;
  ::world::useClock([] { return fakeNow; });
  weatherfix::settings().fixOn = true;
  fixture::runJob([] { weatherfix::fixSwitched(); });
  fakeNow += 10.0;
  const double pass = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([n] {
          for (uint64_t i = 0; i < n; ++i) {
            fakeNow += 1.0;
            weatherfix::tick(fakeNow);
          }
        });
      },
      50, 3);
  ::world::useClock(nullptr);

  // The first reveal also grows the call record to its full size; of the
  // others the best longest frame counts (a loaded machine stalls any frame).
  int fog = 0;
  double longest = 1e300;
  for (int run = 0; run < 4; ++run) {
    worldfx::clear();
    gapMax = 0;
    fixture::onFrame = [] {
      const double t = bench::nowNs();
      if (lastFrame > 0) gaps.push_back(t - lastFrame);
      lastFrame = t;
    };
    fixture::runJob([] {
      ::world::revealMap();
      ::world::revealMap();
    });
    lastFrame = 0;
    gaps.clear();
    const double a = bench::nowNs();
    const int frames = fixture::runJob([] { jobs::runNext(); }, 1000000);
    // The last frame also writes the end's log line and notice.
    for (size_t i = 0; i + 1 < gaps.size(); ++i)
      if (gaps[i] > gapMax) gapMax = gaps[i];
    printf("reveal %d: %d frames in %.1f ms, longest %.2f ms, last %.2f ms\n", run, frames, (bench::nowNs() - a) / 1e6,
           gapMax / 1e6, gaps.empty() ? 0.0 : gaps.back() / 1e6);
    fixture::onFrame = nullptr;
    fog = worldfx::count(0xA99134918CCB7BFDull);
    if (run > 0 && gapMax < longest) longest = gapMax;
  }
  printf("reveal: %d fog calls\n", fog);

  bench::report("world::clearArea, 400 peds and 400 vehicles, vs the 16.7 ms frame", clear, 16.7e6, 1.0);
  bench::report("weatherfix pass vs the 16.7 ms frame", pass, 16.7e6, 0.18);
  bench::report("map reveal's longest frame vs the 16.7 ms frame", longest, 16.7e6, 0.5);
  return bench::finish();
}
