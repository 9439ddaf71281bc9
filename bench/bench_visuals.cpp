// The Visuals' work beside the 16.7 ms frame of a 60 fps game: one nearby scan
// with both lists at their cap of 400 (the classification cached, the hops'
// natives paid), one minimap update with 70 blips on the map, and a frame
// between scans with 70 blips the menu moves itself (32 of them a frame).
// In-process: the hook's runtime calling the stand-in's world, so each native
// pays the hook's call path.
// The scan's cost is its natives (about 7,500 at the caps; the cost of one
// native in this program is printed beside it). Measured under Wine: a scan
// about 5.5 ms, an update about 40 us, a frame between scans about 35 us.
// Target: a scan under half the frame (it runs four times a second, alone in
// its frame), an update under 10 %, a frame between scans under 2 %.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "peds/catalogue_synthetic.h"
#include "core/engine.h"
#include "core/hash.h"
#include "peds/models.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_natives.h"

// testgame/story.h's (its context header clashes with the hook's names here).
namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}  // namespace story

namespace {
double g_now = 1000.0;

// n entities of the kind on a grid of 21 columns 6 m apart around the player
// (offset by off), models in turn.
void spread(entities::Kind kind, int n, float off, const char* const* lines, size_t count) {
  float p[4];
  entities::position(world::player(), p);
  for (int i = 0; i < n; ++i) {
    const std::string line = lines[(size_t)i % count];
    const size_t bar = line.find('|'), end = line.find('|', bar + 1);
    const std::string name = line.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    const float at[3] = {p[0] - 60.0f + off + 6.0f * (float)(i % 21), p[1] - 60.0f + off + 6.0f * (float)(i / 21), p[2]};
    const world::Entity e = entities::create(kind, util::nameHash(name), at, 0.0f, 0.0f);
    entities::with(e, [](entities::State& s) { s.visible = true; });
  }
}

// Frames of the Visuals tick, 60 a second of the bench's clock.
void frames(int n) {
  fixture::runJob([n] {
    for (int i = 0; i < n; ++i) visuals::tick(g_now += 1.0 / 60);
  });
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  models::loadKind(models::kPeds, L"bench_none.txt", models::builtinPeds, models::kBuiltinPedCount);
  models::loadKind(models::kVehicles, L"bench_none.txt", models::builtinVehicles, models::kBuiltinVehicleCount);
  spread(entities::kPed, 441, 0.0f, models::builtinPeds, models::kBuiltinPedCount);
  spread(entities::kVehicle, 441, 3.0f, models::builtinVehicles, models::kBuiltinVehicleCount);
  // The game answers within 30 m of the centre: the lists grow by hops.
  std::wstring error;
  story::configure({{L"nearby-reach", L"30"}}, &error);
  visuals::useClock([] { return g_now; });

  visuals::Settings& s = visuals::settings();
  s.ped = s.veh = true;
  s.pedDist = s.vehDist = 500;
  s.pedAnimals = s.vehTrailers = true;
  int scans = 0;
  fixture::runJob([&] {
    while (scans < 300 && (visuals::nearbyPeds().size() < 400 || visuals::nearbyVehicles().size() < 400)) {
      visuals::scan();
      ++scans;
    }
  });
  printf("lists %zu peds, %zu vehicles after %d scans; %zu and %zu listed\n", visuals::nearbyPeds().size(),
         visuals::nearbyVehicles().size(), scans, visuals::peds().size(), visuals::vehicles().size());
  const double scan = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) visuals::scan();
          worldfx::clear();
        });
      },
      5, 5);
  worldfx::clear();
  fixture::runJob([] { visuals::scan(); });
  printf("natives a scan: %zu\n", worldfx::calls().size());

  // The minimap at its most: 40 ped and 30 vehicle blips, bound by the game.
  s.ped = s.veh = false;
  s.mm = true;
  s.mmMaxPeds = 40;
  s.mmMaxVehicles = 30;
  s.mmRange = 3;
  fixture::runJob([] {
    for (int i = 0; i < 14; ++i) {
      visuals::scan();
      visuals::updateMinimapBlips(g_now += 0.25);
    }
  });
  printf("blips %zu (%zu wanted)\n", visuals::blips().size(), visuals::wantedBlips().size());
  const double update = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) visuals::updateMinimapBlips(g_now += 0.25);
          worldfx::clear();
        });
      },
      20, 5);

  // Between scans: the game refuses the binds, so the menu moves all 70.
  story::configure({{L"blip-attach-fail", L"1"}}, &error);
  fixture::runJob([] { visuals::removeAllBlips(); });
  frames(14 * 60);  // the 10 s settle, then scans and updates
  size_t follows = 0;
  for (const visuals::Blip& b : visuals::blips()) follows += b.follows;
  printf("after the settle: %zu blips, %zu moved by the menu\n", visuals::blips().size(), follows);
  const double between = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          // A microsecond a frame: the next scan stays ahead.
          for (uint64_t i = 0; i < n; ++i) {
            visuals::tick(g_now += 1e-6);
            visuals::draw();
          }
          worldfx::clear();
        });
      },
      60, 5);

  const double native = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          const game::Entity me = engine::playerPed();
          for (uint64_t i = 0; i < n; ++i) engine::entityExists(me);
          worldfx::clear();
        });
      },
      2000, 5);
  printf("one native (DOES_ENTITY_EXIST of the player's ped): %.0f ns\n", native);
  bench::report("a nearby scan, both lists at 400, vs the 16.7 ms frame", scan, 16.7e6, 0.5);
  bench::report("a minimap update with 70 blips vs the 16.7 ms frame", update, 16.7e6, 0.10);
  bench::report("a Visuals frame between scans, 70 blips moved by the menu, vs the 16.7 ms frame", between, 16.7e6,
                0.02);
  return bench::finish();
}
