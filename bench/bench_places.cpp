// The places catalogue against the 16.7 ms frame of a 60 fps game: a load of
// a generated locations.txt of 1,400 places with 50 fixes (parsed, sorted,
// fitted), the 40 nearest places, and one Search All query over every place.
// The load runs at start and on Reload Locations: a frame's hitch is its
// budget; Nearest and a query are built when their page opens.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "core/files.h"
#include "core/folders.h"
#include "places/locations.h"
#include "services/search.h"
#include "ui/menu.h"

int main() {
  const char* const regions[] = {"Vice City", "Vice Beach", "Grassrivers", "Leonida Keys", "Port Gellhorn"};
  const char* const categories[] = {"Food", "Hotels", "Shops", "Gas Stations", "Transport", "Landmarks"};
  std::string places, fixes;
  char line[256];
  for (int i = 0; i < 1400; ++i) {
    snprintf(line, sizeof line, "place_%d|%d|%d|%d|%s|District %d|%s|%s|Generated Place %d|Street %d, block %d\n", i,
             (i * 7919) % 20000 - 10000, (i * 104729) % 20000 - 10000, i % 3 ? 0 : 20, regions[i % 5], i % 40,
             categories[i % 6], i % 9 ? "" : "enterable", i, i % 300, i % 17);
    places += line;
    if (i % 28 == 0) {
      snprintf(line, sizeof line, "place_%d|%d|%d|12\n", i, (i * 7919) % 20000 - 10000 + 30,
               (i * 104729) % 20000 - 10000 - 20);
      fixes += line;
    }
  }
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
  util::writeFileNow(util::dataFolder() + L"locations.txt", places);
  util::writeFileNow(util::dataFolder() + L"locations_fixes.txt", fixes);

  auto load = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) locations::load();
  };
  bench::report("locations::load of 1400 places and 50 fixes vs the 16.7 ms frame", bench::bestNs(load, 1, 5), 16.7e6,
                1.0);
  printf("  (%zu places, %d checked)\n", locations::places().size(), locations::calibration().checkedCount);

  size_t nearest = 0;
  auto near40 = [&](uint64_t n) {
    const float xy[2] = {123, -456};
    for (uint64_t i = 0; i < n; ++i) nearest = locations::searchNearest("", xy, 40).size();
  };
  bench::report("the 40 nearest of 1400 places vs the 16.7 ms frame", bench::bestNs(near40, 20, 5), 16.7e6, 0.25);
  printf("  (%zu listed)\n", nearest);

  ui::addPage("Main Menu", "main_menu");
  locations::registerPages();
  const search::Source* source = nullptr;
  for (const search::Source& s : search::sources())
    if (s.name == "Locations") source = &s;
  if (!source) return 1;
  size_t rows = 0;
  auto query = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      ui::Menu m;
      source->fill(m, "street 1");
      rows = m.rows.size();
    }
  };
  bench::report("a Search All query over 1400 places vs the 16.7 ms frame", bench::bestNs(query, 5, 5), 16.7e6, 0.5);
  printf("  (%zu rows)\n", rows);
  return bench::finish();
}
