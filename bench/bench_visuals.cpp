// The Visuals' work beside the 16.7 ms frame of a 60 fps game: one nearby scan
// with both lists at their cap of 400 (the classification cached, the hops'
// natives paid), one minimap update with 70 blips on the map, and a frame
// between scans with 70 blips the menu moves itself (32 of them a frame).
// In-process: the hook's runtime calling the stand-in's world, so each native
// pays the hook's call path.
// The scan's cost is its natives (about 7,500 at the caps; the cost of one
// native in this program is printed beside it). Measured under Wine: a scan
// about 5.5 ms, an update about 40 us, a frame between scans about 35 us.
// Then visuals::draw with every overlay on over 64 peds and 48 vehicles: its
// time and its number of draw commands (measured: about 3,700 commands in
// 2.5 ms on a busy machine; a native about 0.7 us, a command about 0.4 us).
// Target: a scan under half the frame (it runs four times a second, alone in
// its frame), an update under 10 %, a frame between scans under 2 %, the
// full draw, the worst case with every tracer and label on, under a quarter.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "peds/catalogue_synthetic.h"
#include "core/engine.h"
#include "core/hash.h"
#include "hook/overlay/drawlist.h"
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

  // Every overlay over 64 peds and 48 vehicles ahead of the camera (it looks
  // west), with a waypoint: one draw, its commands counted.
  story::configure({{L"waypoint-at", L"-200,-400,0"}}, &error);
  s.ped = s.veh = s.wp = s.ch = s.radar = s.info = true;
  s.pedMax = 64, s.vehMax = 48;
  s.pedHead = s.pedTracer = s.pedName = s.vehHealth = s.vehTracer = true;
  s.infoWanted = s.infoCounts = true;
  s.chOutline = true;
  fixture::runJob([] {
    const engine::Vector3 me = engine::entityCoords(engine::playerPed());
    std::vector<visuals::PedRecord> peds;
    std::vector<visuals::VehicleRecord> vehicles;
    for (const game::Entity& e : visuals::nearbyPeds())
      if (peds.size() < 64 && engine::entityCoords(e).x < me.x - 3)
        peds.push_back({e, 2, peds.size() % 4 == 0, false, false, "Ped", 1});
    for (const game::Entity& e : visuals::nearbyVehicles())
      if (vehicles.size() < 48 && engine::entityCoords(e).x < me.x - 3) vehicles.push_back({e, 0, "Car", 1});
    visuals::peds() = peds;
    visuals::vehicles() = vehicles;
  });
  size_t commands = 0;
  fixture::runJob([&] {
    overlay::beginFrame();
    visuals::draw();
    commands = overlay::frameCount();
    overlay::beginFrame();
  });
  printf("draw with every overlay: %zu peds, %zu vehicles, %zu draw commands\n", visuals::peds().size(),
         visuals::vehicles().size(), commands);
  const double drawAll = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            overlay::beginFrame();
            visuals::draw();
          }
          overlay::beginFrame();
          worldfx::clear();
        });
      },
      20, 5);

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
  bench::report("visuals::draw, every overlay over 64 peds and 48 vehicles, vs the 16.7 ms frame", drawAll, 16.7e6,
                0.25);
  return bench::finish();
}
