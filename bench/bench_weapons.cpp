// Remove All Ammo's weapon pool scan beside the 16.7 ms frame of a 60 fps
// game: a full search over every committed private read-write region (with
// 256 MiB of written filler beside the program's own memory) that finds none
// of the player's weapons, so the whole walk is measured, and one that finds
// the pool. Side by side: a plain 16-byte-step read of the same filler, the
// least such a walk can cost. In-process over the stand-in's weapon pool,
// laid out as the stand-in game is.
// Measured under Wine: the whole walk about 303 MB in 45 ms (some 6.8 GB/s,
// about the plain read's speed) over 11 frames, its longest stretch between
// yields about 4.3 ms (26 % of the frame); the pool found after 6 MB in 1.5 ms.
// Targets: the longest stretch between two yields under half a frame; the
// search's cost per byte at most 4 times the plain read's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "builds/gamecode.h"
#include "core/jobs.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/fixedcode.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"
#include "world_natives.h"

namespace {
constexpr size_t kFiller = 256u << 20;

// The player-info word the pool's owners are matched against.
void setPlayerInfo(uint64_t v) {
  uint8_t* at = (uint8_t*)GetModuleHandleW(nullptr) + builds::kPlayerInfo;
  DWORD old;
  VirtualProtect(at, 8, PAGE_READWRITE, &old);
  memcpy(at, &v, 8);
  VirtualProtect(at, 8, old, &old);
}

double lastFrame = 0, longest = 0;
int frames = 0;

struct Search {
  double ms = 0, longestMs = 0;
  size_t mb = 0;
  int frames = 0;
};

// One Remove All Ammo job from a fresh load; the searched MB from its log line.
Search run(const char* line) {
  ammo::resetForTests();
  lastFrame = 0, longest = 0, frames = 0;
  fixture::onFrame = [] {
    const double t = bench::nowNs();
    if (lastFrame > 0 && t - lastFrame > longest) longest = t - lastFrame;
    lastFrame = t;
    ++frames;
  };
  const uint64_t m = harness::mark();
  if (!ammo::removeAll()) return {};
  const double a = bench::nowNs();
  fixture::runJob([] { jobs::runNext(); }, 1000000);
  Search s;
  s.ms = (bench::nowNs() - a) / 1e6;
  fixture::onFrame = nullptr;
  s.longestMs = longest / 1e6;
  s.frames = frames;
  for (const std::string& l : harness::linesSince(m)) {
    const size_t at = l.find(line);
    if (at == std::string::npos) continue;
    const size_t s0 = l.find("searched ", at);
    if (s0 != std::string::npos) s.mb = strtoull(l.c_str() + s0 + 9, nullptr, 10);
  }
  return s;
}

volatile uint64_t sink;
void plainRead(const uint8_t* p, size_t n, uint64_t a, uint64_t b) {
  uint64_t hits = 0;
  for (size_t i = 0; i + 8 <= n; i += 16) {
    const uint64_t v = *(const volatile uint64_t*)(p + i);
    hits += v == a || v == b;
  }
  sink = hits;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  if (!fixedcode::gameLayout()) {
    printf("bench_weapons: this image is not laid out as the game\n");
    return 1;
  }
  uint8_t* base = (uint8_t*)GetModuleHandleW(nullptr);
  gameimage::setImageForTests(base, fixture::buildHeader());
  auto* filler = (uint8_t*)VirtualAlloc(nullptr, kFiller, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!filler) {
    printf("bench_weapons: no filler\n");
    return 1;
  }
  for (size_t i = 0; i < kFiller; i += 8) *(uint64_t*)(filler + i) = i * 0x9E3779B97F4A7C15ull;
  uint64_t info = 0;
  memcpy(&info, base + builds::kPlayerInfo, 8);

  // Best of three each: a loaded machine stalls any run.
  Search whole{1e300, 1e300}, found{1e300, 1e300};
  double plain = 1e300;
  const uint64_t va = (uint64_t)(uintptr_t)base + builds::kWeaponVtableA,
                 vb = (uint64_t)(uintptr_t)base + builds::kWeaponVtableB;
  for (int r = 0; r < 3; ++r) {
    setPlayerInfo(info + 0x1000);  // no owner is the player's: the walk runs to its end
    const Search w = run("ammo: none of your weapons found");
    setPlayerInfo(info);
    const Search f = run("ammo: weapon pool at ");
    const double a = bench::nowNs();
    plainRead(filler, kFiller, va, vb);
    const double p = (bench::nowNs() - a) / (double)kFiller;
    printf("run %d: whole walk %zu MB in %.1f ms (%d frames, longest %.2f ms); found after %zu MB in %.1f ms "
           "(%d frames, longest %.2f ms); plain read %.3f ns/byte\n",
           r, w.mb, w.ms, w.frames, w.longestMs, f.mb, f.ms, f.frames, f.longestMs, p);
    if (w.ms < whole.ms) whole.ms = w.ms, whole.mb = w.mb, whole.frames = w.frames;
    if (w.longestMs < whole.longestMs) whole.longestMs = w.longestMs;
    if (f.ms < found.ms) found.ms = f.ms, found.mb = f.mb;
    if (f.longestMs < found.longestMs) found.longestMs = f.longestMs;
    if (p < plain) plain = p;
  }
  if (whole.mb < kFiller >> 20) {
    printf("bench_weapons: the walk searched %zu MB, less than the filler\n", whole.mb);
    return 1;
  }
  printf("pool scan: %.0f MB/s over %zu MB (plain read %.0f MB/s); the pool found after %zu MB in %.1f ms\n",
         (double)whole.mb / (whole.ms / 1e3), whole.mb, 1e9 / plain / (1 << 20), found.mb, found.ms);
  const double longestNs = (whole.longestMs > found.longestMs ? whole.longestMs : found.longestMs) * 1e6;
  bench::report("pool scan's longest stretch between yields vs the 16.7 ms frame", longestNs, 16.7e6, 0.5);
  bench::report("pool scan per byte vs a plain 16-byte-step read", whole.ms * 1e6 / ((double)whole.mb * (1 << 20)),
                plain, 4.0);
  return bench::finish();
}
