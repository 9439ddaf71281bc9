// Milliseconds from the performance counter. Under Wine every
// QueryPerformanceCounter is a system call (about 100 ns); with an invariant
// time-stamp counter the counter is read directly instead, scaled by a rate
// measured against QueryPerformanceCounter over the first 50 ms of use.
#include <intrin.h>

#include <atomic>
#include <mutex>

#include "core.h"

namespace core {
namespace {
struct Scale {
  double baseMs;
  uint64_t baseTsc;
  double msPerTsc;
};
Scale scale;
std::atomic<bool> scaled{false};
std::mutex calibrating;
bool started = false, tscUsable = false;
int64_t q0 = 0;
uint64_t t0 = 0;
constexpr double kCalibrateMs = 50;

bool invariantTsc() {
  int r[4];
  __cpuid(r, (int)0x80000000);
  if ((unsigned)r[0] < 0x80000007u) return false;
  __cpuid(r, (int)0x80000007);
  return (r[3] >> 8) & 1;
}

__attribute__((noinline)) double perfCounterMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)f.QuadPart / 1000.0;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const uint64_t tsc = __rdtsc();
  const double ms = (double)c.QuadPart / perMs;
  std::lock_guard<std::mutex> lock(calibrating);
  if (!started) {
    started = true;
    tscUsable = invariantTsc();
    q0 = c.QuadPart;
    t0 = tsc;
  } else if (tscUsable && !scaled.load(std::memory_order_relaxed) && tsc > t0 &&
             (double)(c.QuadPart - q0) / perMs >= kCalibrateMs) {
    scale = {ms, tsc, ((double)(c.QuadPart - q0) / perMs) / (double)(tsc - t0)};
    scaled.store(true, std::memory_order_release);
  }
  return ms;
}
}  // namespace

bool tscRate(double* msPerTsc) {
  if (!scaled.load(std::memory_order_acquire)) return false;
  *msPerTsc = scale.msPerTsc;
  return true;
}

double nowMs() {
  if (scaled.load(std::memory_order_acquire))
    return scale.baseMs + (double)(int64_t)(__rdtsc() - scale.baseTsc) * scale.msPerTsc;
  return perfCounterMs();
}
}  // namespace core
