// The vehicles' step with every held option on (Engine Power x50, Top Speed
// Boost, Grip 5, Indestructible, Auto Repair) while the player drives at
// speed, a frame on average and a half-second frame, and one spawn spot search
// among the boxes of the 64 vehicles the game lists nearby and the player's
// own, beside the 16.7 ms frame of a 60 fps game. In-process: the hook's
// runtime calling the stand-in's world, so each native pays the hook's call
// path. The 64 cars stand 2.5 m apart around the player's, so the search
// tries the near candidates against all 65 boxes before a clear one. Measured
// under Wine: about 3 us a frame, 15 us a half-second frame, 0.45 ms a search.
// Target: the step under 2 % of the frame, the search under 10 %.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "core/world.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "world_natives.h"

// testgame/story.h's (its context header clashes with the hook's names here).
namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}  // namespace story

namespace {
double g_now = 1000.0;
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  std::wstring error;
  story::configure({{L"vehicle-speed", L"25"}}, &error);
  world::change("driver", 1);
  // 64 cars packed around the player's, 2.5 m apart.
  float p[4];
  entities::position(world::player(), p);
  for (int i = 0; i < 64; ++i) {
    const float at[3] = {p[0] - 9.0f + 2.5f * (float)(i % 8), p[1] - 9.0f + 2.5f * (float)(i / 8), p[2]};
    entities::create(entities::kVehicle, 0x2222, at, 0.0f, 1.0f);
  }

  vehicles::VehicleOptions& o = vehicles::options();
  o.enginePower = 7;
  o.topSpeedBoost = 100;
  o.grip = 5.0f;
  o.indestructible = o.autoRepair = true;
  fixture::runJob([] { vehicles::tick(g_now); });
  worldfx::clear();
  fixture::runJob([] {
    for (int i = 0; i < 60; ++i) vehicles::tick(g_now += 1.0 / 60);
  });
  printf("natives in a second of frames: %zu\n", worldfx::calls().size());
  const double frame = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) vehicles::tick(g_now += 1.0 / 60);
          worldfx::clear();
        });
      },
      300, 3);
  const double halfSecond = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) vehicles::tick(g_now += 0.5);
          worldfx::clear();
        });
      },
      60, 3);

  size_t boxes = 0;
  bool found = true;
  fixture::runJob([&] {
    boxes = vehicles::occupiedBoxes().size();
    vehicles::SpawnSpot spot;
    found = vehicles::findSpawnSpot(vehicles::modelExtents(0x2222), false, spot);
  });
  printf("boxes %zu, a spot %s\n", boxes, found ? "found" : "not found");
  const double search = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            vehicles::SpawnSpot spot;
            vehicles::findSpawnSpot(vehicles::modelExtents(0x2222), false, spot);
          }
          worldfx::clear();
        });
      },
      20, 3);

  bench::report("vehicles::tick, every option on, a frame, vs the 16.7 ms frame", frame, 16.7e6, 0.02);
  bench::report("vehicles::tick, every option on, a half-second frame, vs the 16.7 ms frame", halfSecond, 16.7e6,
                0.02);
  bench::report("findSpawnSpot among the nearby boxes, vs the 16.7 ms frame", search, 16.7e6, 0.10);
  return bench::finish();
}
