// One texture of the open store turned into a picture.
#include <cstdio>
#include <cstring>

#include "common/texstore/blocks.h"
#include "common/texstore/chunk.h"
#include "common/texstore/layout.h"
#include "common/texstore/store.h"
#include "common/texstore/texstore.h"

namespace texstore {

namespace {

// Bytes per 4x4 block for the DXGI numbers of BC1 (70..72) and BC7 (97..99); 0 marks a format that
// is refused.
int bytesPerBlockOf(unsigned format) {
  if (format >= 70 && format <= 72) return 8;
  if (format >= 97 && format <= 99) return 16;
  return 0;
}

// Equals the length of a full mip chain for side v: 256 has 9 digits and 9 mips, down to 1.
unsigned binaryDigits(uint32_t v) {
  unsigned n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

}  // namespace

// Looks up the texture, validates its packed entry, gathers the tiled bytes of one mip from their
// chunks, untiles them, decodes the blocks and optionally shrinks the result. The picture is
// written only at the very end, so a failure leaves it as it was.
bool decodeTexture(Store& store, uint64_t key, Picture* picture, int downscale, std::string* error) {
  if (!picture) return setError(error, "no output picture");
  // The acquire load keeps the reads of the store below from moving ahead of the check.
  if (!store.opened.load(std::memory_order_acquire)) return setError(error, "texture store not open");
  const IndexEntry* e = findTexture(store, key);
  if (!e) return setError(error, "no such texture in the store");

  // Both sides are stored less one in 14 bits, so 0 means 1 and a size of zero cannot occur.
  const uint32_t width = (e->w0 & 0x3FFF) + 1, height = ((e->w0 >> 14) & 0x3FFF) + 1;
  const uint32_t mipsRaw = (e->w0 >> 28) + (e->w1 & 7);
  const uint32_t mips = mipsRaw < 1 ? 1 : mipsRaw, tailStart = e->w1 & 7;
  const unsigned format = (e->w1 >> 3) & 0x7F, tileMode = (e->w1 >> 24) & 0x0F;
  const uint64_t base = static_cast<uint64_t>(e->w2 & 0x1FFFFF) * 4096;

  const int bpb = bytesPerBlockOf(format);
  if (!bpb) {
    char text[64];
    std::snprintf(text, sizeof text, "unsupported texture format (DXGI %u)", format);
    return setError(error, text);
  }
  if (((e->w1 >> 21) & 3) != 1 || (e->w1 & 0x1FFC00) || tileMode > 3)
    return setError(error, "unsupported texture layout");
  if (width > 4096 || height > 4096) return setError(error, "texture too large");
  if (mips > binaryDigits(width > height ? width : height)) return setError(error, "invalid mip count");
  // Limiting the factor to the shorter side keeps both output sides at 1 or more.
  if (downscale < 1 || static_cast<uint32_t>(downscale) > (width < height ? width : height))
    return setError(error, "bad downscale factor");
  MipLayout lay;
  uint64_t total = 0;
  if (!mipLayout(bpb, tileMode, width, height, mips, tailStart, &lay, &total))
    return setError(error, "unsupported mip layout");
  if (lay.size > 0x4000000 || total > 0x1000000000ull) return setError(error, "texture too large");

  // Maps the whole texture first without collecting pieces, so a range that fails outside the
  // wanted mip also stops the decoding.
  if (!mapRange(store, base, base + total, nullptr, error)) return false;
  std::vector<ChunkPiece> pieces;
  if (!mapRange(store, base + lay.offset, base + lay.offset + lay.size, &pieces, error)) return false;

  std::vector<uint8_t> tiled;
  tiled.reserve(lay.size);
  std::vector<uint8_t> chunk;
  for (const ChunkPiece& p : pieces) {
    if (!decodeChunk(store, p.chunk, bpb, chunk, error)) return false;
    // Piece bounds are offsets into the decoded chunk; they are checked before they become
    // iterators.
    if (p.end > chunk.size() || p.start > p.end) return setError(error, "decoded range exceeds its chunk");
    tiled.insert(tiled.end(), chunk.begin() + p.start, chunk.begin() + p.end);
  }
  // Swapping with an empty vector releases the memory, which clear() would keep, before the next
  // large buffers are made.
  std::vector<uint8_t>().swap(chunk);

  std::vector<uint8_t> blocks;
  uint32_t bw = 0, bh = 0;
  if (!untile(bpb, tiled, lay, tileMode, blocks, &bw, &bh, error)) return false;
  std::vector<uint8_t>().swap(tiled);

  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  uint32_t px[16];
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* blk = &blocks[(static_cast<size_t>(by) * bw + bx) * bpb];
      if (bpb == 8) decodeBc1Block(blk, px);
      else decodeBc7Block(blk, px);
      const uint32_t x0 = 4 * bx, y0 = 4 * by;
      for (unsigned k = 0; k < 16; ++k) {
        const uint32_t x = x0 + (k & 3), y = y0 + (k >> 2);
        // Blocks at the right and bottom edge may reach past the picture: at width 5 the second
        // block supplies column 4 and its other three columns are dropped.
        if (x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = px[k];
      }
    }
  }

  if (downscale == 1) {
    picture->width = static_cast<int32_t>(width);
    picture->height = static_cast<int32_t>(height);
    picture->pixels = std::move(pixels);
    return true;
  }
  // Averages f by f squares. A remainder at the right or bottom is left out: width 10 with factor
  // 4 gives 2 columns made from the first 8.
  const uint32_t f = static_cast<uint32_t>(downscale), ow = width / f, oh = height / f, area = f * f;
  std::vector<uint32_t> small(static_cast<size_t>(ow) * oh);
  for (uint32_t oy = 0; oy < oh; ++oy) {
    for (uint32_t ox = 0; ox < ow; ++ox) {
      uint64_t sum[4] = {};
      for (uint32_t j = 0; j < f; ++j) {
        const uint32_t* row = &pixels[static_cast<size_t>(oy * f + j) * width + ox * f];
        for (uint32_t i = 0; i < f; ++i)
          for (unsigned c = 0; c < 4; ++c) sum[c] += (row[i] >> (8 * c)) & 0xFF;
      }
      uint32_t v = 0;
      // Adding half the area rounds to nearest: with f = 2, a sum of 10 gives 3.
      for (unsigned c = 0; c < 4; ++c) v |= static_cast<uint32_t>((sum[c] + area / 2) / area) << (8 * c);
      small[static_cast<size_t>(oy) * ow + ox] = v;
    }
  }
  picture->width = static_cast<int32_t>(ow);
  picture->height = static_cast<int32_t>(oh);
  picture->pixels = std::move(small);
  return true;
}

}  // namespace texstore
