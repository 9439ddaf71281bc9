// The in-memory store: chunk table, texture index and the held file.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/texstore/storefile.h"

namespace texstore {

struct IndexEntry {
  uint64_t key;
  uint32_t w0;
  uint32_t w1;
  uint32_t w2;
};

struct ChunkTable {
  std::vector<uint32_t> words;          // 2 x N raw entry words, file order (low word first)
  std::vector<uint64_t> logicalStart;   // N values
  std::vector<IndexEntry> index;        // sorted by key, stable
  uint64_t fileSize = 0;

  size_t entries() const { return logicalStart.size(); }
  uint32_t lo(size_t i) const { return words[2 * i]; }
  uint32_t hi(size_t i) const { return words[2 * i + 1]; }
};

// One store per loaded module; tests make their own. Nothing closes an open store
// except its destruction.
struct Store {
  storefile::Handle file = storefile::invalid;
  ChunkTable table;
  std::atomic<bool> opened{false};
  std::mutex openMutex;
  std::mutex readMutex;

  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();
};

Store& moduleStore();

// Largest single positional read.
extern uint32_t maxReadLength;

// MurmurHash3_x64_128 as published.
void murmur3x64(const void* key, size_t len, uint32_t seed, uint64_t out[2]);

bool openStore(Store& store, const std::wstring& path, std::string* error);
bool readAt(Store& store, uint64_t offset, void* buffer, uint64_t length);
const IndexEntry* findTexture(const Store& store, uint64_t key);
bool hasTexture(const Store& store, uint64_t key);
bool fail(Store& store, std::string* error, const char* text);
bool decodeTexture(Store& store, uint64_t key, struct Picture* picture, int downscale,
                   std::string* error);

inline bool setError(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

inline uint32_t readU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t readU64(const uint8_t* p) {
  return readU32(p) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
}

}  // namespace texstore
