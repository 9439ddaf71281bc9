// Wardrobe lookups: the synthetic tables made, the extra-pieces index built
// at the first lookup, the name tables built once,
// and a lookup after that, against the 16.7 ms frame they run in. Then the
// clothing search with a short query that matches nothing (every name of the
// catalogue, the extra pieces and the group table compared), and the
// wardrobe's step with nothing on, against the same frame.
// Then the Category page for any ped over a generated full-size catalogue,
// the Wearing Now fingerprint, the failsafe's step idle and while it holds
// the game's saves, and the largest group page of the Extra Pieces pages
// built with a filter.
// Measured under Wine on a loaded machine: the Category page of 3,231 rows
// 9.4 ms (about 3 us a row: its name, tag and help texts), filtered 1.8 ms.
// Targets: the search within a quarter of a frame, the Category page within
// one, the fingerprint within 1 %; the idle steps within 0.5 %.
#include <cstdio>

#include "bench/bench.h"
#include "body/failsafe.h"
#include "core/hookapi.h"
#include "ui/menu.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapages.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/search.h"
#include "wardrobe/undress.h"

namespace {
double msSince(const LARGE_INTEGER& a) {
  LARGE_INTEGER b;
  QueryPerformanceCounter(&b);
  return static_cast<double>(b.QuadPart - a.QuadPart) * bench::ticksToNs() / 1e6;
}
}  // namespace

int main() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  volatile size_t rows = wardrobe::extraRowCount();
  const double tables = msSince(t);
  QueryPerformanceCounter(&t);
  volatile const void* sink = wardrobe::findExtraPiece(0x74FD6A36, 0);
  const double first = msSince(t);
  QueryPerformanceCounter(&t);
  sink = &wardrobe::extraPieceNames(0, true);
  const double names = msSince(t);
  (void)sink;
  const double lookup = bench::bestNs(
      [](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          volatile const void* r = wardrobe::findExtraPiece(wardrobe::extraRow(i % wardrobe::extraRowCount()).item, 0);
          (void)r;
        }
      },
      100000);
  printf("wardrobe: the synthetic tables made (%zu rows, %zu aliases, %zu kits) %.2f ms, once at the first use\n",
         (size_t)rows, wardrobe::aliasRowCount(), wardrobe::kitRowCount(), tables);
  printf("wardrobe: the extra-pieces index built at the first lookup %.2f ms of a 16.7 ms frame\n", first);
  printf("wardrobe: extra-piece name tables (%zu names, twice) %.2f ms\n", wardrobe::extraRowCount(), names);
  printf("wardrobe: a lookup after that %.0f ns\n", lookup);
  if (first + names > 16.7) ++bench::g_misses;

  volatile size_t hits = wardrobe::searchPieces("zq", 40).size();  // the catalogue's name table, once
  const double search = bench::bestNs(
      [](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          volatile size_t h = wardrobe::searchPieces("zq", 40).size();
          (void)h;
        }
      },
      20);
  const size_t scanned = wardrobe::catalogueSize() + wardrobe::extraRowCount() + wardrobe::groupRowCount();
  printf("wardrobe: a search that finds nothing (%zu hits) compares %zu names in %.3f ms\n", (size_t)hits, scanned,
         search / 1e6);
  bench::report("wardrobe: searchPieces(\"zq\", 40) vs the 16.7 ms frame", search, 16.7e6, 0.25);
  // The Category page for any ped over a generated catalogue of the game's
  // size, half of it in one category, without and with a filter; then the
  // Wearing Now fingerprint the wardrobe's step takes every 0.25 s (no game
  // here: the ped's clothing isn't read, only folded).
  std::vector<wardrobe::CatalogRow> generated;
  for (uint32_t i = 0; i < 6311; ++i)
    generated.push_back({0x10000000u + i * 2654435761u % 0x0FFFFFFFu, (uint16_t)(i % 2 ? i % 43 : 1),
                         (uint16_t)(1 + i % 15), (uint16_t)(i % 3 ? 0 : 12), (uint8_t)(i % 3), (uint8_t)(i % 32),
                         (uint16_t)(i % 43)});
  wardrobe::replaceCatalogue(generated);
  wardrobe::resetLookupCaches();
  wardrobe::liveCategory() = 1;
  size_t listed = 0;
  auto page = [&](const char* filter) {
    return bench::bestNs(
        [&](uint64_t n) {
          for (uint64_t i = 0; i < n; ++i) {
            ui::Menu m;
            m.filter = filter;
            wardrobe::buildPedCategoryPage(m);
            listed = m.rows.size();
          }
        },
        5);
  };
  wardrobe::showEveryPiece() = true;
  const double category = page("");
  const size_t all = listed;
  const double filtered = page("shirt b");
  printf("wardrobe: the Category page for any ped, %zu of 6311 rows, %.2f ms; filtered to %zu rows %.2f ms\n", all,
         category / 1e6, listed, filtered / 1e6);
  bench::report("the Category page for any ped (half the catalogue) vs the 16.7 ms frame", category, 16.7e6, 1.0);
  bench::report("the Category page for any ped with a filter vs the 16.7 ms frame", filtered, 16.7e6, 1.0);
  wardrobe::showEveryPiece() = false;
  wardrobe::replaceCatalogue({});
  wardrobe::resetLookupCaches();
  const double print = bench::bestNs(
      [](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          volatile uint64_t f = wardrobe::wearingFingerprint(-1);
          (void)f;
        }
      },
      20000);
  printf("wardrobe: wearingFingerprint %.2f us, taken every 0.25 s\n", print / 1e3);
  bench::report("wearingFingerprint (every 15th frame) vs the 16.7 ms frame", print, 16.7e6, 0.01);

  double now = 100.0;
  const double tick = bench::bestNs(
      [&now](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) wardrobe::tick(now += 0.0167);
      },
      20000);
  bench::report("wardrobe::tick with nothing on vs the 16.7 ms frame", tick, 16.7e6, 0.005);

  // The largest extra-pieces group of both genders, built with a filter that
  // every name is compared against.
  wardrobe::showEveryPiece() = true;
  const wardrobe::PieceIndex& index = wardrobe::pieceIndex(true, true, true, -1);
  int32_t largest = 0;
  size_t most = 0;
  for (const auto& [group, list] : index.sections)
    if (list.size() > most) {
      most = list.size();
      largest = group;
    }
  wardrobe::extraGroup() = largest;
  size_t shown = 0;
  const double groupPage = bench::bestNs(
      [&shown](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          ui::Menu m;
          m.filter = "Piece 1";
          wardrobe::buildExtraGroupPage(m);
          shown = m.rows.size();
        }
      },
      50);
  printf("wardrobe: extra-pieces group %d: %zu pieces, %zu rows with the filter\n", (int)largest, most, shown);
  bench::report("wardrobe: an extra-pieces group page with a filter vs the 16.7 ms frame", groupPage, 16.7e6, 0.25);
  wardrobe::showEveryPiece() = false;

  // The failsafe's step idle, and while it holds the game's saves (one hook call a frame).
  const double idle = bench::bestNs(
      [&now](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) failsafe::tick(now += 0.0167);
      },
      20000);
  bench::report("failsafe::tick idle vs the 16.7 ms frame", idle, 16.7e6, 0.005);
  hookapi::setSaveCallsForTests(+[](uint32_t) -> int32_t { return 0; }, +[]() -> int32_t { return 0; });
  failsafe::restoreBusy() = true;
  const double holding = bench::bestNs(
      [&now](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) failsafe::tick(now += 0.0167);
      },
      20000);
  failsafe::restoreBusy() = false;
  hookapi::setSaveCallsForTests(nullptr, nullptr);
  printf("failsafe: holding the saves %s\n", failsafe::savesHeld() ? "(held)" : "(NOT held)");
  bench::report("failsafe::tick while holding the saves vs the 16.7 ms frame", holding, 16.7e6, 0.005);
  return bench::finish();
}
