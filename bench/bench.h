#pragma once
// Benchmark helpers: best-of-N timing with QueryPerformanceCounter, and ratios
// of two variants measured side by side against a target.
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace bench {

inline int g_misses = 0;

inline double ticksToNs()
{
    static const double factor = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1e9 / static_cast<double>(f.QuadPart);
    }();
    return factor;
}

// Now, in ns from the performance counter (only differences mean anything).
inline double nowNs()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * ticksToNs();
}

// Time of one body(iterations) call, in ns per iteration.
template <class Body>
double timeNs(Body& body, uint64_t iterations)
{
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    body(iterations);
    QueryPerformanceCounter(&b);
    return static_cast<double>(b.QuadPart - a.QuadPart) * ticksToNs() / static_cast<double>(iterations);
}

// Best of `runs` timings of body(iterations), in ns per iteration.
template <class Body>
double bestNs(Body&& body, uint64_t iterations, int runs = 7)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        double t = timeNs(body, iterations);
        if (t < best) best = t;
    }
    return best;
}

// Prints "name: X ns vs Y ns, ratio R (target <= T)"; a ratio above the target is a miss.
inline bool report(const char* name, double ns, double baseNs, double target)
{
    double ratio = baseNs > 0 ? ns / baseNs : 1e300;
    bool ok = ns > 0 && ratio <= target;  // a difference of times can come out negative: not a pass
    printf("%s: %.2f ns vs %.2f ns, ratio %.2f (target <= %g)%s\n", name, ns, baseNs, ratio, target,
           ok ? "" : " MISSED");
    fflush(stdout);
    if (!ok) ++g_misses;
    return ok;
}

// Measures `measured` against `baseline` with their runs interleaved, so both see
// the same machine state, and reports the ratio of the best times.
template <class Measured, class Baseline>
bool compare(const char* name, double target, uint64_t iterations, Measured&& measured,
             Baseline&& baseline, int runs = 7)
{
    double best = 1e300, bestBase = 1e300;
    timeNs(measured, iterations / 10 + 1);  // warm-up
    timeNs(baseline, iterations / 10 + 1);
    for (int r = 0; r < runs; ++r) {
        double t = timeNs(measured, iterations);
        double b = timeNs(baseline, iterations);
        if (t < best) best = t;
        if (b < bestBase) bestBase = b;
    }
    return report(name, best, bestBase, target);
}

// Exit status of a benchmark program: non-zero when any target was missed.
inline int finish()
{
    if (g_misses) printf("%d target(s) missed\n", g_misses);
    return g_misses ? 1 : 0;
}

}  // namespace bench
