// Body Shape's reads of game memory: through the guarded copy, never below
// the first 64 KiB.
#pragma once

#include <cstdint>

#include "weapons/ammo.h"

namespace bodyshape {

template <class T>
bool read(uintptr_t at, T* out) {
  return at > 0x10000 && ammo::guardedCopy((const void*)at, out, sizeof(T));
}
inline uintptr_t pointerAt(uintptr_t at) {
  uintptr_t p = 0;
  return read(at, &p) ? p : 0;
}

}  // namespace bodyshape
