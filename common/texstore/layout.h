// Where mip 0 lies in a texture's tiled image, which chunks hold it, and untiling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/texstore/store.h"

namespace texstore {

struct MipLayout {
  uint32_t width, height;
  uint64_t offset, size;
  uint32_t pitch, rows;  // pixels, whole tiles
  uint32_t x, y;         // mip 0's corner inside its tile area
};

struct ChunkPiece {
  uint64_t chunk, start, end;
};

// Block-number bit pattern of a tile: 'x' bits form the block column, 'y' bits the row.
const char* swizzlePattern(int bytesPerBlock, unsigned tileMode);

bool mipLayout(int bytesPerBlock, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips,
               uint32_t tailStart, MipLayout* layout, uint64_t* total);
bool mapRange(const Store& store, uint64_t a, uint64_t b, std::vector<ChunkPiece>* pieces, std::string* error);
bool untile(int bytesPerBlock, const std::vector<uint8_t>& tiled, const MipLayout& layout, unsigned tileMode,
            std::vector<uint8_t>& blocks, uint32_t* blocksPerRow, uint32_t* blockRows, std::string* error);

}  // namespace texstore
