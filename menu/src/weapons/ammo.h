// Guarded access to game memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ammo {
// Copies count bytes behind a fault guard; false when the copy faulted.
bool guardedCopy(const void* source, void* destination, size_t count);
// One atomic compare-and-swap of a 32-bit word behind a fault guard.
bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t value);
}  // namespace ammo
