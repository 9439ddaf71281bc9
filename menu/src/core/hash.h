// Name keys and hashes of the game's names, FNV-1a for text keys, and a hash
// with its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace util {

struct Hash128 {
  uint64_t h1, h2;
};

// MurmurHash3 x64-128 over len bytes.
Hash128 murmur3x64_128(const void* data, size_t len, uint32_t seed);

// First output word of MurmurHash3 x64-128 (seed 0) of the name with its
// ASCII letters lowered.
uint64_t nameHash(std::string_view name);

// Jenkins one-at-a-time of the text up to its zero byte, ASCII lowered.
uint32_t joaat(const char* name);

// 64-bit FNV-1a.
uint64_t fnv1a64(std::string_view text);

// A game name's hash with its name (a search hit, a catalogue row).
struct NamedHash {
  uint32_t hash;
  std::string name;
};

}  // namespace util
