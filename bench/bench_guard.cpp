// A guarded call against a direct call of the same trivial function.
#include "bench/bench.h"
#include "common/guard/guard.h"

namespace {

__attribute__((noinline)) void bump(void* arg)
{
    ++*static_cast<uint64_t*>(arg);
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void fault(void*)
{
    *static_cast<volatile int*>(nullptr) = 1;
}

// Called through a pointer the compiler cannot see through, as callers of plugin
// and game code do.
guard::Fn volatile g_target = bump;
guard::Fn volatile g_fault = fault;

}  // namespace

// Measured about 2.2x (5 ns against 2.2 ns) under Wine; the target leaves room for noise.
int main()
{
    uint64_t counter = 0;
    bench::compare(
        "guarded call", 5.0, 2'000'000,
        [&](uint64_t n) {
            guard::Fn fn = g_target;
            for (uint64_t i = 0; i < n; ++i) guard::callGuarded(fn, &counter);
        },
        [&](uint64_t n) {
            for (uint64_t i = 0; i < n; ++i) g_target(&counter);
        });

    // For information: what catching one fault costs (no target).
    double faultNs = bench::bestNs(
        [](uint64_t n) {
            for (uint64_t i = 0; i < n; ++i) guard::callGuarded(g_fault, nullptr);
        },
        2'000, 3);
    printf("guarded call that faults: %.0f ns\n", faultNs);
    return bench::finish();
}
