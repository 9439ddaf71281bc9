// Search All and favorites against the 16.7 ms frame of a 60 fps game: the
// index build over a menu of 20000 rows (a main page linking 1000 pages of
// 19 rows), one results rebuild per keystroke (every entry scored, the best
// 60 kept), and favorites::isFavoriteRow for the 20 drawn rows of a page with
// 50 favorites. The index is built once, on arrival at the page behind its
// "Indexing the menu..." row: a hitch of up to two frames is its budget; a
// keystroke's rebuild should leave most of the frame to the game.
#include <string>
#include <vector>

#include "bench/bench.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"

int main() {
  ui::addPage("Main Menu", "main_menu");
  std::vector<int32_t> pages;
  for (int p = 0; p < 1000; ++p) {
    const std::string name = "Page " + std::to_string(p);
    const int32_t page = ui::addPage(name, "page_" + std::to_string(p));
    for (int r = 0; r < 19; ++r)
      ui::page(page).addAction("Row " + std::to_string(r) + " of " + name, "Does thing " + std::to_string(r) + ".",
                               nullptr);
    ui::page(0).addLink(name, page, "", nullptr);
    pages.push_back(page);
  }
  auto build = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      search::resetIndex();
      search::buildIndex();
    }
  };
  bench::report("search index build of 20000 entries vs the 16.7 ms frame", bench::bestNs(build, 1, 5), 16.7e6, 2.0);
  printf("  (%zu entries, %d pages read)\n", search::entries().size(), (int)search::pagesRead());

  // The query as typed, one keystroke at a time.
  const std::string typed = "row 7 of page 4";
  const int32_t results = ui::addPage("Results", "bench_results");
  size_t shown = 0;
  auto keystroke = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      const std::string q = typed.substr(0, 1 + i % typed.size());
      ui::Menu& m = ui::page(results);
      m.rows.clear();
      search::fillMenuResults(m, search::queryWords(q), search::lower(q));
      shown = m.rows.size();
    }
  };
  bench::report("search results rebuild per keystroke vs the 16.7 ms frame", bench::bestNs(keystroke, 15, 5), 16.7e6,
                0.5);
  printf("  (%zu rows for the whole query)\n", shown);

  for (int i = 0; i < favorites::kMaxEntries; ++i) {
    favorites::Entry e;
    e.ref.path = {"Page " + std::to_string(i * 20)};
    e.ref.pageKey = "page_" + std::to_string(i * 20);
    e.ref.rowKey = "Row " + std::to_string(i % 19) + " of Page " + std::to_string(i * 20);
    e.englishLabel = e.ref.rowKey;
    favorites::entries().push_back(e);
  }
  favorites::rebuildLookup();
  int found = 0;
  auto drawn = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      const int32_t page = pages[(i * 20) % pages.size()];
      for (int32_t r = 0; r < 20; ++r) found += favorites::isFavoriteRow(page, r);
    }
  };
  bench::report("favorites::isFavoriteRow for 20 drawn rows, 50 favorites, vs the 16.7 ms frame",
                bench::bestNs(drawn, 2000), 16.7e6, 0.01);
  printf("  (%d favorite rows drawn)\n", found);
  return bench::finish();
}
