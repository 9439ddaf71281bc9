// BC1 and BC7 blocks: decoding to pixels, and BC7 fields packed back into a block.
#pragma once

#include <cstdint>

namespace texstore {

// Published BC7 partition and anchor tables.
extern const uint8_t bc7Partition2[64][16];
extern const uint8_t bc7Partition3[64][16];
extern const uint8_t bc7Anchor2[64];
extern const uint8_t bc7Anchor3a[64];
extern const uint8_t bc7Anchor3b[64];

struct Bc7Mode {
  uint8_t subsets, partitionBits, rotationBits, selectionBits, colorBits, alphaBits, endpointPBits, sharedPBits,
      indexBits, index2Bits;
};
extern const Bc7Mode bc7Modes[8];

// One BC7 block split into fields; endpoints widened to 8 bits, weights per pixel.
struct Bc7Parsed {
  int mode;  // -1: no mode
  unsigned partition, rotation, selection;
  uint8_t endpoint[3][2][4];  // subset, endpoint, channel R G B A (after widening)
  uint8_t index[2][16];       // stream's first and second index sets
};

bool parseBc7(const uint8_t block[16], Bc7Parsed* out);
uint8_t bc7Endpoint(unsigned value, unsigned bits);
void unpackBc7Indices(const uint8_t block[16], unsigned bitPos, unsigned bits, unsigned subsets, unsigned partition,
                      uint8_t out[16]);
uint8_t bc7Subset(unsigned subsets, unsigned partition, unsigned pixel);
bool bc7Anchor(unsigned subsets, unsigned partition, unsigned pixel);

void decodeBc1Block(const uint8_t block[8], uint32_t pixels[16]);
void decodeBc7Block(const uint8_t block[16], uint32_t pixels[16]);

}  // namespace texstore
