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
// Then the Tornado and the Black Hole with 60 caught each and their game
// effects (61 and 26 slots), the Gravity Inverter holding 60 and 40 zombies,
// and the same with both Screen Drawing looks: time and natives a frame.
// Measured under Wine: about 1.2 ms and 3800 natives a frame (7 %) with the
// game effects, 2.1 ms and 2200 natives (13 %) with the drawing (some 400
// projections and 600 rectangles).
// Target: off under 0.1 % of the frame, on under 10 %, the vortices' drawing
// under 20 %.
#include <cmath>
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

// The natives one frame calls.
size_t nativesAFrame() {
  size_t n = 0;
  fixture::runJob([&] {
    worldfx::clear();
    sandbox::tick(g_now += 0.05);
    n = worldfx::calls().size();
    worldfx::clear();
  });
  return n;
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
  sandbox::carRain.on = sandbox::pedRain.on = sandbox::launcher.on = false;

  // The vortices, the Inverter and the zombies, each list at its cap.
  fixture::runJob([] { sandbox::allOff(); });
  sandbox::tornado.on = sandbox::tornado.placed = true;
  sandbox::tornado.movement = 2;
  sandbox::hole.on = sandbox::hole.placed = true;
  sandbox::hole.swallow = false;
  float p[4];
  entities::position(world::player(), p);
  sandbox::tornado.position = game::makeVector3(p[0] + 60, p[1], p[2] - 1);
  sandbox::hole.centre = game::makeVector3(p[0] - 60, p[1], p[2] + 8);
  for (int i = 0; i < 60; ++i) {
    const float a = 0.1047f * (float)i;
    sandbox::tornado.caught.push_back(
        {make(entities::kVehicle, 60 + 8 * std::cos(a), 8 * std::sin(a), 3), false, 0.0});
    sandbox::hole.caught.push_back({make(entities::kVehicle, -60 + 15 * std::cos(a), 15 * std::sin(a)), false, 0.0});
    const game::Entity e = make(entities::kVehicle, 6 * std::cos(a), 6 * std::sin(a) + 100, 2);
    sandbox::inverter.floating.push_back({e, p[2], 0.0, false});
  }
  sandbox::inverter.on = true;
  sandbox::inverter.radius = 5;  // the held 60 are out of the scan's reach
  sandbox::zombies.on = true;
  for (int i = 0; i < 40; ++i) sandbox::zombies.list.push_back({make(entities::kPed, 0, -100 - (float)i), i % 2 == 0});
  fixture::runJob([] {
    for (int i = 0; i < 8; ++i) sandbox::tick(g_now += 0.05);  // the effect asset loads, the slots start
  });
  const double vortices = frameNs();
  const size_t vorticesNatives = nativesAFrame();
  printf("tornado %zu caught %zu slots, hole %zu caught %zu slots, inverter %zu, zombies %zu\n",
         sandbox::tornado.caught.size(), sandbox::tornado.slots.size(), sandbox::hole.caught.size(),
         sandbox::hole.slots.size(), sandbox::inverter.floating.size(), sandbox::zombies.list.size());
  sandbox::tornado.look = sandbox::hole.look = 1;
  const double drawing = frameNs();
  const size_t drawingNatives = nativesAFrame();
  printf("natives a frame: game effects %zu, screen drawing %zu\n", vorticesNatives, drawingNatives);
  bench::report("sandbox::tick, Tornado and Black Hole at 60 caught with their effects, Inverter at 60, 40 zombies vs "
                "the 16.7 ms frame",
                vortices, 16.7e6, 0.1);
  bench::report("sandbox::tick, the same with both Screen Drawing looks vs the 16.7 ms frame", drawing, 16.7e6, 0.2);
  return bench::finish();
}
