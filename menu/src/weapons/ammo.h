// Guarded access to single words and byte runs of game memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ammo {

// One atomic compare-and-swap of the 32-bit word behind a fault guard; true
// when the word held expected and now holds desired.
bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t desired);
// Copies n bytes behind a fault guard; false when the copy faulted.
bool guardedCopy(const void* from, void* to, size_t n);

}  // namespace ammo
