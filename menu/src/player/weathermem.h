// Game memory for the weather features: exact-length copies behind the fault
// guard, and a code write under changed protection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace weathermem {

// Copies n bytes; false when the copy faulted.
bool copy(void* to, const void* from, size_t n);
// VirtualProtect to execute-read-write, the copy, the old protection back,
// the instruction cache flushed; false when refused or faulted.
bool writeCode(void* at, const void* bytes, size_t n);
template <typename T>
bool read(uintptr_t address, T* out) {
  return copy(out, reinterpret_cast<const void*>(address), sizeof(T));
}
template <typename T>
bool write(uintptr_t address, const T& value) {
  return copy(reinterpret_cast<void*>(address), &value, sizeof(T));
}

}  // namespace weathermem
