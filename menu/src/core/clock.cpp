// util::now and the pad family.
#include <windows.h>

#include <atomic>

#include "core/clock.h"

namespace util {

static INIT_ONCE g_freqOnce = INIT_ONCE_STATIC_INIT;
static double g_tick = 0.0;
static std::atomic<int> g_padFamily{0};

// Leaves the length of one tick in seconds: at 10,000,000 ticks a second, g_tick is 0.0000001.
static BOOL CALLBACK readFrequency(PINIT_ONCE, PVOID, PVOID*) {
  LARGE_INTEGER f;
  if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) g_tick = 1.0 / double(f.QuadPart);
  // TRUE marks the one-time step as done, so it isn't run again.
  return TRUE;
}

double now() {
  // Has to come before g_tick is read; threads arriving meanwhile wait here.
  InitOnceExecuteOnce(&g_freqOnce, readFrequency, nullptr, nullptr);
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) * g_tick;
}

int padFamily() { return g_padFamily.load(std::memory_order_relaxed); }
void setPadFamily(int family) { g_padFamily.store(family, std::memory_order_relaxed); }

}  // namespace util
