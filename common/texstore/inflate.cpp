// zlib (RFC 1950) framing and deflate (RFC 1951) blocks, bounded by the chunk's size.
#include "common/texstore/inflate.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/texstore/store.h"

namespace texstore {

namespace {

// Length symbol 257 + i means lengthBase[i] plus the value of lengthExtra[i] further bits: symbol
// 266 has base 13 and one extra bit, so 13 or 14.
constexpr uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances work the same way: symbol 6 has base 9 and two extra bits, so 9..12.
constexpr uint16_t distBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code-length code; those not sent
// stay zero.
constexpr uint8_t lengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Tops the buffer up to more than 56 bits. Bits above the count, left by a wide load,
// are the true bits of the bytes that follow, so loading them again changes nothing.
inline void refill(BitReader* br) {
  // The wide load counts only the whole bytes that fit: with 20 bits held, 5 bytes are added,
  // making 60. It relies on a little-endian load, and the count must be below 64 for the shift to
  // be defined; callers refill only when they hold fewer than 15 bits.
  if (br->length - br->pos >= 8) {
    uint64_t w;
    std::memcpy(&w, br->in + br->pos, 8);
    br->bits |= w << br->count;
    const unsigned bytes = (64 - br->count) >> 3;
    br->pos += bytes;
    br->count += bytes * 8;
    return;
  }
  // Within the last 8 bytes a wide load would read past the input, so bytes are added singly.
  while (br->count <= 56 && br->pos < br->length) {
    br->bits |= static_cast<uint64_t>(br->in[br->pos++]) << br->count;
    br->count += 8;
  }
}

// False means the input has run out, not that a retry could help.
inline bool need(BitReader* br, unsigned n) {
  if (br->count < n) refill(br);
  return br->count >= n;
}

// Does not check the count, so call need first for the same number of bits.
inline uint32_t take(BitReader* br, unsigned n) {
  uint32_t v = static_cast<uint32_t>(br->bits & ((1ull << n) - 1));
  br->bits >>= n;
  br->count -= n;
  return v;
}

// Built once on first use and then shared; C++ makes the initialization of a local static
// thread-safe.
const HuffmanTable* fixedLiterals() {
  static const auto table = [] {
    auto t = std::make_unique<HuffmanTable>();
    uint8_t len[288];
    std::fill(len, len + 144, 8);
    std::fill(len + 144, len + 256, 9);
    std::fill(len + 256, len + 280, 7);
    std::fill(len + 280, len + 288, 8);
    buildHuffman(t.get(), len, 288);
    return t;
  }();
  return table.get();
}

// Only 30 of the 32 five-bit codes get a symbol. buildHuffman accepts such an incomplete set, and
// the two unused codes decode to -1.
const HuffmanTable* fixedDistances() {
  static const auto table = [] {
    auto t = std::make_unique<HuffmanTable>();
    uint8_t len[30];
    std::fill(len, len + 30, 5);
    buildHuffman(t.get(), len, 30);
    return t;
  }();
  return table.get();
}

}  // namespace

// Builds both decoding paths from code lengths of 0..15, where 0 means unused. Symbols are sorted
// by length, then by value, for the bitwise path, and codes of up to 10 bits also go into the fast
// table. Returns false if the lengths ask for more codes than exist; an incomplete set is
// accepted.
bool buildHuffman(HuffmanTable* t, const uint8_t* lengths, unsigned n) {
  std::memset(t->count, 0, sizeof t->count);
  for (unsigned i = 0; i < n; ++i) t->count[lengths[i] & 15]++;
  t->count[0] = 0;
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    // Tracks the codes still free at each length: three codes of length 1 leave 2 - 3 = -1 and are
    // refused.
    left <<= 1;
    left -= t->count[len];
    if (left < 0) return false;
  }
  uint16_t offs[16];
  offs[1] = 0;
  for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + t->count[len];
  for (unsigned i = 0; i < n; ++i)
    if (lengths[i]) t->symbols[offs[lengths[i]]++] = static_cast<uint16_t>(i);

  std::memset(t->fast, 0, sizeof t->fast);
  unsigned next[16];
  unsigned code = 0;
  // First code of each length: for lengths 1, 2, 2, next[1] is 0 and next[2] is 2, giving the
  // codes 0, 10 and 11.
  for (int len = 1; len < 16; ++len) {
    next[len] = code;
    code = (code + t->count[len]) << 1;
  }
  for (unsigned i = 0; i < n; ++i) {
    unsigned len = lengths[i];
    if (!len) continue;
    unsigned c = next[len]++;
    if (len > 10) continue;
    unsigned r = 0;
    // Huffman codes arrive highest bit first but the buffer is read from its lowest bit, so the
    // table is indexed by the reversed code.
    for (unsigned b = 0; b < len; ++b) r |= ((c >> b) & 1) << (len - 1 - b);
    // Repeats the entry for every value of the bits after the code: a 3-bit code fills 128 of the
    // 1024 slots.
    for (unsigned j = r; j < 1024; j += 1u << len) t->fast[j] = static_cast<uint16_t>((len << 9) | i);
  }
  return true;
}

// Returns the symbol, or -1 if the bits match no code or the input ends inside one.
int decodeHuffman(BitReader* br, const HuffmanTable* t) {
  if (br->count < 15) refill(br);
  uint32_t e = t->fast[br->bits & 1023];
  if (e) {
    unsigned len = e >> 9;
    // Near the end of the input the missing high bits read as zero and can match a code longer
    // than what is left.
    if (len > br->count) return -1;
    br->bits >>= len;
    br->count -= len;
    return static_cast<int>(e & 511);
  }
  // Walks the code bit by bit. At each length, first is the lowest code of that length and index
  // the position of its symbol. For lengths 1, 2, 2 and bits 1, 0: length 1 fails, then code 2
  // equals first 2, and symbols[1] is returned.
  int code = 0, first = 0, index = 0;
  uint64_t b = br->bits;
  for (unsigned len = 1; len < 16; ++len) {
    if (len > br->count) return -1;
    code |= static_cast<int>(b & 1);
    b >>= 1;
    int count = t->count[len];
    if (code - first < count) {
      br->bits >>= len;
      br->count -= len;
      return t->symbols[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// Succeeds as soon as outSize bytes are written, so the rest of the stream and its checksum are
// not read. A stream that ends earlier is an error.
bool inflate(const uint8_t* in, size_t inLength, uint8_t* out, size_t outSize, std::string* error) {
  if (inLength < 2) return setError(error, "zlib chunk too short");
  const unsigned cmf = in[0], flg = in[1];
  // Requires method deflate, a window of at most 32 KiB, a header divisible by 31 and no preset
  // dictionary. Bytes 78 9C pass: 30876 is 31 * 996.
  if ((cmf & 0x0F) != 8 || cmf >= 0x80 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
    return setError(error, "chunk is not a zlib stream");
  if (outSize == 0) return true;

  BitReader br{in, inLength, 2, 0, 0};
  size_t op = 0;
  auto lit = std::make_unique<HuffmanTable>();
  auto dist = std::make_unique<HuffmanTable>();

  for (;;) {
    if (!need(&br, 3)) return setError(error, "zlib stream truncated");
    const bool final = take(&br, 1);
    const unsigned type = take(&br, 2);
    const HuffmanTable* lt = nullptr;
    const HuffmanTable* dt = nullptr;

    if (type == 0) {
      // Stored data starts on a byte boundary and is copied straight from the input, so whole
      // bytes already buffered are handed back: with 29 bits held, 5 are dropped and pos moves
      // back 3. The buffer must be zeroed too, since refill ORs into it.
      take(&br, br.count & 7);
      br.pos -= br.count >> 3;
      br.bits = 0;
      br.count = 0;
      if (inLength - br.pos < 4) return setError(error, "bad zlib stored block");
      const unsigned len = in[br.pos] | (in[br.pos + 1] << 8);
      const unsigned nlen = in[br.pos + 2] | (in[br.pos + 3] << 8);
      if (nlen != (~len & 0xFFFF)) return setError(error, "bad zlib stored block");
      br.pos += 4;
      // A block longer than the room left is cut, not refused.
      const size_t want = std::min<size_t>(len, outSize - op);
      if (inLength - br.pos < want) return setError(error, "zlib stream truncated");
      std::memcpy(out + op, in + br.pos, want);
      op += want;
      br.pos += want;
      if (op == outSize) return true;
      if (final) return setError(error, "zlib stream shorter than the chunk");
      continue;
    }
    if (type == 3) return setError(error, "bad zlib block type");
    if (type == 1) {
      lt = fixedLiterals();
      dt = fixedDistances();
    } else {
      if (!need(&br, 14)) return setError(error, "zlib stream truncated");
      const unsigned hlit = take(&br, 5) + 257, hdist = take(&br, 5) + 1, hclen = take(&br, 4) + 4;
      // The bit fields could express up to 288 and 32; these limits also keep the total within the
      // lengths array.
      if (hlit > 286 || hdist > 30) return setError(error, "bad zlib block header");
      uint8_t lengths[320] = {};
      for (unsigned i = 0; i < hclen; ++i) {
        if (!need(&br, 3)) return setError(error, "zlib stream truncated");
        lengths[lengthOrder[i]] = static_cast<uint8_t>(take(&br, 3));
      }
      // The literal table serves first for the code-length code and is rebuilt once all lengths
      // are read.
      if (!buildHuffman(lit.get(), lengths, 19)) return setError(error, "bad zlib code lengths");
      std::memset(lengths, 0, 19);
      // Literal and distance lengths form one sequence, because a repeat may run from the first
      // group into the second.
      const unsigned total = hlit + hdist;
      unsigned i = 0;
      while (i < total) {
        const int sym = decodeHuffman(&br, lit.get());
        if (sym < 0) return setError(error, "bad zlib code lengths");
        if (sym < 16) {
          lengths[i++] = static_cast<uint8_t>(sym);
          continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (sym == 16) {
          // Symbol 16 repeats the previous length, so it cannot come first.
          if (i == 0 || !need(&br, 2)) return setError(error, "bad zlib code lengths");
          repeat = 3 + take(&br, 2);
          value = lengths[i - 1];
        } else if (sym == 17) {
          if (!need(&br, 3)) return setError(error, "zlib stream truncated");
          repeat = 3 + take(&br, 3);
        } else {
          if (!need(&br, 7)) return setError(error, "zlib stream truncated");
          repeat = 11 + take(&br, 7);
        }
        if (i + repeat > total) return setError(error, "bad zlib code lengths");
        std::memset(lengths + i, value, repeat);
        i += repeat;
      }
      // Without a code for symbol 256 the block could never end.
      if (lengths[256] == 0) return setError(error, "zlib block has no end code");
      if (!buildHuffman(lit.get(), lengths, hlit) || !buildHuffman(dist.get(), lengths + hlit, hdist))
        return setError(error, "bad zlib Huffman code");
      lt = lit.get();
      dt = dist.get();
    }

    // Here op is always below outSize, since every write that fills the output returns at once; a
    // literal therefore needs no check of its own.
    for (;;) {
      const int sym = decodeHuffman(&br, lt);
      if (sym < 256) {
        if (sym < 0) return setError(error, "bad zlib data");
        out[op++] = static_cast<uint8_t>(sym);
        if (op == outSize) return true;
        continue;
      }
      if (sym == 256) break;
      const unsigned ls = static_cast<unsigned>(sym) - 257;
      // The fixed code also has symbols 286 and 287, which stand for no length.
      if (ls >= 29) return setError(error, "bad zlib length code");
      size_t len = lengthBase[ls];
      if (lengthExtra[ls]) {
        if (!need(&br, lengthExtra[ls])) return setError(error, "zlib stream truncated");
        len += take(&br, lengthExtra[ls]);
      }
      const int ds = decodeHuffman(&br, dt);
      if (ds < 0 || ds > 29) return setError(error, "bad zlib distance code");
      size_t d = distBase[ds];
      if (distExtra[ds]) {
        if (!need(&br, distExtra[ds])) return setError(error, "zlib stream truncated");
        d += take(&br, distExtra[ds]);
      }
      // A match may reach back only over bytes already written.
      if (d > op) return setError(error, "zlib distance before the start");
      const size_t n = std::min(len, outSize - op);
      uint8_t* dst = out + op;
      const uint8_t* src = dst - d;
      if (d >= n) {
        std::memcpy(dst, src, n);
      } else {
        // When the distance is shorter than the match, source and target overlap and the copy must
        // run forward byte by byte: distance 1 repeats the last byte n times. memcpy does not
        // allow overlap.
        for (size_t k = 0; k < n; ++k) dst[k] = src[k];
      }
      op += n;
      if (op == outSize) return true;
    }
    if (final) return setError(error, "zlib stream shorter than the chunk");
  }
}

}  // namespace texstore
