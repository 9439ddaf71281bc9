// BCPack BC7: control codes, reference blocks and differences rebuilt into BC7 blocks.
#include <cstdio>
#include <cstring>

#include "common/texstore/bcpack.h"
#include "common/texstore/blocks.h"
#include "common/texstore/rans.h"
#include "common/texstore/store.h"

namespace texstore {

namespace {

#include "common/texstore/bcpack_tables.inc"

// The dictionary entries whose bytes are known: endpoints R0 R1 G0 G1 B0 B1 A0 A1, then
// 8 bytes of set-0 index nibbles (set-1 nibbles are zero in these entries).
constexpr unsigned knownDictionaryEntries = 6;
constexpr uint8_t dictionary[knownDictionaryEntries][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x26, 0x00, 0x00, 0xE0, 0x0E, 0x0E, 0x00, 0x0E},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x35, 0x44, 0x44, 0x43, 0x54, 0x54, 0x44},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0xCE, 0x3E, 0xCE, 0xEE, 0xC1, 0xED, 0xCF},
    {0x60, 0xA2, 0x9C, 0x5C, 0x4C, 0x4E, 0x00, 0x00, 0x14, 0xC3, 0x2E, 0xE2, 0x1D, 0xDC, 0x1D, 0xDD},
    {0x80, 0x82, 0x7E, 0x7E, 0x36, 0x52, 0xE6, 0xE6, 0x64, 0x65, 0x56, 0x56, 0x56, 0x35, 0x65, 0x65},
};

// Index bits of set 0 and set 1 per mode.
constexpr uint8_t setBits[8][2] = {{3, 0}, {3, 0}, {2, 0}, {2, 0}, {3, 2}, {2, 2}, {4, 0}, {2, 0}};
// Set 0 and set 1 each spread over four lanes. A lane gives a block two symbols and each symbol
// covers two pixels, so four lanes fill all 16. Set 1 shares lanes 6, 7, 8 and 10 with the
// endpoints of later subsets; the two modes with a second set have one subset, so the uses do not
// collide.
constexpr uint8_t setLanes[2][4] = {{11, 12, 13, 14}, {6, 7, 8, 10}};

// Maps 0, 1, 2, 3, 4 to 0, -1, 1, -2, 2, so small differences of either sign have small symbols.
inline int zigzag(unsigned v) { return (v & 1) ? -static_cast<int>((v + 1) / 2) : static_cast<int>(v / 2); }

// Bits of e land on even positions and bits of o on odd ones: e = 3, o = 1 gives 7. Just the low
// four bits of each count, so the result stays within 0..255.
inline unsigned interleave(unsigned e, unsigned o) {
  unsigned v = 0;
  for (unsigned j = 0; j < 4; ++j) v |= (((e >> j) & 1) << (2 * j)) | (((o >> j) & 1) << (2 * j + 1));
  return v;
}

// Appends values lowest bit first. Bits are only ORed in, so the output must be zeroed before the
// first put.
struct BitWriter {
  uint8_t* out;
  unsigned pos = 0;
  void put(unsigned value, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++pos)
      if ((value >> i) & 1) out[pos >> 3] |= static_cast<uint8_t>(1u << (pos & 7));
  }
};

// Indices are kept left-aligned in 4 bits, so the shift brings them down to n bits. An anchor
// pixel gets n - 1 bits with the top one masked away, because a BC7 block does not store that bit.
void packBc7Indices(BitWriter& bw, const uint8_t indices[16], unsigned n, unsigned subsets, unsigned partition) {
  for (unsigned px = 0; px < 16; ++px) {
    const unsigned bits = n - bc7Anchor(subsets, partition, px);
    bw.put((indices[px] >> (4 - n)) & ((1u << bits) - 1), bits);
  }
}

}  // namespace

// Parameter p of a lane bounds its symbols below 2 << p: 3 allows 0..15 and 7 allows 0..255.
const uint8_t bcpackLaneParams[16] = {3, 3, 7, 7, 7, 7, 7, 6, 6, 4, 5, 7, 7, 7, 7, 4};

// The upper four bits pick a row and the lower five a column: code 37 is row 1, column 5. Rows
// differ in length, so a column past the row's count gives -1.
int bcpackControl(unsigned code) {
  const unsigned h = (code >> 5) & 15, l = code & 31;
  return l < controlCount[h] ? controlValue[h][l] : -1;
}

// Fills one subset and index set 0 and leaves the rest zero. Returns false, with out untouched,
// for an entry past the known ones.
bool bcpackDictionary(unsigned j, Bc7Fields* out) {
  if (j >= knownDictionaryEntries) return false;
  std::memset(out, 0, sizeof *out);
  out->subsetCount = 1;
  std::memcpy(out->endpoints, dictionary[j], 8);
  for (unsigned m = 0; m < 8; ++m) {
    // The low nibble comes first: byte 0x12 gives index 2, then index 1.
    out->indices[0][2 * m] = dictionary[j][8 + m] & 0x0F;
    out->indices[0][2 * m + 1] = dictionary[j][8 + m] >> 4;
  }
  return true;
}

bool hasPBits(unsigned mode) { return mode == 0 || mode == 1 || mode == 3 || mode == 6 || mode == 7; }

// Gives the widths in the channel order of Bc7Fields, not of the block. Rotation swaps the alpha
// width with that of the rotated channel: mode 5 with rotation 1 gives R 8 bits and A 7. In modes
// with P bits, R is one bit wider and carries the P bit as its lowest bit; BC7 has no mode with
// both features.
void bc7ChannelWidths(unsigned mode, unsigned rotation, unsigned w[4]) {
  const Bc7Mode& m = bc7Modes[mode];
  w[0] = w[1] = w[2] = m.colorBits;
  w[3] = m.alphaBits;
  if (rotation) {
    const unsigned t = w[3];
    w[3] = w[rotation - 1];
    w[rotation - 1] = t;
  } else if (hasPBits(mode)) {
    w[0] += 1;
  }
}

// Writes the fields in the order BC7 fixes: mode, partition, rotation, selection, endpoints
// channel by channel, P bits, indices. A field the mode lacks has width 0 and writes nothing.
void packBc7(unsigned mode, unsigned partition, unsigned rotation, unsigned selection, const Bc7Fields& f,
             uint8_t out[16]) {
  std::memset(out, 0, 16);
  const Bc7Mode& m = bc7Modes[mode];
  BitWriter bw{out};
  // The mode is a run of zero bits ended by a one: mode 3 writes the value 8 in four bits.
  bw.put(1u << mode, mode + 1);
  bw.put(partition, m.partitionBits);
  bw.put(rotation, m.rotationBits);
  bw.put(selection, m.selectionBits);
  unsigned w[4];
  bc7ChannelWidths(mode, rotation, w);
  for (unsigned q = 0; q < 4; ++q) {
    const unsigned n = q < 3 ? m.colorBits : m.alphaBits;
    if (!n) continue;
    // q is the channel slot in the block and c the channel in the fields. With rotation 1 the R
    // slot takes alpha and the alpha slot takes R. The top n bits of each byte are written, so the
    // extra low bit of R is left for the P bits below.
    unsigned c = q;
    if (rotation && q == rotation - 1) c = 3;
    else if (rotation && q == 3) c = rotation - 1;
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned j = 0; j < 2; ++j) bw.put(f.endpoints[8 * s + 2 * c + j] >> (8 - n), n);
  }
  // Reads the lowest bit of R at its widened size; in mode 6, R has 8 bits and this is bit 0 of
  // the byte.
  auto pbit = [&](unsigned s, unsigned j) { return (f.endpoints[8 * s + j] >> (8 - w[0])) & 1; };
  // Mode 1 has one P bit per subset, shared by both endpoints, so the first endpoint's bit stands
  // for the pair.
  if (mode == 1) {
    for (unsigned s = 0; s < m.subsets; ++s) bw.put(pbit(s, 0), 1);
  } else if (hasPBits(mode)) {
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned j = 0; j < 2; ++j) bw.put(pbit(s, j), 1);
  }
  // Mode 4 stores its 2-bit indices ahead of the 3-bit ones, while the fields keep the 3-bit set
  // as set 0; hence the swapped order.
  if (mode == 4) {
    packBc7Indices(bw, f.indices[1], setBits[4][1], 1, 0);
    packBc7Indices(bw, f.indices[0], setBits[4][0], 1, 0);
  } else if (mode == 5) {
    packBc7Indices(bw, f.indices[0], setBits[5][0], 1, 0);
    packBc7Indices(bw, f.indices[1], setBits[5][1], 1, 0);
  } else {
    packBc7Indices(bw, f.indices[0], setBits[mode][0], m.subsets, partition);
  }
}

// Symbols lie lane after lane, n to a lane, and block b takes the pair at 2b and 2b + 1 from each
// of the 16 lanes. Blocks must be rebuilt in order, since each may refer to earlier ones. On
// failure, the blocks before the bad one are already in out.
bool rebuildBc7(const std::vector<uint16_t>& symbols, uint32_t n, uint8_t* out, std::string* error) {
  std::vector<Bc7Fields> history(256);
  std::memset(history.data(), 0, history.size() * sizeof(Bc7Fields));
  Bc7Fields zero;
  std::memset(&zero, 0, sizeof zero);
  const uint64_t blocks = n / 2;
  const uint16_t* sym = symbols.data();

  // Distance 0 is the all-zero reference, 1 to b an earlier block, and anything larger runs on
  // into the dictionary: at block 2, distance 3 is entry 0. Distances never exceed 255, so a ring
  // of 256 blocks is enough.
  auto select = [&](unsigned d, uint64_t b, Bc7Fields* dict) -> const Bc7Fields* {
    if (d == 0) return &zero;
    if (d <= b) return &history[(b - d) & 255];
    if (!bcpackDictionary(static_cast<unsigned>(d - b - 1), dict)) return nullptr;
    return dict;
  };

  for (uint64_t b = 0; b < blocks; ++b) {
    auto e = [&](unsigned k) -> unsigned { return sym[static_cast<uint64_t>(k) * n + 2 * b]; };
    auto o = [&](unsigned k) -> unsigned { return sym[static_cast<uint64_t>(k) * n + 2 * b + 1]; };

    const unsigned v0 = interleave(e(0), o(0)), v1 = interleave(e(1), o(1));
    // Indices and endpoints may come from different blocks. The endpoint distance is coded
    // relative to the index distance and wraps at 256: v0 = 3 and v1 = 5 give dI = 5 and dE = 3.
    const unsigned dI = v1, dE = static_cast<unsigned>(zigzag(v0) + static_cast<int>(v1)) & 0xFF;
    Bc7Fields dictE, dictI;
    const Bc7Fields* refE = select(dE, b, &dictE);
    const Bc7Fields* refI = select(dI, b, &dictI);
    if (!refE || !refI) {
      char text[80];
      std::snprintf(text, sizeof text, "BCPack BC7: reference dictionary entry %u is not known",
                    static_cast<unsigned>((refE ? dI : dE) - b - 1));
      return setError(error, text);
    }

    const int value = bcpackControl((o(15) & 0x0F) * 32 + (e(15) & 0x1F));
    if (value < 0) return setError(error, "BCPack BC7: unknown control code");
    // Value 517, for example, means mode 5, partition 0, rotation 1, selection 0.
    const unsigned mode = value & 7, partition = (value >> 3) & 0x3F, rotation = (value >> 9) & 3,
                   selection = value >> 11;

    Bc7Fields f;
    std::memset(&f, 0, sizeof f);
    f.subsetCount = bc7Modes[mode].subsets;
    unsigned w[4];
    bc7ChannelWidths(mode, rotation, w);

    // A subset the reference does not have is predicted from the reference's subset 0.
    const unsigned common = refE->subsetCount < f.subsetCount ? refE->subsetCount : f.subsetCount;
    for (unsigned c = 0; c < 4; ++c) {
      if (!w[c]) continue;
      const unsigned mask = (1u << w[c]) - 1;
      for (unsigned s = 0; s < f.subsetCount; ++s) {
        const unsigned rs = s < common ? s : 0;
        // Subsets 0 and 1 use lanes 2..5 and 6..9 in channel order. The third subset takes lane 10
        // and the two alpha lanes 5 and 9, which are free because BC7 modes with three subsets
        // have no alpha.
        int lane = -1;
        if (s == 0) lane = 2 + c;
        else if (s == 1) lane = 6 + c;
        else if (c == 0) lane = 10;
        else if (c == 1) lane = 5;
        else if (c == 2) lane = 9;
        const unsigned d0 = lane < 0 ? 0 : static_cast<unsigned>(zigzag(e(lane))) & mask;
        const unsigned d1 = lane < 0 ? 0 : static_cast<unsigned>(zigzag(o(lane))) & mask;
        for (unsigned j = 0; j < 2; ++j) {
          // The reference is cut to this block's width, the sum wraps at that width, and the
          // result is stored left-aligned so that a block of another width can refer to it. At 5
          // bits, reference 0xF8 is 31; adding 2 wraps to 1, stored as 0x08.
          const unsigned ref = refE->endpoints[8 * rs + 2 * c + j] >> (8 - w[c]);
          const unsigned nv = (ref + (j ? d1 : d0)) & mask;
          f.endpoints[8 * s + 2 * c + j] = static_cast<uint8_t>(nv << (8 - w[c]));
        }
      }
    }

    for (unsigned k = 0; k < 2; ++k) {
      const unsigned bits = setBits[mode][k];
      if (!bits) continue;
      const unsigned mask = (1u << bits) - 1;
      for (unsigned g = 0; g < 4; ++g) {
        for (unsigned h = 0; h < 2; ++h) {
          const unsigned y = (h ? o(setLanes[k][g]) : e(setLanes[k][g])) & 0xFF;
          // One symbol holds two interleaved 4-bit differences: 0xB1 splits into 12 from the odd
          // bits and 5 from the even bits.
          const unsigned yodd = ((y >> 7) & 1) << 3 | ((y >> 5) & 1) << 2 | ((y >> 3) & 1) << 1 | ((y >> 1) & 1);
          const unsigned yeven = ((y >> 6) & 1) << 3 | ((y >> 4) & 1) << 2 | ((y >> 2) & 1) << 1 | (y & 1);
          const unsigned pa = 4 * g + 2 * h, pb = pa + 1;
          // The odd bits belong to the first pixel of the pair, except in the last lane of a set,
          // where the order is reversed.
          const unsigned va = g < 3 ? yodd : yeven, vb = g < 3 ? yeven : yodd;
          const unsigned px[2] = {pa, pb}, vals[2] = {va, vb};
          for (unsigned t = 0; t < 2; ++t) {
            const unsigned d = static_cast<unsigned>(zigzag(vals[t])) & mask;
            const unsigned ref = refI->indices[k][px[t]] >> (4 - bits);
            // Left-aligned like the endpoints: a 2-bit index 3 is kept as 12 and reads as 6 for a
            // 3-bit block.
            f.indices[k][px[t]] = static_cast<uint8_t>(((ref + d) & mask) << (4 - bits));
          }
        }
      }
    }

    packBc7(mode, partition, rotation, selection, f, out + 16 * b);
    // Overwrites block b - 256, which no later distance can reach.
    history[b & 255] = f;
  }
  return true;
}

// All symbols are checked before any block is rebuilt, so rebuildBc7 can mask and index without
// range checks of its own.
bool bcpackBc7(const uint8_t* input, size_t inputLength, uint64_t blockCount, uint8_t* out, std::string* error) {
  const uint64_t n64 = 2 * blockCount;
  const uint32_t n = n64 > 0x7FFFFFFF ? 0 : static_cast<uint32_t>(n64);
  std::vector<uint16_t> symbols;
  size_t consumed = 0;
  if (!runLanes(input, inputLength, bcpackLaneParams, 16, n, symbols, &consumed, error)) return false;
  // Chunks take up whole 256-byte units in the store, so zero padding may follow the stream; any
  // other byte is refused.
  for (size_t i = consumed; i < inputLength; ++i)
    if (input[i]) return setError(error, "BCPack: data after the end of the stream");
  for (unsigned k = 0; k < 16; ++k) {
    const unsigned limit = 2u << bcpackLaneParams[k];
    for (uint32_t i = 0; i < n; ++i)
      if (symbols[static_cast<uint64_t>(k) * n + i] >= limit)
        return setError(error, "BCPack: symbol outside the codec alphabet");
  }
  // The odd control symbol supplies four bits. Its lane's alphabet allows a fifth, which
  // rebuildBc7 would mask away unnoticed.
  for (uint32_t i = 1; i < n; i += 2)
    if (symbols[15ull * n + i] & 0x10) return setError(error, "BCPack BC7: control has the reserved high bit");
  return rebuildBc7(symbols, n, out, error);
}

}  // namespace texstore
