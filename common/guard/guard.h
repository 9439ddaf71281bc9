#pragma once
// Fault guard: runs a call inside a frame-based structured-exception handler,
// so a fault in the callee returns a code instead of ending the process.
#include <cstdint>

namespace guard {

using Fn = void (*)(void* arg);

struct Fault {
    uint32_t code = 0;     // exception code, 0 when the call returned normally
    uint64_t address = 0;  // where the exception was raised
};

// What the guard's handler leaves for the caller after a fault.
struct Landing {
    uint32_t code = 0;
    uint64_t address = 0;
    void* cxxException = nullptr;  // GCC's _Unwind_Exception of a swallowed throw
};
}  // namespace guard

// Calls fn(arg) in a frame whose exception handler fills *landing and
// returns here (guard_thunk.S).
extern "C" void torvalen_guard_thunk(guard::Fn fn, void* arg, guard::Landing* landing);

namespace guard {
// After a fault: puts back the stack guard page after an overflow, frees a
// swallowed C++ exception; returns the code.
uint32_t settle(Landing& landing);

// Calls fn(arg). Returns 0, or the exception code when the call faulted.
// Only exceptions that nothing inside the call handled reach the guard.
// After a hardware fault the frames between the fault and the guard are left
// without running their destructors (a C++ throw runs them): a lock taken
// there stays held. After a stack overflow the thread's guard page is put
// back, so a later overflow is caught again.
// Inline: it sits on the path of every native call.
inline uint32_t callGuarded(Fn fn, void* arg)
{
    Landing landing;
    torvalen_guard_thunk(fn, arg, &landing);
    return landing.code ? settle(landing) : 0;
}

// The same, also reporting where the fault happened (out may be null).
uint32_t callGuardedEx(Fn fn, void* arg, Fault* out);

// Exception code GCC's unwinder raises for a C++ throw.
inline constexpr uint32_t kCxxThrowCode = 0x20474343;

}  // namespace guard
