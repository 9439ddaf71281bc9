// Checked reads of the game's memory and guarded calls into its code, for
// the creation path.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/readable.h"

namespace vspawn {

inline bool readable(uint64_t address, size_t length) {
  return address >= 0x10000 && carry::isReadable((const void*)(uintptr_t)address, length);
}
// The copy is guarded: the game may free the memory after the check.
inline bool readBytes(uint64_t address, void* out, size_t length) {
  return readable(address, length) && carry::guardedCopy((const void*)(uintptr_t)address, out, length);
}
template <typename T>
bool read(uint64_t address, T* out) {
  return readBytes(address, out, sizeof(T));
}
inline uint64_t readWord(uint64_t address) {
  uint64_t v = 0;
  return read(address, &v) ? v : 0;
}
// fn(a, b) behind the fault guard; false when it faulted.
bool callGame(uint64_t fn, uint64_t a, uint64_t b, uint64_t* result);
bool inImage(uint64_t address);

}  // namespace vspawn
