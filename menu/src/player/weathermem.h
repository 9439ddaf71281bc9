// Game memory for the weather features: exact-length copies behind the fault
// guard, and code bytes swapped in one locked step under changed protection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace weathermem {

// Copies n bytes; false when the copy faulted.
bool copy(void* to, const void* from, size_t n);
// Replaces the n bytes at `at` with `bytes` when they read `expect`, in one
// locked compare-exchange of the aligned 8 bytes that hold them all, so that
// a thread running there sees the old bytes or the new ones, never a mix.
// False when they read otherwise, lie across two such words, or it faulted.
bool exchange(void* at, const void* expect, const void* bytes, size_t n);
// The exchange with the page made execute-read-write for it, its old
// protection back and the instruction cache flushed; false when refused.
bool swapCode(void* at, const void* expect, const void* bytes, size_t n);
template <typename T>
bool read(uintptr_t address, T* out) {
  return copy(out, reinterpret_cast<const void*>(address), sizeof(T));
}
template <typename T>
bool write(uintptr_t address, const T& value) {
  return copy(reinterpret_cast<void*>(address), &value, sizeof(T));
}

}  // namespace weathermem
