// The creation path's memory walks beside the 16.7 ms frame: the task-type
// token scan of a program whose 64 imports each span the largest range that
// is still scanned (200000 type records, none of them the type asked for),
// and the lender search over 64 imported programs of that size, each first
// (nothing learned) and cached. Synthetic programs in the layout of the known
// build, in this process's memory.
// Measured under Wine: a first scan or search about 71 ms (4.3 frames, once
// per program and type for the plugin's life), a cached answer about 4 ns.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench.h"
#include "core/vspawn.h"

namespace {
constexpr uint64_t kTypes = 0x30, kImportCount = 0x144, kImports = 0x148;
constexpr uint64_t kImportSize = 24, kRecordSize = 136;
constexpr uint32_t kLargest = 200000, kImportsEach = 64;
constexpr uint64_t kAbsent = 0x1234567890ABCDEFull;

uint8_t* alloc(size_t n) {
  return (uint8_t*)VirtualAlloc(nullptr, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}
template <typename T>
void put(uint8_t* at, uint64_t offset, T v) {
  memcpy(at + offset, &v, sizeof v);
}
uint64_t addr(const void* p) { return (uint64_t)(uintptr_t)p; }

// A program of n imports, each of the given programs with the range [0, end).
uint8_t* program(const std::vector<uint64_t>& imported, uint32_t end, uint64_t types = 0) {
  uint8_t* p = alloc(0x1000);
  uint8_t* list = alloc(imported.size() * kImportSize + 64);
  for (size_t i = 0; i < imported.size(); ++i) {
    put(list, i * kImportSize, imported[i]);
    put(list, i * kImportSize + 16, (uint32_t)0);
    put(list, i * kImportSize + 20, end);
  }
  put(p, kTypes, types);
  put(p, kImportCount, (uint32_t)imported.size());
  put(p, kImports, addr(list));
  return p;
}
}  // namespace

int main() {
  // The type table: 200000 records, none of the type looked for.
  uint8_t* table = alloc((size_t)kLargest * kRecordSize);
  if (!table) return printf("no memory for the type table\n"), 1;
  // The program every import names: its types are the table.
  uint8_t* holder = program({0}, 0, addr(table));
  const uint64_t h = addr(holder);

  // The scanned program: 64 imports of the holder, each the largest range.
  uint8_t* scanned = program(std::vector<uint64_t>(kImportsEach, h), kLargest);
  // The searching program: 64 imported programs, each with one largest range.
  std::vector<uint64_t> others;
  for (uint32_t i = 0; i < kImportsEach; ++i) others.push_back(addr(program({h}, kLargest)));
  uint8_t* searching = program(others, 1);

  uint32_t token = 1;
  uint64_t lender = 1;
  const double scanFirst = bench::bestNs(
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          vspawn::forgetLearned();
          token = vspawn::taskTypeToken(addr(scanned), kAbsent);
        }
      },
      1, 3);
  const double scanCached =
      bench::bestNs([&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) token = vspawn::taskTypeToken(addr(scanned), kAbsent);
      }, 100000, 3);
  const double searchFirst = bench::bestNs(
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          vspawn::forgetLearned();
          lender = vspawn::findLender(addr(searching), kAbsent);
        }
      },
      1, 3);
  const double searchCached =
      bench::bestNs([&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) lender = vspawn::findLender(addr(searching), kAbsent);
      }, 100000, 3);
  printf("token %u lender %llX (both 0: the type is nowhere)\n", token, (unsigned long long)lender);

  // A first scan or search runs once per program and type for the plugin's
  // life; it may take a few frames. A cached answer is asked on every create.
  bench::report("token scan, 64 imports x 200000 records, first, vs the 16.7 ms frame", scanFirst, 16.7e6, 10.0);
  bench::report("token scan, cached, vs the 16.7 ms frame", scanCached, 16.7e6, 0.001);
  bench::report("lender search, 64 programs x 200000 records, first, vs the 16.7 ms frame", searchFirst, 16.7e6,
                10.0);
  bench::report("lender search, cached, vs the 16.7 ms frame", searchCached, 16.7e6, 0.001);
  return bench::finish();
}
