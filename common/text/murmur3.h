// MurmurHash3 x64-128 (header only: the texture store's keys and the menu's
// name hashes).
#pragma once
#include <cstddef>
#include <cstdint>

namespace murmur3 {
struct Words {
  uint64_t h1, h2;
};

namespace detail {
// r must be 1 to 63, since a shift by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
// Final mixing, which spreads each input bit over the whole word. Each step is reversible, so
// different inputs never merge.
constexpr uint64_t fmix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ull;
  k ^= k >> 33;
  return k;
}
// Building the word byte by byte gives the same value on any host byte order: bytes 01 02 followed
// by zeros load as 0x0201.
inline uint64_t load64(const uint8_t* p) {  // little-endian, any alignment
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
}  // namespace detail

// Constants, rotations and step order must stay as they are, because any change gives different
// hashes and stored keys would no longer match.
inline Words x64_128(const void* key, size_t len, uint32_t seed) {
  using detail::fmix;
  using detail::load64;
  using detail::rotl;
  const auto* data = static_cast<const uint8_t*>(key);
  const size_t blocks = len / 16;
  const uint64_t c1 = 0x87c37b91114253d5ull, c2 = 0x4cf5ad432745937full;
  uint64_t h1 = seed, h2 = seed;

  for (size_t i = 0; i < blocks; ++i) {
    uint64_t k1 = load64(data + 16 * i), k2 = load64(data + 16 * i + 8);
    k1 *= c1; k1 = rotl(k1, 31); k1 *= c2; h1 ^= k1;
    h1 = rotl(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52dce729;
    k2 *= c2; k2 = rotl(k2, 33); k2 *= c1; h2 ^= k2;
    h2 = rotl(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495ab5;
  }

  // Holds the 0 to 15 bytes left over: a length of 37 gives two blocks and 5 tail bytes, entering
  // at case 5.
  const uint8_t* tail = data + 16 * blocks;
  uint64_t k1 = 0, k2 = 0;
  switch (len & 15) {
    case 15: k2 ^= static_cast<uint64_t>(tail[14]) << 48; [[fallthrough]];
    case 14: k2 ^= static_cast<uint64_t>(tail[13]) << 40; [[fallthrough]];
    case 13: k2 ^= static_cast<uint64_t>(tail[12]) << 32; [[fallthrough]];
    case 12: k2 ^= static_cast<uint64_t>(tail[11]) << 24; [[fallthrough]];
    case 11: k2 ^= static_cast<uint64_t>(tail[10]) << 16; [[fallthrough]];
    case 10: k2 ^= static_cast<uint64_t>(tail[9]) << 8; [[fallthrough]];
    case 9:
      k2 ^= static_cast<uint64_t>(tail[8]);
      // Bytes 8 to 14 are mixed into h2 here, before the fall-through collects the first eight for
      // h1.
      k2 *= c2; k2 = rotl(k2, 33); k2 *= c1; h2 ^= k2;
      [[fallthrough]];
    case 8: k1 ^= static_cast<uint64_t>(tail[7]) << 56; [[fallthrough]];
    case 7: k1 ^= static_cast<uint64_t>(tail[6]) << 48; [[fallthrough]];
    case 6: k1 ^= static_cast<uint64_t>(tail[5]) << 40; [[fallthrough]];
    case 5: k1 ^= static_cast<uint64_t>(tail[4]) << 32; [[fallthrough]];
    case 4: k1 ^= static_cast<uint64_t>(tail[3]) << 24; [[fallthrough]];
    case 3: k1 ^= static_cast<uint64_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k1 ^= static_cast<uint64_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
      k1 ^= static_cast<uint64_t>(tail[0]);
      k1 *= c1; k1 = rotl(k1, 31); k1 *= c2; h1 ^= k1;
      break;
    default:
      break;
  }

  // Zero tail bytes add nothing above, so the length is what separates keys that differ only in
  // trailing zeros.
  h1 ^= len;
  h2 ^= len;
  h1 += h2;
  h2 += h1;
  h1 = fmix(h1);
  h2 = fmix(h2);
  h1 += h2;
  h2 += h1;
  return {h1, h2};
}
}  // namespace murmur3
