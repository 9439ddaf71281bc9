// BC7 (BPTC) block decoding as published for Direct3D 11. parseBc7 reads the fields one by one;
// decodeBc7Block has a decoder per mode with every field position fixed at compile time.
#include <cstring>
#include <type_traits>
#include <utility>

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

// The decoder keeps a colour as four 16-bit lanes of one word: B at bit 0, R at 16, G at 32,
// A at 48, so that v | v >> 24 puts the bytes in ARGB order.
constexpr uint64_t laneOne = 0x0001000100010001ull;
constexpr uint64_t laneByte = 0x00FF00FF00FF00FFull;

// bc7Endpoint on every lane; n is the lanes' width in bits (4..8).
inline uint64_t widenLanes(uint64_t v, unsigned n) {
  v <<= 8 - n;
  return (v | (v >> n)) & laneByte;
}

// The interpolation (e0 * (64 - w) + e1 * w + 32) >> 6 of two endpoints on all lanes, as
// e0 * 64 + 32 + (e1 - e0) * w. The lanes of e1 - e0 may borrow from each other, but the sum is
// exact modulo 2^64 and every lane of it lies in 0 .. 255 * 64 + 32, so the lanes come out apart.
struct Line {
  uint64_t base, diff;
};

inline Line line(uint64_t e0, uint64_t e1) { return {e0 * 64 + 32 * laneOne, e1 - e0}; }

inline uint32_t colorAt(const Line& l, unsigned w) {
  const uint64_t v = ((l.base + l.diff * w) >> 6) & laneByte;
  return static_cast<uint32_t>(v | (v >> 24));
}

// Swaps lane A with the lane at bit 'at' (itself when at is 48).
inline uint64_t swapLanes(uint64_t v, unsigned at) {
  const uint64_t a = v >> 48, c = (v >> at) & 0xFFFF;
  v &= ~((uint64_t{0xFFFF} << 48) | (uint64_t{0xFFFF} << at));
  return v | (a << at) | (c << 48);
}

// Swaps byte A of a pixel with the byte at bit 'at' (itself when at is 24).
inline uint32_t swapBytes(uint32_t v, unsigned at) {
  const uint32_t a = v >> 24, c = (v >> at) & 0xFF;
  v &= ~((0xFFu << 24) | (0xFFu << at));
  return v | (a << at) | (c << 24);
}

// A zero bit inserted at bit k (k < 64); the top bit falls out.
inline uint64_t insertZero(uint64_t v, unsigned k) {
  const uint64_t low = (uint64_t{1} << k) - 1;
  return (v & low) | ((v << 1) & ~low & ~(low + 1));
}

// Calls f(integral_constant<I>) for I = 0 .. N-1, so that I is a constant in the body.
template <unsigned N, class F>
inline void unroll(F&& f) {
  [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) {
    (f(std::integral_constant<unsigned, I>{}), ...);
  }(std::make_integer_sequence<unsigned, N>{});
}

// Anchors of the three-subset partitions in pixel order.
struct SortedAnchors {
  uint8_t a[64][2];
  SortedAnchors() {
    for (unsigned p = 0; p < 64; ++p) {
      const uint8_t x = bc7Anchor3a[p], y = bc7Anchor3b[p];
      a[p][0] = x < y ? x : y;
      a[p][1] = x < y ? y : x;
    }
  }
};
const SortedAnchors sortedAnchors3;

struct ModeFacts {
  unsigned subsets, partitionBits, rotationBits, selectionBits, colorBits, alphaBits, endpointPBits, sharedPBits,
      indexBits, index2Bits;
};
constexpr ModeFacts modeFacts[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Bit positions of a mode's fields; every mode's fields fill the 128 bits exactly.
template <unsigned M>
struct Layout {
  static constexpr ModeFacts f = modeFacts[M];
  static constexpr unsigned S = f.subsets;
  static constexpr unsigned partition = M + 1;
  static constexpr unsigned rotation = partition + f.partitionBits;
  static constexpr unsigned selection = rotation + f.rotationBits;
  static constexpr unsigned color = selection + f.selectionBits;  // R, G, B; each subset 0 1 ..; each e0 e1
  static constexpr unsigned alpha = color + 3 * S * 2 * f.colorBits;
  static constexpr unsigned pbits = alpha + S * 2 * f.alphaBits;
  static constexpr unsigned index = pbits + (f.endpointPBits ? 2 * S : f.sharedPBits ? S : 0);
  static constexpr unsigned index2 = index + 16 * f.indexBits - S;
  static_assert(index2 + (f.index2Bits ? 16 * f.index2Bits - 1 : 0) == 128);
};

// N bits from bit Pos (N may be 0).
template <unsigned Pos, unsigned N>
inline unsigned field(unsigned __int128 v) {
  return static_cast<unsigned>(static_cast<uint64_t>(v >> Pos) & ((uint64_t{1} << N) - 1));
}

// N bits from bit Pos, placed at bit At of the result.
template <unsigned Pos, unsigned N, unsigned At>
inline uint64_t fieldTo(unsigned __int128 v) {
  constexpr uint64_t mask = ((uint64_t{1} << N) - 1) << At;
  if constexpr (Pos >= At)
    return static_cast<uint64_t>(v >> (Pos - At)) & mask;
  else
    return (static_cast<uint64_t>(v) << (At - Pos)) & mask;
}

// One index set as 16 fields of 'bits' bits each: the anchors' missing top bits put back as 0.
template <unsigned Pos, unsigned S>
inline uint64_t indexWord(unsigned __int128 v, unsigned bits, unsigned partition) {
  uint64_t w = insertZero(static_cast<uint64_t>(v >> Pos), bits - 1);
  if constexpr (S == 2) w = insertZero(w, (bc7Anchor2[partition] + 1) * bits - 1);
  if constexpr (S == 3) {
    w = insertZero(w, (sortedAnchors3.a[partition][0] + 1) * bits - 1);
    w = insertZero(w, (sortedAnchors3.a[partition][1] + 1) * bits - 1);
  }
  return w;
}

// One mode with every field position known at compile time.
template <unsigned M>
void decodeMode(unsigned __int128 v, uint32_t pixels[16]) {
  using L = Layout<M>;
  constexpr ModeFacts m = L::f;
  constexpr unsigned S = L::S;
  constexpr unsigned pb = m.endpointPBits || m.sharedPBits ? 1 : 0;
  const unsigned partition = field<L::partition, m.partitionBits>(v);

  // endpoints as lanes; alpha shares the colour's width in modes 6 and 7 and is 255 in modes 0-3
  uint64_t ep[S][2];
  unroll<2 * S>([&](auto i) {
    constexpr unsigned s = i / 2, e = i % 2, cb = m.colorBits, ab = m.alphaBits;
    // R, G, B into their lanes, one bit up where a p-bit goes below them
    const uint64_t rgb = fieldTo<L::color + (0 * S + s) * 2 * cb + e * cb, cb, 16 + pb>(v) |
                         fieldTo<L::color + (1 * S + s) * 2 * cb + e * cb, cb, 32 + pb>(v) |
                         fieldTo<L::color + (2 * S + s) * 2 * cb + e * cb, cb, 0 + pb>(v);
    if constexpr (pb) {
      constexpr unsigned at = L::pbits + (m.endpointPBits ? 2 * s + e : s);
      const uint64_t p = (0 - static_cast<uint64_t>(field<at, 1>(v))) & (ab ? laneOne : laneOne >> 16);
      const uint64_t x = widenLanes(rgb | fieldTo<L::alpha + (2 * s + e) * ab, ab, 49>(v) | p, cb + 1);
      ep[s][e] = ab ? x : x | (uint64_t{255} << 48);
    } else if constexpr (ab == cb) {
      ep[s][e] = widenLanes(rgb | fieldTo<L::alpha + (2 * s + e) * ab, ab, 48>(v), cb);
    } else {
      const unsigned a = field<L::alpha + (2 * s + e) * ab, ab>(v);
      ep[s][e] = widenLanes(rgb, cb) | (static_cast<uint64_t>(ab ? bc7Endpoint(a, ab) : 255) << 48);
    }
  });

  constexpr unsigned ib = m.indexBits, imask = (1u << ib) - 1;
  const uint64_t w1 = indexWord<L::index, S>(v, ib, partition);
  const uint8_t* wt = weightTable(ib);

  if constexpr (m.index2Bits) {
    // modes 4 and 5: set 1 and set 2 each weight one palette; the selection bit says which is colour
    constexpr unsigned ib2 = m.index2Bits, imask2 = (1u << ib2) - 1;
    const uint64_t w2 = indexWord<L::index2, 1>(v, ib2, 0);
    const uint8_t* wt2 = weightTable(ib2);
    const unsigned rotation = field<L::rotation, m.rotationBits>(v);
    const unsigned selection = field<L::selection, m.selectionBits>(v);
    // rotation swaps A with R, G or B: swap the endpoints' lanes and the palettes' masks
    constexpr uint8_t laneOf[4] = {48, 16, 32, 0};  // A (none), R, G, B
    const Line l = line(swapLanes(ep[0][0], laneOf[rotation]), swapLanes(ep[0][1], laneOf[rotation]));
    const uint32_t mask1 = swapBytes(selection ? 0xFF000000u : 0x00FFFFFFu, 8 * (3 - rotation));
    uint32_t pal1[1u << ib], pal2[1u << ib2];
    unroll<imask + 1>([&](auto i) { pal1[i] = colorAt(l, wt[i]) & mask1; });
    unroll<imask2 + 1>([&](auto i) { pal2[i] = colorAt(l, wt2[i]) & ~mask1; });
    unroll<16>([&](auto px) {
      pixels[px] = pal1[(w1 >> (ib * px)) & imask] | pal2[(w2 >> (ib2 * px)) & imask2];
    });
  } else if constexpr (S == 1 || S * (1u << ib) > 16) {
    // mode 6 (one subset) and mode 0 (24 palette entries): interpolate per pixel
    Line l[S];
    for (unsigned s = 0; s < S; ++s) l[s] = line(ep[s][0], ep[s][1]);
    const uint8_t* part = S == 2 ? bc7Partition2[partition] : bc7Partition3[partition];
    unroll<16>([&](auto px) {
      const unsigned s = S == 1 ? 0 : part[px];
      pixels[px] = colorAt(l[s], wt[(w1 >> (ib * px)) & imask]);
    });
  } else {
    // a palette per subset
    uint32_t pal[S][1u << ib];
    unroll<S << ib>([&](auto i) {
      constexpr unsigned s = i >> ib, k = i & imask;
      pal[s][k] = colorAt(line(ep[s][0], ep[s][1]), wt[k]);
    });
    const uint8_t* part = S == 2 ? bc7Partition2[partition] : bc7Partition3[partition];
    unroll<16>([&](auto px) { pixels[px] = pal[part[px]][(w1 >> (ib * px)) & imask]; });
  }
}

void decodeNoMode(unsigned __int128, uint32_t pixels[16]) { std::memset(pixels, 0, 16 * sizeof(uint32_t)); }

// The decoder per value of byte 0 (its lowest set bit is the mode).
using ModeDecoder = void (*)(unsigned __int128, uint32_t*);
struct ModeDecoders {
  ModeDecoder f[256];
  constexpr ModeDecoders() : f() {
    constexpr ModeDecoder modes[9] = {decodeMode<0>, decodeMode<1>, decodeMode<2>, decodeMode<3>, decodeMode<4>,
                                      decodeMode<5>, decodeMode<6>, decodeMode<7>, decodeNoMode};
    for (unsigned b = 0; b < 256; ++b) {
      unsigned m = 0;
      while (m < 8 && !((b >> m) & 1)) ++m;
      f[b] = modes[m];
    }
  }
};
constexpr ModeDecoders modeDecoders;

}  // namespace

void decodeBc7Block(const uint8_t block[16], uint32_t pixels[16]) {
  uint64_t lo, hi;
  std::memcpy(&lo, block, 8);
  std::memcpy(&hi, block + 8, 8);
  modeDecoders.f[block[0]]((static_cast<unsigned __int128>(hi) << 64) | lo, pixels);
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
