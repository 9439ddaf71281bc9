// One chunk of the store turned into its logical bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/texstore/store.h"

namespace texstore {

// The first two sizes describe bytes in the file, the logical ones decoded bytes.
struct ChunkExtent {
  uint64_t fileOffset;
  uint64_t span;
  uint32_t count12;
  uint64_t logicalStart;
  uint64_t logicalSize;
  uint8_t codec;
};

// Codec values are compared after masking with 0x3C, so they are multiples of 4.
constexpr uint8_t codecStored = 0x00;
constexpr uint8_t codecBcpack = 0x1C;
constexpr uint8_t codecZlib = 0x20;
// 64 MiB, applied to stored and decoded size alike.
constexpr uint64_t maxChunkBytes = 0x4000000;

bool chunkExtent(const Store& store, uint64_t i, ChunkExtent* extent, std::string* error);
bool decodeChunk(Store& store, uint64_t i, int bytesPerBlock, std::vector<uint8_t>& out, std::string* error);

}  // namespace texstore
