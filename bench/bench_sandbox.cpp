// The Sandbox's per-frame step beside the 16.7 ms frame of a 60 fps game:
// with every toy off, and with Force Field and Earthquake on over 48 peds and
// 32 vehicles within their radius (the searches' caps). In-process: the
// hook's runtime calling the stand-in's world, so each native pays the hook's
// call path. Each frame is 0.05 s on, so the Force Field pulses every other
// frame and the Earthquake's ground step every third or so: the frames
// measured are an average over its pulses.
// Then both rains and the Vehicle Gun firing one vehicle a frame from a
// magazine topped up to 40, with 60 launched and 100 rained things listed.
// Measured under Wine: off about 4 us, on about 0.33 ms a frame (2 %),
// spawning 60 to 90 us a frame (0.4 to 0.5 %, the top-up's creations included).
// Target: off under 0.1 % of the frame, on under 10 %.
#include <cstdio>

#include "bench/bench.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_natives.h"

namespace pedscombat {
void setPlayerShooting(bool on, uint32_t weapon);
}

namespace {
double g_now = 1000.0;

game::Entity make(entities::Kind kind, float dx, float dy, float dz = 0) {
  float p[4];
  entities::position(world::player(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2] + dz};
  const world::Entity e = entities::create(kind, kind == entities::kPed ? 0x1111 : 0x2222, at, 0, 0);
  return {e.a, e.b};
}

// The magazine topped up to 40 after each frame's shot (the refill job's
// part, outside the step).
size_t g_toppedUp = 0;
void topUp() {
  for (; sandbox::launcher.magazine.size() < 40; ++g_toppedUp)
    sandbox::launcher.magazine.push_back(make(entities::kVehicle, 0, 0, -25));
}

double frameNs(bool firing = false) {
  return bench::bestNs(
      [firing](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            sandbox::tick(g_now += 0.05);
            if (firing) topUp();
          }
          worldfx::clear();
        });
      },
      60, 5);
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  for (int i = 0; i < 48; ++i) make(entities::kPed, -4.0f - (float)(i % 8), -3.5f + (float)(i / 8));
  for (int i = 0; i < 32; ++i) make(entities::kVehicle, 4.0f + 3 * (float)(i % 8), -6.0f + 3 * (float)(i / 8));
  const double off = frameNs();
  sandbox::field.on = true;
  sandbox::field.radius = 30;
  sandbox::quake.on = true;
  const double on = frameNs();
  printf("targets %zu\n", [] {
    size_t n = 0;
    fixture::runJob([&] { n = sandbox::nearbyTargets(30, 0).size(); });
    return n;
  }());
  sandbox::field.on = sandbox::quake.on = false;
  // Both rains and the Vehicle Gun firing every frame from a full magazine,
  // with 60 launched and 100 rained things listed (the jobs queued once and
  // left waiting: the step's own cost).
  sandbox::carRain.on = sandbox::pedRain.on = sandbox::launcher.on = true;
  sandbox::pedRain.isPed = true;
  sandbox::launcher.keep = 60;
  sandbox::launcher.magazineClass = 0;
  for (int i = 0; i < 60; ++i) sandbox::launcher.launched.push_back(make(entities::kVehicle, 20, (float)i));
  for (int i = 0; i < 50; ++i) sandbox::carRain.fallen.push_back(make(entities::kVehicle, -20, (float)i));
  for (int i = 0; i < 50; ++i) sandbox::pedRain.fallen.push_back(make(entities::kPed, -30, (float)i));
  topUp();
  pedscombat::setPlayerShooting(true, 0x1B06D571);
  const double spawning = frameNs(true);
  pedscombat::setPlayerShooting(false, 0);
  printf("fired %zu, launched %zu, magazine %zu\n", g_toppedUp - 40, sandbox::launcher.launched.size(),
         sandbox::launcher.magazine.size());
  bench::report("sandbox::tick, every toy off vs the 16.7 ms frame", off, 16.7e6, 0.001);
  bench::report("sandbox::tick, Force Field and Earthquake over 48 peds and 32 vehicles vs the 16.7 ms frame", on,
                16.7e6, 0.1);
  bench::report("sandbox::tick, both rains and the Vehicle Gun firing from 40, 60 launched, 100 rained vs the 16.7 ms "
                "frame",
                spawning, 16.7e6, 0.1);
  return bench::finish();
}
