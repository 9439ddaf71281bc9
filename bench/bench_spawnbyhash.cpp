// Spawn by Hash beside the 16.7 ms frame of a 60 fps game: a typed name that
// is no direct hit (a space: no model check) resolved on Auto, ending in the
// search over generated catalogues of 5,000 vehicles and 5,000 peds (every
// record's title and model name lower-cased and matched, 40 hits a source)
// and the other sources as they stand.
// In-process: the hook's runtime over the stand-in's world.
// Measured under Wine on a loaded machine: 12 to 19 ms with hits, 12 to 18 ms
// with none (ratios 0.7 to 1.2): most of it the ped titles, each looked up
// again in the ped catalogue by its key (peds::modelName), so the ped source
// grows with the square of the list.
// Target: the resolve within one frame.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "peds/models.h"
#include "spawner/spawnbyhash.h"
#include "story_fixture.h"
#include "testgame/world.h"
#include "world_natives.h"

namespace {
std::vector<std::string> lines(const char* form, int n) {
  std::vector<std::string> out;
  char line[160];
  for (int i = 0; i < n; ++i) {
    snprintf(line, sizeof line, form, i % 40, i, i);
    out.push_back(line);
  }
  return out;
}
void load(int kind, const std::vector<std::string>& text) {
  std::vector<const char*> raw;
  for (const std::string& l : text) raw.push_back(l.c_str());
  models::loadKind(kind, kind ? L"no_such_peds.txt" : L"no_such_vehicles.txt", raw.data(), raw.size());
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
  load(models::kVehicles, lines("Group %02d|bench_car_%04d|0|title=Bench Car %d", 5000));
  load(models::kPeds, lines("Crowd/Group %02d|a_m_y_bench_%04d|0|name=Crowd Member %d", 5000));

  // Words late in every title, so that each record is matched in full until the 40th hit; and a
  // query that matches none, so that every record is visited.
  const char* const queries[2] = {"bench 4999", "bench zz"};
  double best[2] = {1e300, 1e300};
  size_t hits[2] = {};
  std::string said[2];
  for (int q = 0; q < 2; ++q)
    fixture::runJob([&] {
      spawnByHash::typedText() = queries[q];
      spawnByHash::typeIndex() = 0;
      for (int run = 0; run < 5; ++run) {
        const double a = bench::nowNs();
        spawnByHash::resolve();
        const double t = bench::nowNs() - a;
        if (t < best[q]) best[q] = t;
      }
      hits[q] = spawnByHash::results().size();
      said[q] = spawnByHash::found().message;
    });
  printf("\"%s\": %zu hits (%s); \"%s\": %zu hits (%s)\n", queries[0], hits[0], said[0].c_str(), queries[1], hits[1],
         said[1].c_str());
  bench::report("a name resolved into a search over 5,000 vehicles and 5,000 peds (some hits) vs the 16.7 ms frame",
                best[0], 16.7e6, 1.0);
  bench::report("a name resolved into a search over 5,000 vehicles and 5,000 peds (no hit) vs the 16.7 ms frame",
                best[1], 16.7e6, 1.0);
  return bench::finish();
}
