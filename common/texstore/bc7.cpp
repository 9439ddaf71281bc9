// BC7 (BPTC) block decoding as published for Direct3D 11.
#include <cstring>

#include "common/texstore/blocks.h"

namespace texstore {

namespace {

constexpr uint8_t weights2[4] = {0, 21, 43, 64};
constexpr uint8_t weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr uint8_t weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

inline const uint8_t* weightTable(unsigned bits) {
  return bits == 2 ? weights2 : bits == 3 ? weights3 : weights4;
}

// The block as one 128-bit number, read from bit 0 up.
struct Bits {
  unsigned __int128 v;
  unsigned pos;
  explicit Bits(const uint8_t* b, unsigned start = 0) : pos(start) {
    uint64_t lo, hi;
    std::memcpy(&lo, b, 8);
    std::memcpy(&hi, b + 8, 8);
    v = (static_cast<unsigned __int128>(hi) << 64) | lo;
  }
  inline unsigned get(unsigned n) {
    const unsigned r = pos < 128 ? static_cast<unsigned>(static_cast<uint64_t>(v >> pos) & ((1u << n) - 1)) : 0;
    pos += n;
    return r;
  }
};

// Bit k set where pixel k is an anchor (one index bit fewer), per subset count and partition.
struct AnchorMasks {
  uint16_t m[4][64];
  AnchorMasks() {
    for (unsigned p = 0; p < 64; ++p) {
      m[0][p] = m[1][p] = 1;
      m[2][p] = static_cast<uint16_t>(1u | (1u << bc7Anchor2[p]));
      m[3][p] = static_cast<uint16_t>(1u | (1u << bc7Anchor3a[p]) | (1u << bc7Anchor3b[p]));
    }
  }
};
const AnchorMasks anchorMasks;
const uint8_t noPartition[16] = {};

inline void readIndices(Bits& br, unsigned bits, uint16_t anchors, uint8_t out[16]) {
  // one index set is at most 63 bits: take them as one word
  uint64_t w = br.pos < 128 ? static_cast<uint64_t>(br.v >> br.pos) : 0;
  const uint64_t full = (1u << bits) - 1;
  for (unsigned px = 0; px < 16; ++px) {
    const unsigned a = (anchors >> px) & 1;
    out[px] = static_cast<uint8_t>(w & (full >> a));
    w >>= bits - a;
  }
  br.pos += 16 * bits - __builtin_popcount(anchors);
}

inline uint8_t interpolate(unsigned e0, unsigned e1, unsigned w) {
  return static_cast<uint8_t>((e0 * (64 - w) + e1 * w + 32) >> 6);
}

}  // namespace

uint8_t bc7Subset(unsigned subsets, unsigned partition, unsigned pixel) {
  if (subsets == 2) return bc7Partition2[partition][pixel];
  if (subsets == 3) return bc7Partition3[partition][pixel];
  return 0;
}

bool bc7Anchor(unsigned subsets, unsigned partition, unsigned pixel) {
  return (anchorMasks.m[subsets & 3][partition & 63] >> pixel) & 1;
}

uint8_t bc7Endpoint(unsigned value, unsigned bits) {
  unsigned v = value << (8 - bits);
  return static_cast<uint8_t>(v | (v >> bits));
}

void unpackBc7Indices(const uint8_t block[16], unsigned bitPos, unsigned bits, unsigned subsets, unsigned partition,
                      uint8_t out[16]) {
  Bits br(block, bitPos);
  readIndices(br, bits, anchorMasks.m[subsets & 3][partition & 63], out);
}

bool parseBc7(const uint8_t block[16], Bc7Parsed* out) {
  const uint8_t first = block[0];
  if (first == 0) {
    out->mode = -1;
    return false;
  }
  const int mode = __builtin_ctz(first);
  const Bc7Mode& m = bc7Modes[mode];
  Bits br(block, mode + 1);
  out->mode = mode;
  out->partition = br.get(m.partitionBits);
  out->rotation = br.get(m.rotationBits);
  out->selection = br.get(m.selectionBits);

  unsigned raw[3][2][4] = {};
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned e = 0; e < 2; ++e) raw[s][e][c] = br.get(m.colorBits);
  if (m.alphaBits)
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned e = 0; e < 2; ++e) raw[s][e][3] = br.get(m.alphaBits);
  unsigned pbit[3][2] = {};
  if (m.endpointPBits) {
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned e = 0; e < 2; ++e) pbit[s][e] = br.get(1);
  } else if (m.sharedPBits) {
    for (unsigned s = 0; s < m.subsets; ++s) pbit[s][0] = pbit[s][1] = br.get(1);
  }
  const bool pb = m.endpointPBits || m.sharedPBits;
  for (unsigned s = 0; s < 3; ++s) {
    for (unsigned e = 0; e < 2; ++e) {
      for (unsigned c = 0; c < 4; ++c) {
        unsigned bits = c < 3 ? m.colorBits : m.alphaBits;
        if (s >= m.subsets || bits == 0) {
          out->endpoint[s][e][c] = c == 3 && s < m.subsets ? 255 : 0;
          continue;
        }
        unsigned v = raw[s][e][c];
        if (pb) {
          v = (v << 1) | pbit[s][e];
          ++bits;
        }
        out->endpoint[s][e][c] = bc7Endpoint(v, bits);
      }
    }
  }
  readIndices(br, m.indexBits, anchorMasks.m[m.subsets][out->partition], out->index[0]);
  if (m.index2Bits)
    readIndices(br, m.index2Bits, 1, out->index[1]);
  else
    std::memset(out->index[1], 0, 16);
  return true;
}

namespace {

struct ModeFacts {
  unsigned subsets, partitionBits, rotationBits, selectionBits, colorBits, alphaBits, endpointPBits, sharedPBits,
      indexBits, index2Bits;
};
constexpr ModeFacts modeFacts[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// One mode with its field sizes known at compile time, so every loop has a fixed count.
template <unsigned M>
void decodeMode(const uint8_t block[16], uint32_t pixels[16]) {
  constexpr ModeFacts m = modeFacts[M];
  constexpr unsigned S = m.subsets;
  constexpr bool pb = m.endpointPBits || m.sharedPBits;
  Bits br(block, M + 1);
  const unsigned partition = m.partitionBits ? br.get(m.partitionBits) : 0;
  const unsigned rotation = m.rotationBits ? br.get(m.rotationBits) : 0;
  const unsigned selection = m.selectionBits ? br.get(m.selectionBits) : 0;

  unsigned raw[S][2][4];
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned s = 0; s < S; ++s)
      for (unsigned e = 0; e < 2; ++e) raw[s][e][c] = br.get(m.colorBits);
  for (unsigned s = 0; s < S; ++s)
    for (unsigned e = 0; e < 2; ++e) raw[s][e][3] = m.alphaBits ? br.get(m.alphaBits) : 0;
  unsigned p[S][2] = {};
  if constexpr (m.endpointPBits) {
    for (unsigned s = 0; s < S; ++s)
      for (unsigned e = 0; e < 2; ++e) p[s][e] = br.get(1);
  } else if constexpr (m.sharedPBits) {
    for (unsigned s = 0; s < S; ++s) p[s][0] = p[s][1] = br.get(1);
  }
  uint8_t ep[S][2][4];
  for (unsigned s = 0; s < S; ++s)
    for (unsigned e = 0; e < 2; ++e) {
      for (unsigned c = 0; c < 3; ++c)
        ep[s][e][c] = pb ? bc7Endpoint((raw[s][e][c] << 1) | p[s][e], m.colorBits + 1) : bc7Endpoint(raw[s][e][c], m.colorBits);
      if constexpr (m.alphaBits)
        ep[s][e][3] = pb ? bc7Endpoint((raw[s][e][3] << 1) | p[s][e], m.alphaBits + 1) : bc7Endpoint(raw[s][e][3], m.alphaBits);
      else
        ep[s][e][3] = 255;
    }

  uint8_t idx[16], idx2[16];
  readIndices(br, m.indexBits, anchorMasks.m[S][partition], idx);
  if constexpr (m.index2Bits) readIndices(br, m.index2Bits, 1, idx2);

  const uint8_t* colorIdx = idx;
  const uint8_t* alphaIdx = idx;
  unsigned colorBits = m.indexBits, alphaBits = m.indexBits;
  if constexpr (m.index2Bits) {
    if (selection) {
      colorIdx = idx2;
      colorBits = m.index2Bits;
    } else {
      alphaIdx = idx2;
      alphaBits = m.index2Bits;
    }
  }
  const uint8_t* cw = weightTable(colorBits);
  const uint8_t* aw = weightTable(alphaBits);
  uint32_t color[S][16], alpha[S][16];
  for (unsigned s = 0; s < S; ++s) {
    const uint8_t* e0 = ep[s][0];
    const uint8_t* e1 = ep[s][1];
    for (unsigned i = 0; i < (1u << colorBits); ++i) {
      const unsigned w = cw[i];
      color[s][i] = (static_cast<uint32_t>(interpolate(e0[0], e1[0], w)) << 16) |
                    (static_cast<uint32_t>(interpolate(e0[1], e1[1], w)) << 8) | interpolate(e0[2], e1[2], w);
    }
    for (unsigned i = 0; i < (1u << alphaBits); ++i) alpha[s][i] = static_cast<uint32_t>(interpolate(e0[3], e1[3], aw[i])) << 24;
  }
  if constexpr (S == 1) {
    for (unsigned px = 0; px < 16; ++px) pixels[px] = color[0][colorIdx[px]] | alpha[0][alphaIdx[px]];
  } else {
    const uint8_t* part = S == 2 ? bc7Partition2[partition] : bc7Partition3[partition];
    for (unsigned px = 0; px < 16; ++px) {
      const unsigned s = part[px];
      pixels[px] = color[s][colorIdx[px]] | alpha[s][alphaIdx[px]];
    }
  }
  if constexpr (m.rotationBits) {
    if (rotation) {
      const unsigned shift = 16 - 8 * (rotation - 1);  // R 16, G 8, B 0
      for (unsigned px = 0; px < 16; ++px) {
        const uint32_t v = pixels[px];
        const uint32_t a = v >> 24, c = (v >> shift) & 0xFF;
        pixels[px] = (v & ~(0xFFu << shift) & 0x00FFFFFFu) | (a << shift) | (c << 24);
      }
    }
  }
}

}  // namespace

void decodeBc7Block(const uint8_t block[16], uint32_t pixels[16]) {
  switch (block[0] ? __builtin_ctz(block[0]) : 8) {
    case 0: decodeMode<0>(block, pixels); break;
    case 1: decodeMode<1>(block, pixels); break;
    case 2: decodeMode<2>(block, pixels); break;
    case 3: decodeMode<3>(block, pixels); break;
    case 4: decodeMode<4>(block, pixels); break;
    case 5: decodeMode<5>(block, pixels); break;
    case 6: decodeMode<6>(block, pixels); break;
    case 7: decodeMode<7>(block, pixels); break;
    default: std::memset(pixels, 0, 16 * sizeof(uint32_t));
  }
}

void decodeBc1Block(const uint8_t block[8], uint32_t pixels[16]) {
  const unsigned c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  auto widen = [](unsigned c, unsigned rgb[3]) {
    const unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
  };
  unsigned e0[3], e1[3];
  widen(c0, e0);
  widen(c1, e1);
  uint32_t colors[4];
  auto pack = [](unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; };
  colors[0] = pack(e0[0], e0[1], e0[2]);
  colors[1] = pack(e1[0], e1[1], e1[2]);
  if (c0 > c1) {
    colors[2] = pack((2 * e0[0] + e1[0] + 1) / 3, (2 * e0[1] + e1[1] + 1) / 3, (2 * e0[2] + e1[2] + 1) / 3);
    colors[3] = pack((e0[0] + 2 * e1[0] + 1) / 3, (e0[1] + 2 * e1[1] + 1) / 3, (e0[2] + 2 * e1[2] + 1) / 3);
  } else {
    colors[2] = pack((e0[0] + e1[0]) / 2, (e0[1] + e1[1]) / 2, (e0[2] + e1[2]) / 2);
    colors[3] = 0;
  }
  const uint32_t idx = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
  for (unsigned k = 0; k < 16; ++k) pixels[k] = colors[(idx >> (2 * k)) & 3];
}

}  // namespace texstore
