// Plain reads and writes of the stand-in's own script-machine memory.
#pragma once
#include <cstdint>
#include <cstring>

namespace words {
template <class T>
T get(uint64_t at) {
  T v;
  memcpy(&v, (const void*)(uintptr_t)at, sizeof v);
  return v;
}
template <class T>
void put(uint64_t at, T v) {
  memcpy((void*)(uintptr_t)at, &v, sizeof v);
}
}  // namespace words
