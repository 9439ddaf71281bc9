/*
 * Builds test data for texture stores in memory: the store container, the tiled image of one
 * texture, and zlib streams. writeStore copies chunk bytes as they come, so any compression is the
 * caller's work and has to agree with the codec and logical size it passes. placeMip0 finds where
 * the largest level lies and buildImage fills that place, both working from the same bit pattern.
 * The two zlib writers share the Adler-32 trailer. Nothing is kept between calls except the number
 * that tempPath fixes on first use.
 */
#include "tests/texstore/store_writer.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace fixture {

namespace {

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void put64(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  put32(v, at, static_cast<uint32_t>(x));
  put32(v, at + 4, static_cast<uint32_t>(x >> 32));
}
// Adds nothing when the size is already a multiple of unit, so a chunk that ends on a boundary
// gets no extra zeros.
void padTo(std::vector<uint8_t>& v, size_t unit) {
  while (v.size() % unit) v.push_back(0);
}

}  // namespace

File writeStore(const std::vector<Chunk>& chunks, const std::vector<Texture>& textures) {
  File f;
  const size_t n = chunks.size() + 1;
  f.bytes.assign(24 + 8 * n, 0);
  put32(f.bytes, 0, 0x35534452);
  put32(f.bytes, 4, static_cast<uint32_t>(n));
  padTo(f.bytes, 256);
  std::vector<uint64_t> entries;
  uint64_t logical = 0;
  for (const Chunk& c : chunks) {
    const uint64_t at = f.bytes.size();
    f.chunkOffsets.push_back(at);
    // Bits 0-25 hold the file offset in 256-byte units, 26-29 the codec bits, 30-51 the logical
    // offset in 4096-byte units and 52-63 count12. Both offsets have to stay below 16 GiB or they
    // run into the next field. Codec 0x1C lands in bits 26-28.
    entries.push_back((at / 256) | (static_cast<uint64_t>(c.codec & 0x3C) << 24) | ((logical / 4096) << 30) |
                      (static_cast<uint64_t>(c.count12) << 52));
    f.bytes.insert(f.bytes.end(), c.stored.begin(), c.stored.end());
    padTo(f.bytes, 256);
    logical += c.logicalSize;
  }
  // The closing entry carries the end offset and total logical size, so the difference between
  // neighbouring entries gives each chunk's padded and logical size.
  entries.push_back((f.bytes.size() / 256) | ((logical / 4096) << 30));
  for (size_t i = 0; i < n; ++i) put64(f.bytes, 24 + 8 * i, entries[i]);

  f.indexOffset = f.bytes.size();
  put32(f.bytes, 16, static_cast<uint32_t>(f.indexOffset / 256));
  const size_t t = textures.size();
  const size_t x = f.bytes.size();
  // A 16-byte head, then all the 16-byte records, then all the 8-byte keys in the same order. With
  // two textures the records start at x + 16 and x + 32, the keys at x + 48 and x + 56.
  f.bytes.resize(x + 16 + 24 * t, 0);
  put32(f.bytes, x, 0x46505445);
  put32(f.bytes, x + 8, static_cast<uint32_t>(t));
  for (size_t i = 0; i < t; ++i) {
    put32(f.bytes, x + 16 + 16 * i, textures[i].w0);
    put32(f.bytes, x + 16 + 16 * i + 4, textures[i].w1);
    put32(f.bytes, x + 16 + 16 * i + 8, textures[i].w2);
    put32(f.bytes, x + 16 + 16 * i + 12, textures[i].w3);
    put64(f.bytes, x + 16 + 16 * t + 8 * i, textures[i].key);
  }
  return f;
}

// Sizes are stored less one in 14 bits each, so they run from 1 to 16384; 1024 by 512 with
// mipsHigh 0 gives 0x7FC3FF.
uint32_t makeW0(uint32_t width, uint32_t height, uint32_t mipsHigh) {
  return (width - 1) | ((height - 1) << 14) | (mipsHigh << 28);
}
uint32_t makeW1(uint32_t tailStart, uint32_t format, uint32_t tileMode) {
  return tailStart | (format << 3) | (1u << 21) | (tileMode << 24);
}

namespace {

struct Swizzle {
  std::string bits;
  unsigned xs = 0, ys = 0;
};

// The pattern tells, from the lowest bit up, which coordinate supplies each bit of a block's index
// within its tile. Its length sets the tile size: in mode 0, 13 bits of 8-byte blocks or 12 bits
// of 16-byte blocks make 64 KiB; the shorter patterns make 4 KiB.
Swizzle swizzle(int bpb, unsigned mode) {
  Swizzle s;
  s.bits = bpb == 8 ? (mode == 0 ? "xyxxyyxyxyxyx" : "xyyxxyxyx") : (mode == 0 ? "xyxyyxyxyxyx" : "yyxxyxyx");
  for (char c : s.bits) (c == 'x' ? s.xs : s.ys)++;
  return s;
}

uint32_t levelBlocks(uint32_t size, uint32_t level) {
  uint32_t v = size >> level;
  if (v == 0) v = 1;
  return (v + 3) / 4;
}

}  // namespace

// Levels lie from small to large: the tail tile if there is one, then the levels outside it, mip 0
// last. With 8-byte blocks, mode 0, 1024 by 1024, 11 mips and tailStart 0, the tail begins at
// level 2 and takes 65536 bytes, level 1 takes 131072, so mip 0 starts at 196608.
bool placeMip0(int bpb, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips, uint32_t tailStart,
               Mip0Place* out) {
  if (mips < 1 || tailStart > mips) return false;
  const Swizzle sw = swizzle(bpb, tileMode);
  const uint32_t tw = 1u << sw.xs, th = 1u << sw.ys;
  const uint64_t tile = (uint64_t(1) << sw.bits.size()) * bpb;
  const uint32_t tailMax = tileMode == 0 ? 12 : 8;
  uint32_t tailLevel = mips;
  // Takes the first level that fits half a tile's width and a full tile's height with at most
  // tailMax levels left; if none does, tailLevel stays at mips, which means no tail.
  for (uint32_t l = tailStart; l < mips && tailLevel == mips; ++l)
    if (levelBlocks(width, l) * 2 <= tw && levelBlocks(height, l) <= th && mips - l <= tailMax) tailLevel = l;
  // sizes of the levels outside the tail, from the smallest up
  uint64_t at = tailLevel < mips ? tile : 0;
  for (uint32_t l = tailLevel; l > 1; --l) {
    const uint32_t lv = l - 1;
    at += uint64_t((levelBlocks(width, lv) + tw - 1) / tw) * ((levelBlocks(height, lv) + th - 1) / th) * tile;
  }
  if (tailLevel == 0) {
    const unsigned slot = tailMax - 1;
    // Slots count 256-byte units, and v holds the row and column bits interleaved. Slot 11 gives v
    // = 128, whose bit 7 makes ox 8, so with 8-byte blocks mip 0 starts at column 64, halfway
    // across the tile.
    const unsigned v = slot <= 6 ? slot : 1u << (slot - 4);
    unsigned ox = 0, oy = 0;
    for (unsigned i = 0; i < 8; ++i) {
      ox |= ((v >> (2 * i + 1)) & 1) << i;
      oy |= ((v >> (2 * i)) & 1) << i;
    }
    *out = {0, tile, tile, tw, th, ox * (64 / bpb), oy * 4};
    // every level of the tail has to fit its slot
    for (uint32_t l = 0; l < mips; ++l) {
      const unsigned k = tailMax - 1 - l;
      const unsigned vv = k <= 6 ? k : 1u << (k - 4);
      unsigned px = 0, py = 0;
      for (unsigned i = 0; i < 8; ++i) {
        px |= ((vv >> (2 * i + 1)) & 1) << i;
        py |= ((vv >> (2 * i)) & 1) << i;
      }
      // *out is already filled at this point, so callers have to go by the return value.
      if (px * (64 / bpb) + levelBlocks(width, l) > tw || py * 4 + levelBlocks(height, l) > th) return false;
    }
    return true;
  }
  const uint32_t gx = (levelBlocks(width, 0) + tw - 1) / tw * tw, gy = (levelBlocks(height, 0) + th - 1) / th * th;
  const uint64_t size = uint64_t(gx) * gy * bpb;
  *out = {at, size, at + size, gx, gy, 0, 0};
  return true;
}

bool buildImage(int bpb, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips, uint32_t tailStart,
                const std::vector<uint8_t>& mip0, const std::vector<uint8_t>& filler, std::vector<uint8_t>* image,
                Mip0Place* place) {
  if (!placeMip0(bpb, tileMode, width, height, mips, tailStart, place)) return false;
  image->resize(place->total);
  for (uint64_t i = 0; i < place->total; i += bpb) std::memcpy(&(*image)[i], filler.data(), bpb);
  const Swizzle sw = swizzle(bpb, tileMode);
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  const unsigned xs = sw.xs, ys = sw.ys;
  const uint64_t perTile = uint64_t(1) << sw.bits.size();
  const uint32_t tilesAcross = place->gridW >> xs;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint32_t gx = bx + place->cornerX, gy = by + place->cornerY;
      // interleave the column and row bits in pattern order
      uint64_t t = 0;
      unsigned xi = 0, yi = 0;
      for (size_t i = 0; i < sw.bits.size(); ++i) {
        // Pattern yyxxyxyx with column 3 and row 1 sets bits 0, 2 and 3, so t is 13. Higher column
        // and row bits do not enter t; they pick the tile below.
        const uint32_t bit = sw.bits[i] == 'x' ? (gx >> xi++) & 1 : (gy >> yi++) & 1;
        t |= uint64_t(bit) << i;
      }
      const uint64_t tileNo = uint64_t(gy >> ys) * tilesAcross + (gx >> xs);
      const uint64_t j = tileNo * perTile + t;
      std::memcpy(&(*image)[place->offset + j * bpb], &mip0[(uint64_t(by) * bw + bx) * bpb], bpb);
    }
  }
  return true;
}

namespace {

struct Bits {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  unsigned n = 0;
  // Fills each byte from its lowest bit; n stays below 8 between calls, so acc holds at most one
  // unfinished byte.
  void put(uint32_t v, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      acc |= ((v >> i) & 1) << n;
      if (++n == 8) {
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  void putReversed(uint32_t code, unsigned bits) {  // Huffman codes go most significant bit first
    for (unsigned i = bits; i-- > 0;) put((code >> i) & 1, 1);
  }
  void flush() {
    if (n) out.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    n = 0;
  }
};

uint32_t adler(const std::vector<uint8_t>& d) {
  uint32_t a = 1, b = 0;
  for (uint8_t c : d) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void trailer(std::vector<uint8_t>& z, const std::vector<uint8_t>& data) {
  const uint32_t a = adler(data);
  for (int i = 3; i >= 0; --i) z.push_back(static_cast<uint8_t>(a >> (8 * i)));
}

void fixedLiteral(Bits& b, unsigned sym) {
  if (sym < 144) b.putReversed(0x30 + sym, 8);
  else if (sym < 256) b.putReversed(0x190 + sym - 144, 9);
  else if (sym < 280) b.putReversed(sym - 256, 7);
  else b.putReversed(0xC0 + sym - 280, 8);
}

}  // namespace

std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data, size_t blockSize) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // The body runs once even for empty data, because a stream needs a final block. blockSize has to
  // be 1 to 65535: the length field has 16 bits, and a zero length would never advance.
  do {
    const size_t len = std::min(blockSize, data.size() - at);
    const bool last = at + len == data.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), data.begin() + at, data.begin() + at + len);
    at += len;
  } while (at < data.size());
  trailer(z, data);
  return z;
}

std::vector<uint8_t> zlibFixed(const std::vector<uint8_t>& data) {
  static const uint16_t lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const uint8_t lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const uint16_t dbase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const uint8_t dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  Bits b;
  b.out = {0x78, 0x9C};
  b.put(1, 1);
  b.put(1, 2);
  size_t i = 0;
  while (i < data.size()) {
    // best match among a few recent distances
    size_t bestLen = 0, bestDist = 0;
    // Distances rise, so the first one past the start of the data ends the search, and on equal
    // lengths the shorter distance wins. A match may overlap its own output: ten equal bytes
    // become one literal and a length 9 at distance 1.
    for (size_t d : {1, 2, 3, 4, 8, 16, 64, 256, 1024, 4096, 16384}) {
      if (d > i) break;
      size_t l = 0;
      while (l < 258 && i + l < data.size() && data[i + l] == data[i + l - d]) ++l;
      if (l > bestLen) {
        bestLen = l;
        bestDist = d;
      }
    }
    if (bestLen >= 3) {
      unsigned ls = 28;
      while (lbase[ls] > bestLen) --ls;
      fixedLiteral(b, 257 + ls);
      b.put(static_cast<uint32_t>(bestLen - lbase[ls]), lextra[ls]);
      unsigned ds = 29;
      while (dbase[ds] > bestDist) --ds;
      // Distance codes go highest bit first like the literal codes, but their extra bits go lowest
      // first.
      b.putReversed(ds, 5);
      b.put(static_cast<uint32_t>(bestDist - dbase[ds]), dextra[ds]);
      i += bestLen;
    } else {
      fixedLiteral(b, data[i++]);
    }
  }
  fixedLiteral(b, 256);
  b.flush();
  trailer(b.out, data);
  return b.out;
}

std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("TEMP");
  if (!dir) dir = std::getenv("TMPDIR");
  std::string base = dir ? dir : "/tmp";
  // Computed on the first call and then kept, so within a process the same name always gives the
  // same path and a test can ask for it again.
  static const unsigned pid = static_cast<unsigned>(reinterpret_cast<uintptr_t>(&name) >> 4) ^
                              static_cast<unsigned>(std::rand());
  return base + "/texstore_" + std::to_string(pid) + "_" + name;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; an
  // error while flushing also counts as failure.
  return std::fclose(f) == 0 && ok;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace fixture
