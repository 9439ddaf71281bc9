// Hashes.
#include "core/hash.h"

#include <string>

#include "common/text/joaat.h"
#include "common/text/murmur3.h"

namespace util {

Hash128 murmur3x64_128(const void* data, size_t len, uint32_t seed) {
  const murmur3::Words w = murmur3::x64_128(data, len, seed);
  return {w.h1, w.h2};
}

uint64_t nameHash(std::string_view name) {
  char small[256];
  std::string big;
  char* buf = small;
  // Names up to 256 bytes are lowered on the stack, longer ones on the heap.
  if (name.size() > sizeof small) {
    big.resize(name.size());
    buf = big.data();
  }
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Only A to Z change; UTF-8 bytes pass as they are, whatever the locale.
    buf[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return murmur3x64_128(buf, name.size(), 0).h1;
}

uint32_t joaat(const char* name) { return name ? ::joaat::of(name) : 0; }

uint64_t fnv1a64(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  // Unsigned, since a sign-extended byte above 127 would flip the upper bits of h.
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace util
