// The Vehicle Spawner beside the 16.7 ms frame of a 60 fps game: Search
// Vehicles built with a one-letter filter over a generated 3,000-line
// vehicle catalogue (every record matches: a row each), every 4th line a
// named version and every 10th a repeat of an earlier model and version that
// the row identity drops; and the Spawner page with its category counts.
// In-process: the hook's runtime over the stand-in's world.
// Measured under Wine on a loaded machine (runs vary by half): the search
// page in 12.6 to 13.3 ms (best of 5 builds, some 5 us a row); 15.4 to 15.6 ms
// while each row translated the shared texts, formatted its help and kept
// the row keys in an ordered set. The Spawner page about 0.04 ms.
// Targets: each page built within one frame.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "peds/models.h"
#include "story_fixture.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "vehicles/spawner_pages.h"
#include "world_natives.h"

namespace {

std::vector<std::string> vehicleLines(size_t* distinct) {
  std::vector<std::string> out;
  char line[200];
  *distinct = 0;
  for (int i = 0; i < 3000; ++i) {
    const int model = i % 10 == 9 ? i - 9 : i;  // a repeat of the line nine before
    const bool version = model % 4 == 0;
    // The repeat sits in another category, so the catalogue keeps it.
    const int category = i % 10 == 9 ? 39 : model % 30;
    if (version)
      snprintf(line, sizeof line, "Class %02d|bench_car_%04d||name=Bench Car %d Police;presets=0x%08X,0x%08X",
               category, model, model, 0x10000000u + (unsigned)model, 0x20000000u + (unsigned)model);
    else
      snprintf(line, sizeof line, "Class %02d|bench_car_%04d", category, model);
    out.push_back(line);
    if (i % 10 != 9) ++*distinct;
  }
  return out;
}

double bestBuild(int32_t page, size_t& rows) {
  double best = 1e300;
  fixture::runJob([&] {
    for (int run = 0; run < 5; ++run) {
      const double a = bench::nowNs();
      ui::buildPage(page);
      const double t = bench::nowNs() - a;
      if (t < best) best = t;
    }
    rows = ui::page(page).rows.size();
  });
  return best;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
  size_t distinct = 0;
  const std::vector<std::string> lines = vehicleLines(&distinct);
  std::vector<const char*> raw;
  for (const std::string& l : lines) raw.push_back(l.c_str());
  models::loadKind(models::kVehicles, L"no_such_vehicles.txt", raw.data(), raw.size());
  const size_t listed = models::list(models::kVehicles).size();

  ui::resetPages();
  const int32_t spawner = vehicles::registerSpawnerPages();
  const int32_t search = vehicles::vehicleSearchPage();
  ui::page(search).filter = "a";
  size_t rows = 0, spawnerRows = 0;
  const double build = bestBuild(search, rows);
  printf("Search Vehicles \"a\": %zu records, %zu rows\n", listed, rows);
  if (rows != distinct + 1) {
    printf("bench_vspawner: %zu distinct records should each give a row\n", distinct);
    return 1;
  }
  const double page = bestBuild(spawner, spawnerRows);
  printf("Vehicle Spawner: %zu rows\n", spawnerRows);

  bench::report("Search Vehicles built with a one-letter filter over 3,000 records vs the 16.7 ms frame", build,
                16.7e6, 1.0);
  bench::report("the Vehicle Spawner page with its category counts vs the 16.7 ms frame", page, 16.7e6, 1.0);
  return bench::finish();
}
