// Test-side writer of texture stores: RDS5 container, ETPF index, tiled texture images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct Chunk {
  uint8_t codec = 0;                // codec byte as the table carries it (0x00, 0x1C, 0x20, ...)
  std::vector<uint8_t> stored;      // stored bytes; padded with zeros to a multiple of 256
  uint64_t logicalSize = 0;         // multiple of 4096
  uint32_t count12 = 0;
};

struct Texture {
  uint64_t key;
  uint32_t w0, w1, w2, w3 = 0;
};

struct File {
  std::vector<uint8_t> bytes;
  uint64_t indexOffset = 0;
  std::vector<uint64_t> chunkOffsets;
};

// Header, chunk table (chunks + closing entry), chunk bytes, index at a 256-byte boundary.
File writeStore(const std::vector<Chunk>& chunks, const std::vector<Texture>& textures);

uint32_t makeW0(uint32_t width, uint32_t height, uint32_t mipsHigh);
uint32_t makeW1(uint32_t tailStart, uint32_t format, uint32_t tileMode);

// Where mip 0 lies in a texture's image, worked out from the layout rules.
struct Mip0Place {
  uint64_t offset, size, total;
  uint32_t gridW, gridH;  // blocks, whole tiles
  uint32_t cornerX, cornerY;  // blocks
};
bool placeMip0(int bytesPerBlock, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips,
               uint32_t tailStart, Mip0Place* out);

// The texture's whole image: mip 0's blocks (row-major) tiled at their place, every other
// byte taken from the filler block.
bool buildImage(int bytesPerBlock, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips,
                uint32_t tailStart, const std::vector<uint8_t>& mip0Blocks, const std::vector<uint8_t>& filler,
                std::vector<uint8_t>* image, Mip0Place* place);

// zlib streams: stored blocks only, or fixed-code blocks with a simple match finder.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data, size_t blockSize = 65535);
std::vector<uint8_t> zlibFixed(const std::vector<uint8_t>& data);

std::string tempPath(const std::string& name);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::wstring widen(const std::string& s);

}  // namespace fixture
