// Wardrobe lookups: the synthetic tables made, the extra-pieces index built
// at the first lookup, the name tables built once,
// and a lookup after that, against the 16.7 ms frame they run in.
#include <cstdio>

#include "bench/bench.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"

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
  return bench::g_misses ? 1 : 0;
}
