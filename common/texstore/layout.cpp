/*
 * Works out where mip 0 lies in a texture's tiled image, splits a byte range into per-chunk
 * pieces, and turns tiled blocks into plain rows. Layout and untiling both take the tile shape
 * from the same swizzle strings, so changing a string changes both. MipLayout holds pixels, while
 * the arithmetic here runs in 4x4 blocks. The untiling step expects exactly the bytes of mip 0's
 * tile area, together with the MipLayout that describes it.
 */
#include "common/texstore/layout.h"

#include <algorithm>
#include <cstring>

#include "common/texstore/chunk.h"

namespace texstore {

namespace {

struct Pattern {
  const char* text;
  unsigned length, xBits, yBits;
};

// The length is the base-2 logarithm of the blocks in a tile. With 7 x and 6 y, a tile is 128 by
// 64 blocks, or 65536 bytes at 8 bytes per block.
Pattern pattern(int bytesPerBlock, unsigned tileMode) {
  Pattern p{swizzlePattern(bytesPerBlock, tileMode), 0, 0, 0};
  for (const char* c = p.text; *c; ++c) {
    ++p.length;
    (*c == 'x' ? p.xBits : p.yBits)++;
  }
  return p;
}

// A side never drops below one pixel, and partial blocks round up: size 100 at level 3 is 12
// pixels, so 3 blocks.
inline uint32_t blocksOf(uint32_t size, uint32_t level) { return (std::max(1u, size >> level) + 3) / 4; }

// Bits 1, 3, ..., 15 (odd) or 0, 2, ..., 14 (even) of v packed into bits 0..7.
inline unsigned pickBits(unsigned v, unsigned first) {
  unsigned r = 0;
  for (unsigned i = 0; i < 8; ++i) r |= ((v >> (2 * i + first)) & 1) << i;
  return r;
}

}  // namespace

const char* swizzlePattern(int bytesPerBlock, unsigned tileMode) {
  if (bytesPerBlock == 8) return tileMode == 0 ? "xyxxyyxyxyxyx" : "xyyxxyxyx";
  return tileMode == 0 ? "xyxyyxyxyxyx" : "yyxxyxyx";
}

bool mipLayout(int bpb, unsigned tileMode, uint32_t width, uint32_t height, uint32_t mips, uint32_t tailStart,
               MipLayout* layout, uint64_t* total) {
  // At most 32 mips keeps the level, used as a shift count, at 31 or less.
  if (tailStart > mips || width == 0 || height == 0 || width > 16384 || height > 16384 || mips < 1 || mips > 32 ||
      tileMode > 3)
    return false;
  const Pattern pat = pattern(bpb, tileMode);
  const uint32_t tileW = 1u << pat.xBits, tileH = 1u << pat.yBits;
  const uint64_t tileBytes = (1ull << pat.length) * bpb;
  const uint32_t maxTail = tileMode == 0 ? 12 : 8;

  uint32_t tail = mips;
  // The tail begins at the first level that fits half a tile's width and its full height, with no
  // more than maxTail levels left. If none does, tail stays equal to mips and each level gets
  // whole tiles.
  for (uint32_t l = tailStart; l < mips; ++l) {
    if (blocksOf(width, l) <= tileW / 2 && blocksOf(height, l) <= tileH && mips - l <= maxTail) {
      tail = l;
      break;
    }
  }

  uint64_t offset = 0;
  if (tail < mips) {
    for (uint32_t l = tail; l < mips; ++l) {
      // Slots count down from the largest tail level. In mode 0 with 8-byte blocks the first has k
      // 11 and v 128, giving tx 64 and ty 0; the next has v 64, giving tx 0 and ty 32.
      const unsigned k = maxTail - 1 + tail - l;
      const unsigned v = k <= 6 ? k : 1u << (k - 4);
      const uint32_t tx = (64 / bpb) * pickBits(v, 1), ty = 4 * pickBits(v, 0);
      if (tx + blocksOf(width, l) > tileW || ty + blocksOf(height, l) > tileH) return false;
      if (l == 0) *layout = {width, height, 0, tileBytes, tileW * 4, tileH * 4, 4 * tx, 4 * ty};
    }
    offset = tileBytes;
  }
  // Levels follow the tail tile from smallest to largest, so mip 0 comes last. When the tail
  // starts at level 0 this loop does not run, and the layout set above stands.
  for (uint32_t l = tail; l-- > 0;) {
    const uint64_t tilesX = (blocksOf(width, l) + tileW - 1) / tileW, tilesY = (blocksOf(height, l) + tileH - 1) / tileH;
    const uint64_t size = tilesX * tilesY * tileBytes;
    if (l == 0)
      *layout = {width, height, offset, size, static_cast<uint32_t>(tilesX * tileW * 4),
                 static_cast<uint32_t>(tilesY * tileH * 4), 0, 0};
    offset += size;
  }
  *total = offset;
  return true;
}

// Pieces are appended, with start and end relative to their chunk. A null pieces only checks
// coverage, and an empty range succeeds.
bool mapRange(const Store& store, uint64_t a, uint64_t b, std::vector<ChunkPiece>* pieces, std::string* error) {
  const ChunkTable& t = store.table;
  if (t.entries() < 2) return setError(error, "store has no chunks");
  const auto first = t.logicalStart.begin(), last = t.logicalStart.begin() + (t.entries() - 1);
  while (a < b) {
    // The last table entry is left out of the search. With starts 0, 4096 and 8192 before it,
    // address 5000 finds 8192, and one step back gives chunk 1.
    auto it = std::upper_bound(first, last, a);
    if (it == first) return setError(error, "texture lies before the first chunk");
    const uint64_t i = static_cast<uint64_t>(it - first) - 1;
    ChunkExtent ex;
    if (!chunkExtent(store, i, &ex, error)) return false;
    if (ex.logicalSize == 0 || a < ex.logicalStart || a >= ex.logicalStart + ex.logicalSize)
      return setError(error, "texture range not covered by chunks");
    const uint64_t stop = std::min(ex.logicalStart + ex.logicalSize, b);
    if (pieces) {
      pieces->push_back({i, a - ex.logicalStart, stop - ex.logicalStart});
      if (pieces->size() > 4096) return setError(error, "texture spans too many chunks");
    }
    a = stop;
  }
  return true;
}

bool untile(int bpb, const std::vector<uint8_t>& tiled, const MipLayout& lay, unsigned tileMode,
            std::vector<uint8_t>& blocks, uint32_t* blocksPerRow, uint32_t* blockRows, std::string* error) {
  const uint32_t pitchB = lay.pitch / 4, rowsB = lay.rows / 4, xB = lay.x / 4, yB = lay.y / 4;
  const uint32_t bw = (lay.width + 3) / 4, bh = (lay.height + 3) / 4;
  if (lay.pitch % 4 || lay.rows % 4 || lay.x % 4 || lay.y % 4 || tiled.empty() ||
      tiled.size() != static_cast<uint64_t>(rowsB) * pitchB * bpb || pitchB < static_cast<uint64_t>(bw) + xB ||
      rowsB < static_cast<uint64_t>(bh) + yB)
    return setError(error, "invalid tiled mip dimensions");

  const Pattern pat = pattern(bpb, tileMode);
  const uint64_t count = tiled.size() / bpb;
  // A buffer smaller than one tile uses only the low pattern bits that its block count can fill.
  unsigned len = 0;
  while (len < 63 && (2ull << len) <= count) ++len;
  len = std::min(len, pat.length);
  unsigned xb = 0, yb = 0;
  for (unsigned i = 0; i < len; ++i) (pat.text[i] == 'x' ? xb : yb)++;

  const uint32_t inTile = 1u << len;
  std::vector<uint32_t> xoff(inTile), yoff(inTile);
  // Splits each block number into column and row bits once per tile. With "xyyxxyxyx", t 11
  // (binary 1011) gives column 3 and row 1.
  for (uint32_t t = 0; t < inTile; ++t) {
    uint32_t xo = 0, yo = 0;
    unsigned xi = 0, yi = 0;
    for (unsigned i = 0; i < len; ++i) {
      const uint32_t bit = (t >> i) & 1;
      if (pat.text[i] == 'x') xo |= bit << xi++;
      else yo |= bit << yi++;
    }
    xoff[t] = xo;
    yoff[t] = yo;
  }

  const uint64_t tileCols = 1ull << xb;
  const uint64_t tilesPerRow = std::max<uint64_t>(1, (pitchB + tileCols - 1) / tileCols);
  // Grid position of each wanted block, found from the buffer's order.
  blocks.assign(static_cast<uint64_t>(bw) * bh * bpb, 0);
  // Distinct j give distinct cells, and count equals the grid's size, so if none falls outside,
  // each wanted block is written once.
  for (uint64_t j = 0; j < count; ++j) {
    const uint64_t tile = j >> len;
    const uint32_t t = static_cast<uint32_t>(j & (inTile - 1));
    const uint64_t col = tileCols * (tile % tilesPerRow) + xoff[t];
    const uint64_t row = (1ull << yb) * (tile / tilesPerRow) + yoff[t];
    if (col >= pitchB || row >= rowsB) return setError(error, "tiled allocation does not cover its grid");
    if (col < xB || row < yB || col >= xB + bw || row >= yB + bh) continue;
    std::memcpy(&blocks[((row - yB) * bw + (col - xB)) * bpb], &tiled[j * bpb], bpb);
  }
  *blocksPerRow = bw;
  *blockRows = bh;
  return true;
}

}  // namespace texstore
