// A separate module with its own C++ runtime, as a plugin is.
#include <stdexcept>

namespace {
struct Counted {
    int* n;
    ~Counted() { ++*n; }
};
struct Thrown : std::runtime_error {
    int* n;
    explicit Thrown(int* counter) : std::runtime_error("plugin"), n(counter) {}
    ~Thrown() override { ++*n; }
};
__attribute__((noinline)) void raise(int* n) { throw Thrown(n); }
}  // namespace

extern "C" __declspec(dllexport) void guard_plugin_throw(void* arg)
{
    Counted c{static_cast<int*>(arg)};
    raise(c.n);
    asm volatile("" ::: "memory");
}

extern "C" __declspec(dllexport) void guard_plugin_fault(void*)
{
    *static_cast<volatile int*>(nullptr) = 1;
}
