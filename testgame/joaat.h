// The game's name hash: one-at-a-time over the text, upper-case letters read
// as lower-case.
#pragma once

#include <cstdint>

namespace tghash {

inline uint32_t joaat(const char* s) {
  uint32_t h = 0;
  for (; *s; ++s) {
    char c = *s;
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    h += (uint8_t)c;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

}  // namespace tghash
