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
// Also the Saved Vehicles slot pages (Save Current As, Rename, Delete) built
// over a file of 200 full slots (40 slot pairs and 30 parts each, about
// 200 KB): each build under 10 % of the frame. Measured under Wine on a busy
// machine: about 1 ms each (the file read once per build; 230 to 290 ms when
// every slot read the file again).
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/world.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "vehicles/options.h"
#include "vehicles/savedveh.h"
#include "vehicles/vehicles.h"
#include "world_natives.h"

// testgame/story.h's (its context header clashes with the hook's names here).
namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}  // namespace story

namespace {
double g_now = 1000.0;

// vehicles_saved.ini with 200 slots, every one holding a vehicle.
bool writeFullSlots() {
  std::string text = "count=200\n";
  for (int n = 1; n <= 200; ++n) {
    savedveh::SavedVehicle r;
    r.name = util::format("Saved car %d", n);
    r.model = "tg_kitcar";
    r.modelKey = 0x2222 + n;
    r.kit = 0x1234ABCD;
    for (uint32_t s = 0; s < 40; ++s) r.slots.push_back({0x51000000u + s, 0x52000000u + s});
    for (uint32_t p = 0; p < 30; ++p) r.parts.push_back(0x53000000u + p);
    text += "slot." + std::to_string(n) + "=" + savedveh::formatLine(r) + "\n";
  }
  FILE* f = _wfopen((util::dataFolder() + L"vehicles_saved.ini").c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

// The best of five builds of the page, in ns.
double pageBuild(int32_t page) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r)
    fixture::runJob([&] {
      const double a = bench::nowNs();
      ui::buildPage(page);
      best = std::min(best, bench::nowNs() - a);
    });
  return best;
}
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

  if (!writeFullSlots()) {
    printf("bench_vehicles: vehicles_saved.ini couldn't be written\n");
    return 1;
  }
  savedveh::resetForTests();
  const int32_t saved = savedveh::registerPages();
  const double saveAs = pageBuild(saved + 1), rename = pageBuild(saved + 2), remove = pageBuild(saved + 3);
  printf("Saved Vehicles slot pages: %zu, %zu and %zu rows\n", ui::page(saved + 1).rows.size(),
         ui::page(saved + 2).rows.size(), ui::page(saved + 3).rows.size());
  if (ui::page(saved + 1).rows.size() < 200 || ui::page(saved + 3).rows.size() < 200) {
    printf("bench_vehicles: the slot pages didn't get their rows\n");
    return 1;
  }

  bench::report("vehicles::tick, every option on, a frame, vs the 16.7 ms frame", frame, 16.7e6, 0.02);
  bench::report("vehicles::tick, every option on, a half-second frame, vs the 16.7 ms frame", halfSecond, 16.7e6,
                0.02);
  bench::report("findSpawnSpot among the nearby boxes, vs the 16.7 ms frame", search, 16.7e6, 0.10);
  bench::report("Save Current As page, 200 full slots, vs the 16.7 ms frame", saveAs, 16.7e6, 0.10);
  bench::report("Rename a Slot page, 200 full slots, vs the 16.7 ms frame", rename, 16.7e6, 0.10);
  bench::report("Delete a Slot page, 200 full slots, vs the 16.7 ms frame", remove, 16.7e6, 0.10);
  return bench::finish();
}
