// The game layer's two searches per call, beside the 16.7 ms frame of a 60 fps
// game: game::nearbyPeds over the game's array of 512 peds and by its nine
// probes, and game::worldToScreen by the game's native and by the own
// projection. In-process: the hook's runtime calling the stand-in's world
// table, so each native call pays the hook's call path.
// Measured under Wine: the array search about 1.05 ms (6 % of the frame; it
// asks four natives of each of the 512 peds and reads each one's position
// twice), the nine probes about 0.23 ms (1.4 %; most of it the stand-in's own
// scan of its 512 peds per probe), a projection about 2 us either way.
// Targets: the array search under a quarter of the frame, the probes under
// 5 %, one projection of either kind under 1 %.
#include <cstdio>

#include "bench/bench.h"
#include "core/world.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "world_natives.h"

struct NativeContext;
namespace worldtable {
int configure(const std::string& key, const std::string& value);
}  // namespace worldtable

namespace {
// Runs n calls of fn in one script of the menu's kind.
template <class Fn>
auto onGame(Fn fn) {
  return [fn](uint64_t n) {
    fixture::runJob([&] {
      for (uint64_t i = 0; i < n; ++i) fn();
    });
  };
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  float p[4];
  entities::position(world::player(), p);
  for (int i = 0; i < 512; ++i) {
    const float at[3] = {p[0] + 2.0f + (float)(i % 32), p[1] + (float)(i / 32), p[2]};
    entities::create(entities::kPed, 0x1111, at, 0, 0);
  }
  size_t found = 0;
  worldtable::configure("nearby-count", "-1");
  const double array = bench::bestNs(onGame([&] { found = game::nearbyPeds(100, 600).size(); }), 20, 3);
  printf("nearbyPeds over the array found %zu\n", found);
  worldtable::configure("nearby-unreadable", "1");
  const double probes = bench::bestNs(onGame([&] { found = game::nearbyPeds(10, 600).size(); }), 200, 3);
  printf("nearbyPeds by probes found %zu\n", found);
  worldtable::configure("nearby-unreadable", "0");

  const game::Vector3 point = game::makeVector3(p[0], p[1], p[2] + 0.4f);
  float x = 0, y = 0;
  const double native = bench::bestNs(onGame([&] { game::worldToScreen(point, &x, &y); }), 2000, 3);
  worldfx::drop(0x3374F13934AF2850ull);  // the projection native: the presence list already has it
  game::resetProjection();
  // With the native present but missing, every call asks it, then projects: the dearest path.
  const double own = bench::bestNs(onGame([&] { game::worldToScreen(point, &x, &y); }), 2000, 3);

  bench::report("game::nearbyPeds, 512-entry array, vs the 16.7 ms frame", array, 16.7e6, 0.25);
  bench::report("game::nearbyPeds, nine probes, vs the 16.7 ms frame", probes, 16.7e6, 0.05);
  bench::report("game::worldToScreen, the native, vs the 16.7 ms frame", native, 16.7e6, 0.01);
  bench::report("game::worldToScreen, own projection, vs the 16.7 ms frame", own, 16.7e6, 0.01);
  return bench::finish();
}
