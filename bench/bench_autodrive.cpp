// Auto Drive's watch while a car drives itself to a far spot (the key and
// pad test every frame, the game asked every 0.25 s), and the speedometer's
// step with its drawing while the player drives, each a frame on average
// beside the 16.7 ms frame of a 60 fps game. In-process: the hook's runtime
// calling the stand-in's world. Measured under Wine: about 1 us a frame of
// the watch, 4 us of the speedometer. Target: each under 1 % of the frame.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "core/world.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "vehicles/autodrive.h"
#include "vehicles/speedometer.h"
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
  story::configure({{L"vehicle-physics", L"1"}, {L"no-road-nodes", L"1"}, {L"vehicle-speed", L"25"}}, &error);
  world::change("driver", 1);
  float p[4];
  entities::position(world::player(), p);
  bool driving = false;
  fixture::runJob([&] {
    autodrive::start(autodrive::kToSpot, game::makeVector3(p[0] + 50000.0f, p[1], p[2]), "Far away");
    driving = autodrive::isActive();
    g_now = autodrive::drive().startTime;
  });
  printf("auto drive %s\n", driving ? "driving" : "NOT driving");
  const double drive = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) autodrive::tick(g_now += 1.0 / 60);
          worldfx::clear();
        });
      },
      300, 3);
  printf("still driving: %s\n", autodrive::isActive() ? "yes" : "no");

  speedometer::settings().on = true;
  const double speedo = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            speedometer::tick(g_now += 1.0 / 60);
            speedometer::draw();
          }
          worldfx::clear();
        });
      },
      300, 3);
  printf("speedometer box shown: %s\n", speedometer::reading().hasVehicle ? "yes" : "no");

  bench::report("autodrive::tick while driving, a frame, vs the 16.7 ms frame", drive, 16.7e6, 0.01);
  bench::report("speedometer::tick and speedometer::draw, a frame, vs the 16.7 ms frame", speedo, 16.7e6, 0.01);
  return bench::finish();
}
