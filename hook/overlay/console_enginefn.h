// Calls of the engine functions found by byte patterns (pin, unpin).
#pragma once
#include <cstdint>

namespace console {
// Calls engine pattern index's resolved address as fn(a, b) inside a fault
// guard: 0 after a normal return, else the exception code. The caller makes
// sure the pattern resolved. Game script thread.
uint32_t callEngineFn(int32_t index, uint64_t a, uint64_t b);
}  // namespace console
