// The one-at-a-time hash under which the game keys its names, ASCII letters
// folded to lower case (header only: the hook, the menu and pure tests).
#pragma once
#include <cstdint>
#include <string_view>

namespace joaat {
// One more byte of the name into the running hash h.
constexpr uint32_t add(uint32_t h, unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
  h += c;
  h += h << 10;
  h ^= h >> 6;
  return h;
}
// The hash of the bytes added so far.
constexpr uint32_t finish(uint32_t h) {
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}
constexpr uint32_t of(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) h = add(h, (unsigned char)c);
  return finish(h);
}
}  // namespace joaat
