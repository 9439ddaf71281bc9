// Police Siren's memory search beside the 16.7 ms frame of a 60 fps game:
// one scan over 96 MiB of committed memory that holds no definition (so it
// reads every byte), yielding a frame after each 8 MiB. The longest stretch
// of work between two frames is what a frame of the game waits for.
// In-process: the hook's runtime over the stand-in's world.
// Target: the longest stretch within one frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench.h"
#include "story_fixture.h"
#include "testgame/world.h"
#include "vehicles/siren.h"
#include "world_natives.h"

int main() {
  fixture::setUp();
  worldfx::bind();
  constexpr size_t kSize = 96u << 20;
  uint8_t* region = (uint8_t*)VirtualAlloc(nullptr, kSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!region) {
    printf("bench_siren: no 96 MiB region\n");
    return 1;
  }
  // Hash-like words everywhere, none a siren part's.
  uint32_t x = 0x12345678;
  for (size_t i = 0; i < kSize; i += 4) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    for (uint32_t h : siren::kParts)
      if (x == h) x ^= 1;
    memcpy(region + i, &x, 4);
  }
  std::vector<double> frames;
  double started = 0;
  fixture::onFrame = [&] {
    ::world::setFrame(::world::frame() + 1);
    if (started > 0) frames.push_back(bench::nowNs());
  };
  std::vector<uint8_t> buffer(0x10000);
  double best = 1e300, longest = 0;
  uint64_t total = 0;
  int yields = 0;
  for (int run = 0; run < 3; ++run) {
    siren::resetForTests();
    frames.clear();
    uint64_t yieldCount = 0, read = 0;
    fixture::runJob(
        [&] {
          started = bench::nowNs();
          siren::scanRange((uint64_t)(uintptr_t)region, (uint64_t)(uintptr_t)region + kSize, buffer.data(), yieldCount,
                           read);
          frames.push_back(bench::nowNs());
        },
        4000);
    double worst = 0, previous = started;
    for (double f : frames) {
      worst = std::max(worst, f - previous);
      previous = f;
    }
    started = 0;
    if (worst < best) best = worst, longest = worst;
    total = read;
    yields = (int)frames.size() - 1;
  }
  const double perYield = (double)total / (yields + 1) / (1 << 20);
  printf("siren search: %llu MB read, %d frames yielded, about %.1f MB between yields, longest stretch %.2f ms\n",
         (unsigned long long)(total >> 20), yields, perYield, longest / 1e6);
  if (total != kSize) {
    printf("bench_siren: the scan read %llu bytes of %zu\n", (unsigned long long)total, kSize);
    return 1;
  }
  bench::report("the siren search's longest stretch between frames vs the 16.7 ms frame", best, 16.7e6, 1.0);
  VirtualFree(region, 0, MEM_RELEASE);
  return bench::finish();
}
