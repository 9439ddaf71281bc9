// BCPack chunks of BC7 textures: lane symbols rebuilt into BC7 blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace texstore {

struct Bc7Fields {
  uint8_t subsetCount;
  uint8_t endpoints[24];  // 8 * subset + 2 * channel + endpoint, left-aligned
  uint8_t indices[2][16]; // left-aligned in 4 bits
};

// Lane alphabet parameters.
extern const uint8_t bcpackLaneParams[16];

// Control code (high 4 bits * 32 + low 5 bits) to 12-bit value; -1 for unknown codes.
int bcpackControl(unsigned code);
// Dictionary entry j as fields; false when the entry's bytes are not held here.
bool bcpackDictionary(unsigned j, Bc7Fields* out);
bool hasPBits(unsigned mode);
void bc7ChannelWidths(unsigned mode, unsigned rotation, unsigned w[4]);

void packBc7(unsigned mode, unsigned partition, unsigned rotation, unsigned selection, const Bc7Fields& fields,
             uint8_t out[16]);
bool bcpackBc7(const uint8_t* input, size_t inputLength, uint64_t blockCount, uint8_t* out, std::string* error);
bool rebuildBc7(const std::vector<uint16_t>& symbols, uint32_t symbolsPerLane, uint8_t* out, std::string* error);

}  // namespace texstore
