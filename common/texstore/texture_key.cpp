// MurmurHash3_x64_128 (seed 0, first output word) over the lower-cased name.
#include "common/texstore/store.h"
#include "common/texstore/texstore.h"
#include "common/text/murmur3.h"

namespace texstore {

// Unpacks the hash struct into the two-word array.
void murmur3x64(const void* key, size_t len, uint32_t seed, uint64_t out[2]) {
  const murmur3::Words w = murmur3::x64_128(key, len, seed);
  out[0] = w.h1;
  out[1] = w.h2;
}

// Folds only ASCII capitals, independent of locale, so "UI_Map" and "ui_map" share a key while
// other bytes are hashed unchanged.
uint64_t textureKey(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  uint64_t h[2];
  murmur3x64(s.data(), s.size(), 0, h);
  return h[0];
}

}  // namespace texstore
