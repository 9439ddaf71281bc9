// core::nowMs against QueryPerformanceCounter, once it reads the time-stamp
// counter directly (after its first 50 ms of use).
#include <gtest/gtest.h>
#include <windows.h>

#include "core.h"

namespace {
double perfCounterMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Past the measuring of the counter's rate.
void settle() {
  const double start = perfCounterMs();
  core::nowMs();
  while (perfCounterMs() - start < 80) {
    Sleep(10);
    core::nowMs();
  }
}
}  // namespace

TEST(Clock, KeepsPaceWithThePerformanceCounter) {
  settle();
  // Intervals of both clocks over the same sleeps; a wrong rate shows as a
  // difference growing with the interval.
  for (int ms : {20, 200}) {
    const double q0 = perfCounterMs(), n0 = core::nowMs();
    Sleep(ms);
    const double q1 = perfCounterMs(), n1 = core::nowMs();
    EXPECT_NEAR(n1 - n0, q1 - q0, 0.05 + (q1 - q0) * 0.002) << "over " << ms << " ms";
  }
  // On the performance counter's scale, not only its pace.
  EXPECT_NEAR(core::nowMs(), perfCounterMs(), 1.0);
}

TEST(Clock, NeverGoesBack) {
  settle();
  double last = core::nowMs();
  int back = 0;
  for (int i = 0; i < 200000; ++i) {
    const double t = core::nowMs();
    if (t < last) ++back;
    last = t;
  }
  EXPECT_EQ(back, 0);
}
