/*
 * Builds small texture stores in temporary files, opens them with the real reader and compares
 * decoded pixels with pictures computed alongside the blocks. A list of Tex goes through
 * buildStore, which lays out each image, cuts it into chunks and encodes them, then through
 * openBuilt, which writes and opens the file; decodeError turns a decode into a string that is
 * empty on success. Failure tests edit the opened store's table in memory and expect an exact
 * error text. The Layout and Blocks tests skip the file and call the layout, range, untile and
 * block functions directly with worked values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "common/texstore/blocks.h"
#include "common/texstore/layout.h"
#include "common/texstore/store.h"
#include "common/texstore/texstore.h"
#include "tests/texstore/bcpack_encoder.h"
#include "tests/texstore/store_writer.h"

using namespace texstore;

namespace {

// Both zlib kinds are written with chunk codec 0x20 and differ only in the helper that makes the
// stream.
enum class Codec { stored, zlibFixed, zlibStored, bcpack };

// One texture to build. bpb is bytes per block, 8 for BC1 and 16 for BC7, and has to agree with
// format; blocks holds width and height rounded up to whole blocks.
struct Tex {
  uint64_t key;
  int bpb;
  unsigned format, tileMode;
  uint32_t width, height, mips, tailStart;
  Codec codec;
  std::vector<uint8_t> blocks;  // mip 0, row-major
  // Has to be a multiple of 4096: buildStore pads each image to whole chunks, and the next
  // texture's start is stored in units of 4096.
  size_t chunkBytes = 16384;    // logical bytes per chunk
};

// Mode 6 BC7 block of one colour (7-bit channels, p-bits 1): every pixel (v << 1) | 1.
std::vector<uint8_t> solidBc7(unsigned r, unsigned g, unsigned b, unsigned a) {
  std::vector<uint8_t> out(16, 0);
  unsigned pos = 0;
  // Appends the low n bits of v, lowest first, at bit position pos; bits above n are dropped, so a
  // channel value must stay within 127.
  auto put = [&](unsigned v, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++pos) out[pos >> 3] |= static_cast<uint8_t>(((v >> i) & 1) << (pos & 7));
  };
  // Six zero bits and then a one: the mode 6 prefix.
  put(1u << 6, 7);
  // Both endpoints of each channel get the same value, so interpolation gives that colour whatever
  // the index. With the prefix and the two p-bits this fills 65 bits; the remaining 63 index bits
  // stay 0.
  for (unsigned c : {r, g, b, a}) put(c, 7), put(c, 7);
  put(1, 1);
  put(1, 1);
  return out;
}

// BC1 block of one colour: c0 = c1, all indices 0.
std::vector<uint8_t> solidBc1(unsigned c565) {
  // The colours are little-endian. Equal endpoints select three-colour mode, whose index 3 is
  // transparent, but index 0 still gives the opaque c0.
  return {static_cast<uint8_t>(c565), static_cast<uint8_t>(c565 >> 8), static_cast<uint8_t>(c565),
          static_cast<uint8_t>(c565 >> 8), 0, 0, 0, 0};
}

// Solid blocks whose colour says where they belong, and the picture they make.
std::vector<uint8_t> placedBlocks(int bpb, uint32_t w, uint32_t h, unsigned salt, std::vector<uint32_t>* picture) {
  // Rounded up, so a 5 x 5 picture has 2 x 2 blocks.
  const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
  std::vector<uint8_t> blocks;
  picture->assign(static_cast<size_t>(w) * h, 0);
  for (uint32_t by = 0; by < bh; ++by)
    for (uint32_t bx = 0; bx < bw; ++bx) {
      uint32_t pixel;
      if (bpb == 16) {
        // salt shifts red only, so textures of equal size can differ. Block (2, 1) with salt 0
        // gets r = 10 and g = b = a = 3, hence pixel 0x07150707.
        const unsigned r = (bx * 5 + salt) & 127, g = (by * 3) & 127, b = (bx ^ by) & 127, a = (bx + by) & 127;
        const auto blk = solidBc7(r, g, b, a);
        blocks.insert(blocks.end(), blk.begin(), blk.end());
        pixel = ((2 * a + 1) << 24) | ((2 * r + 1) << 16) | ((2 * g + 1) << 8) | (2 * b + 1);
      } else {
        const unsigned r = (bx + salt) & 31, g = (by * 2) & 63, b = (bx ^ by) & 31;
        const auto blk = solidBc1((r << 11) | (g << 5) | b);
        blocks.insert(blocks.end(), blk.begin(), blk.end());
        // Widens 5 and 6 bits to 8 by repeating the top bits below: 31 becomes 248 | 7 = 255, and
        // 16 becomes 128 | 4 = 132.
        pixel = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
      }
      // Blocks are stored whole, but the picture takes only pixels inside w x h, so edge blocks
      // are clipped here.
      for (uint32_t y = 4 * by; y < 4 * by + 4 && y < h; ++y)
        for (uint32_t x = 4 * bx; x < 4 * bx + 4 && x < w; ++x) (*picture)[y * w + x] = pixel;
    }
  return blocks;
}

struct Built {
  fixture::File file;
  // Index in the store's chunk list of the first chunk of each texture, in the order of the input.
  std::vector<uint64_t> firstChunk;  // per texture
};

// Each texture gets its own 4096-aligned stretch of the logical space and its own chunks.
Built buildStore(const std::vector<Tex>& texs) {
  Built out;
  std::vector<fixture::Chunk> chunks;
  std::vector<fixture::Texture> index;
  uint64_t logical = 0;
  for (const Tex& t : texs) {
    // A valid block of the texture's own size. It also pads the image to whole chunks: 65536 bytes
    // with chunks of 12288 grow to 73728, by 512 BC7 blocks.
    const std::vector<uint8_t> filler = t.bpb == 16 ? solidBc7(1, 2, 3, 4) : solidBc1(0x1234);
    std::vector<uint8_t> image;
    fixture::Mip0Place place;
    EXPECT_TRUE(fixture::buildImage(t.bpb, t.tileMode, t.width, t.height, t.mips, t.tailStart, t.blocks, filler,
                                    &image, &place));
    while (image.size() % t.chunkBytes) image.insert(image.end(), filler.begin(), filler.end());
    out.firstChunk.push_back(chunks.size());
    for (size_t at = 0; at < image.size(); at += t.chunkBytes) {
      // No clamp at the end is needed, since the image is by now a whole number of chunks.
      std::vector<uint8_t> part(image.begin() + at, image.begin() + at + t.chunkBytes);
      fixture::Chunk c;
      c.logicalSize = part.size();
      switch (t.codec) {
        case Codec::stored: c.codec = 0x00; c.stored = part; break;
        case Codec::zlibFixed: c.codec = 0x20; c.stored = fixture::zlibFixed(part); break;
        case Codec::zlibStored: c.codec = 0x20; c.stored = fixture::zlibStored(part, 3000); break;
        case Codec::bcpack: {
          c.codec = 0x1C;
          bcpackenc::Options opt;
          // Each chunk gets its own seed, derived from its offset, so chunks are encoded
          // differently yet the same on every run.
          opt.seed = static_cast<uint32_t>(at + 1);
          std::string why;
          EXPECT_TRUE(bcpackenc::encode(part, opt, c.stored, &why)) << why;
          break;
        }
      }
      // Clamped to 4095, the largest value 12 bits can hold.
      c.count12 = static_cast<uint32_t>(std::min<size_t>(c.stored.size(), 4095));
      chunks.push_back(std::move(c));
    }
    // The mip count is split: w0 carries the part above tailStart and w1 carries tailStart. 8 mips
    // with tailStart 3 are stored as 5 and 3.
    const uint32_t high = t.mips - t.tailStart;
    index.push_back({t.key, fixture::makeW0(t.width, t.height, high), fixture::makeW1(t.tailStart, t.format, t.tileMode),
                     static_cast<uint32_t>(logical / 4096), 0xDEADBEEF});
    // Includes the padding, so the next texture starts where this one's last chunk ends.
    logical += image.size();
  }
  out.file = fixture::writeStore(chunks, index);
  return out;
}

// Owns the open store and its file. It is handed around by unique_ptr, so the destructor deletes
// the file once, when the test ends.
struct Opened {
  std::unique_ptr<Store> store = std::make_unique<Store>();
  std::string path;
  Built built;
  ~Opened() {
    // The store goes first, so that it is destroyed before its file is deleted.
    store.reset();
    std::remove(path.c_str());
  }
};

// The name becomes part of the file's path, so each test passes a different one. The checks are
// EXPECTs and do not stop the function: it returns an object even when opening failed.
std::unique_ptr<Opened> openBuilt(const std::vector<Tex>& texs, const std::string& name) {
  auto o = std::make_unique<Opened>();
  o->built = buildStore(texs);
  o->path = fixture::tempPath("decode_" + name);
  EXPECT_TRUE(fixture::writeFile(o->path, o->built.file.bytes));
  std::string err;
  EXPECT_TRUE(openStore(*o->store, fixture::widen(o->path), &err)) << err;
  return o;
}

// Returning the text lets a test compare against "" and have gtest print the reason when a decode
// fails.
std::string decodeError(Store& s, uint64_t key, Picture* pic, int factor = 1) {
  std::string err;
  return decodeTexture(s, key, pic, factor, &err) ? "" : err;
}

}  // namespace

TEST(Decode, EveryTileLayoutAndMipTail) {
  struct Shape {
    uint32_t w, h, mips, tailStart;
  };
  const std::vector<Shape> shapes = {
      {16, 16, 1, 0},    // mip 0 in the packed tail
      {5, 5, 1, 0},      // blocks beyond the picture's edge
      {256, 128, 1, 0},  // whole tiles, no tail
      {300, 200, 9, 0},  // tail below, partial tiles
      {64, 64, 7, 0},    // several mips, tail begins low
      {128, 64, 8, 3},   // tail no earlier than level 3
      {1000, 24, 4, 1},
      {8, 520, 3, 0},
  };
  // texs and want grow in step; the same index is used for both in the checking loop.
  std::vector<Tex> texs;
  std::vector<std::vector<uint32_t>> want;
  uint64_t key = 100;
  for (int bpb : {8, 16})
    for (unsigned tm = 0; tm < 4; ++tm)
      for (const Shape& s : shapes) {
        std::vector<uint32_t> pic;
        // Braced initialisers are evaluated left to right, so key++ has taken effect before the
        // salt is read: the first texture has key 100 and salt 101. The 2 x 4 x 8 combinations
        // take keys 100 to 163.
        Tex t{key++, bpb, bpb == 8 ? 71u : 98u, tm, s.w, s.h, s.mips, s.tailStart, Codec::stored,
              placedBlocks(bpb, s.w, s.h, static_cast<unsigned>(key), &pic)};
        // Chunk sizes run from 4096 to 20480 bytes, so chunk borders cut the images at differing
        // places. The first texture, with key now 101, gets 8192.
        t.chunkBytes = 4096 * (1 + key % 5);
        texs.push_back(std::move(t));
        want.push_back(pic);
      }
  auto o = openBuilt(texs, "layouts");
  for (size_t i = 0; i < texs.size(); ++i) {
    const Tex& t = texs[i];
    Picture pic;
    ASSERT_EQ(decodeError(*o->store, t.key, &pic), "") << "bpb " << t.bpb << " mode " << t.tileMode << " " << t.width
                                                       << "x" << t.height;
    ASSERT_EQ(pic.width, static_cast<int>(t.width));
    ASSERT_EQ(pic.height, static_cast<int>(t.height));
    EXPECT_EQ(pic.pixels, want[i]) << "bpb " << t.bpb << " mode " << t.tileMode << " " << t.width << "x" << t.height
                                   << " mips " << t.mips;
  }
}

TEST(Decode, EveryChunkCodec) {
  std::vector<Tex> texs;
  std::vector<std::vector<uint32_t>> want;
  uint64_t key = 1;
  for (Codec c : {Codec::stored, Codec::zlibFixed, Codec::zlibStored, Codec::bcpack})
    for (int bpb : {8, 16}) {
      // BCPack is tried on 16-byte blocks only.
      if (c == Codec::bcpack && bpb == 8) continue;
      std::vector<uint32_t> pic;
      Tex t{key++, bpb, bpb == 8 ? 72u : 99u, 1, 200, 120, 5, 0, c, placedBlocks(bpb, 200, 120, 7, &pic)};
      t.chunkBytes = 8192;
      texs.push_back(std::move(t));
      want.push_back(pic);
    }
  // random BC7 blocks through BCPack, compared block by block with the block decoder
  std::mt19937 rng(3);
  std::vector<uint8_t> random(16 * 32 * 32);
  for (auto& v : random) v = static_cast<uint8_t>(rng());
  // Sets a bit in byte 0, so that no random block is without a mode.
  for (size_t i = 0; i < random.size(); i += 16) random[i] |= static_cast<uint8_t>(1u << (rng() % 8));
  texs.push_back({key++, 16, 98, 0, 128, 128, 1, 0, Codec::bcpack, random, 65536});
  std::vector<uint32_t> pic(128 * 128);
  for (uint32_t by = 0; by < 32; ++by)
    for (uint32_t bx = 0; bx < 32; ++bx) {
      uint32_t px[16];
      // The expected picture comes from the block decoder itself, so this texture checks the codec
      // and the placing of blocks, not the BC7 arithmetic.
      decodeBc7Block(&random[16 * (by * 32 + bx)], px);
      // k / 4 is the row and k % 4 the column within the block: by = 1, bx = 2, k = 6 lands at row
      // 5, column 10, index 650.
      for (int k = 0; k < 16; ++k) pic[(4 * by + k / 4) * 128 + 4 * bx + k % 4] = px[k];
    }
  want.push_back(pic);

  auto o = openBuilt(texs, "codecs");
  for (size_t i = 0; i < texs.size(); ++i) {
    Picture p;
    ASSERT_EQ(decodeError(*o->store, texs[i].key, &p), "") << i;
    EXPECT_EQ(p.pixels, want[i]) << "texture " << i;
  }
}

TEST(Decode, FormatsOfAFamilyDecodeAlike) {
  std::vector<uint32_t> pic;
  const auto bc1 = placedBlocks(8, 40, 40, 1, &pic);
  // Overwrites pic, which is not used here: the textures are compared with each other only.
  const auto bc7 = placedBlocks(16, 40, 40, 1, &pic);
  std::vector<Tex> texs;
  // The format number doubles as the key, so the loops below look textures up by format.
  for (unsigned f : {70u, 71u, 72u}) texs.push_back({f, 8, f, 2, 40, 40, 1, 0, Codec::stored, bc1});
  for (unsigned f : {97u, 98u, 99u}) texs.push_back({f, 16, f, 3, 40, 40, 1, 0, Codec::stored, bc7});
  auto o = openBuilt(texs, "formats");
  Picture a, b;
  for (uint64_t k : {70, 72}) {
    ASSERT_EQ(decodeError(*o->store, 71, &a), "");
    ASSERT_EQ(decodeError(*o->store, k, &b), "");
    EXPECT_EQ(a.pixels, b.pixels);
  }
  for (uint64_t k : {97, 99}) {
    ASSERT_EQ(decodeError(*o->store, 98, &a), "");
    ASSERT_EQ(decodeError(*o->store, k, &b), "");
    EXPECT_EQ(a.pixels, b.pixels);
  }
}

TEST(Decode, Downscale) {
  // BC1 solid blocks: a 10 x 7 picture with known pixels.
  std::vector<uint32_t> full;
  const auto blocks = placedBlocks(8, 10, 7, 9, &full);
  auto o = openBuilt({{1, 8, 71, 0, 10, 7, 1, 0, Codec::stored, blocks}}, "downscale");
  Picture p;
  ASSERT_EQ(decodeError(*o->store, 1, &p, 3), "");
  // 10 / 3 and 7 / 3 round down to 3 x 2; the tenth column and seventh row enter no average.
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 2);
  for (int oy = 0; oy < 2; ++oy)
    for (int ox = 0; ox < 3; ++ox) {
      uint32_t want = 0;
      for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) sum += (full[(oy * 3 + j) * 10 + ox * 3 + i] >> (8 * c)) & 0xFF;
        // The mean of nine samples per channel, rounded to nearest: a sum of 13 gives 1, a sum of
        // 14 gives 2.
        want |= ((sum + 4) / 9) << (8 * c);
      }
      EXPECT_EQ(p.pixels[oy * 3 + ox], want) << ox << "," << oy;
    }
  ASSERT_EQ(decodeError(*o->store, 1, &p, 7), "") << "factor equal to the smaller side";
  EXPECT_EQ(p.width, 1);
  EXPECT_EQ(p.height, 1);
  // A marker no decode of this picture would produce, so the last check notices a failed call that
  // touched p. Factor 8 exceeds the height of 7 and would leave no rows.
  p.width = 77;
  EXPECT_EQ(decodeError(*o->store, 1, &p, 8), "bad downscale factor");
  EXPECT_EQ(decodeError(*o->store, 1, &p, 0), "bad downscale factor");
  EXPECT_EQ(decodeError(*o->store, 1, &p, -2), "bad downscale factor");
  EXPECT_EQ(p.width, 77) << "a failed decode leaves the picture alone";
}

TEST(Decode, DescriptorChecks) {
  std::vector<uint32_t> pic;
  const auto blocks = placedBlocks(8, 8, 8, 1, &pic);
  auto o = openBuilt({{1, 8, 71, 0, 8, 8, 1, 0, Codec::stored, blocks}}, "descriptors");
  Store& s = *o->store;
  // A reference into the open store's table: changing e changes what the next decode sees, while
  // the file stays as written.
  IndexEntry& e = s.table.index[0];
  const IndexEntry good = e;
  Picture p;
  std::string err;
  EXPECT_FALSE(decodeTexture(s, 1, nullptr, 1, &err));
  EXPECT_EQ(err, "no output picture");
  EXPECT_EQ(decodeError(s, 2, &p), "no such texture in the store");

  struct Case {
    const char* name;
    uint32_t w0, w1;
    const char* text;
  };
  // Each case clears a field of this valid word before setting it: the format sits in bits 3 to 9,
  // the tile mode in bits 24 to 27. Every other bit keeps its good value, so only the named field
  // can cause the error.
  const uint32_t w1 = good.w1;
  const std::vector<Case> cases = {
      {"format 28", good.w0, (w1 & ~(0x7Fu << 3)) | (28u << 3), "unsupported texture format (DXGI 28)"},
      {"format 73", good.w0, (w1 & ~(0x7Fu << 3)) | (73u << 3), "unsupported texture format (DXGI 73)"},
      {"bits 21-22 = 2", good.w0, (w1 & ~(3u << 21)) | (2u << 21), "unsupported texture layout"},
      {"bits 21-22 = 0", good.w0, w1 & ~(3u << 21), "unsupported texture layout"},
      {"bit 10 set", good.w0, w1 | (1u << 10), "unsupported texture layout"},
      {"bit 20 set", good.w0, w1 | (1u << 20), "unsupported texture layout"},
      {"tile mode 4", good.w0, (w1 & ~(15u << 24)) | (4u << 24), "unsupported texture layout"},
      {"width 4097", fixture::makeW0(4097, 8, 1), w1, "texture too large"},
      {"height 4097", fixture::makeW0(8, 4097, 1), w1, "texture too large"},
      {"8x8 with 5 mips", fixture::makeW0(8, 8, 5), w1, "invalid mip count"},
      {"4096x16 with 14 mips", fixture::makeW0(4096, 16, 14), w1, "invalid mip count"},
      {"mip count split over both words", fixture::makeW0(8, 8, 2), w1 | 3, "invalid mip count"},
  };
  for (const Case& c : cases) {
    // Both words are replaced each time, so nothing carries over from the case before.
    e.w0 = c.w0;
    e.w1 = c.w1;
    EXPECT_EQ(decodeError(s, 1, &p), c.text) << c.name;
  }
  e = good;
  // bits 23 and 28-31 of w1 and w2's top bits are not used
  e.w1 |= (1u << 23) | (0xFu << 28);
  // The mask covers bits 21 to 31 of w2; the 21 bits below are left alone.
  e.w2 |= 0xFFE00000u;
  EXPECT_EQ(decodeError(s, 1, &p), "");
  EXPECT_EQ(p.pixels, pic);
}

TEST(Decode, MipCountLimitAtFullWidth) {
  // 4096 has 13 binary digits: 13 mips pass the check.
  std::vector<uint32_t> pic;
  const auto blocks = placedBlocks(8, 4096, 16, 2, &pic);
  // The same size with 14 mips is refused in DescriptorChecks; this is the accepting side of that
  // limit. The longer side decides, as 16 has only 5 binary digits.
  Tex t{5, 8, 71, 1, 4096, 16, 13, 0, Codec::zlibFixed, blocks, 65536};
  auto o = openBuilt({t}, "mips13");
  Picture p;
  ASSERT_EQ(decodeError(*o->store, 5, &p), "");
  EXPECT_EQ(p.pixels, pic);
}

TEST(Decode, WholeImageMustLieInValidChunks) {
  std::vector<uint32_t> pic;
  const auto blocks = placedBlocks(16, 256, 256, 3, &pic);
  // Tile mode 1: 4 KiB tiles. The lower mips come first, in chunk 0; mip 0 is in later chunks.
  auto o = openBuilt({{9, 16, 98, 1, 256, 256, 9, 0, Codec::stored, blocks, 4096}}, "lowermips");
  Store& s = *o->store;
  Picture p;
  // Decoding must work before the edit, so that the later error can only come from the changed
  // word.
  ASSERT_EQ(decodeError(s, 9, &p), "");
  MipLayout lay;
  uint64_t total;
  ASSERT_TRUE(mipLayout(16, 1, 256, 256, 9, 0, &lay, &total));
  // Chunk 0 holds logical bytes 0 to 4095. With mip 0 starting later, the broken chunk is one that
  // mip 0 itself does not need, which is the point of the test.
  ASSERT_GE(lay.offset, 4096u) << "mip 0 must not share chunk 0";
  // Each chunk has two words, so words[2] belongs to chunk 1. The low 26 bits are the start in the
  // file; chunk 0's is set one above chunk 1's, and the upper bits are kept.
  s.table.words[0] = (s.table.words[0] & ~0x3FFFFFFu) | ((s.table.words[2] & 0x3FFFFFFu) + 1);  // chunk 0 ends before it starts
  EXPECT_EQ(decodeError(s, 9, &p), "invalid chunk extent");
}

TEST(Layout, MipLayoutWorkedValues) {
  MipLayout lay;
  uint64_t total = 0;
  // one-mip 16 x 16 BC7 in tile mode 0: slot 11, v = 128, 32 blocks to the right
  ASSERT_TRUE(mipLayout(16, 0, 16, 16, 1, 0, &lay, &total));
  EXPECT_EQ(lay.x, 128u);
  EXPECT_EQ(lay.y, 0u);
  EXPECT_EQ(lay.offset, 0u);
  // One tile of 64 x 64 blocks at 16 bytes each is 65536 bytes; pitch and rows give the same grid
  // in pixels, 256 x 256.
  EXPECT_EQ(lay.size, 65536u);
  EXPECT_EQ(lay.pitch, 256u);
  EXPECT_EQ(lay.rows, 256u);
  EXPECT_EQ(total, 65536u);
  // no tail: 256 x 256 BC7 in tile mode 1 (16 x 16-block tiles): 4 x 4 tiles
  ASSERT_TRUE(mipLayout(16, 1, 256, 256, 1, 0, &lay, &total));
  EXPECT_EQ(lay.size, 16u * 4096);
  EXPECT_EQ(lay.pitch, 256u);
  EXPECT_EQ(lay.x, 0u);
  // with mips 9: tail of levels 2..8 (bw(2) = 16 > 8 no; bw(3) = 8 ok) at 0, then levels 2, 1, 0
  ASSERT_TRUE(mipLayout(16, 1, 256, 256, 9, 0, &lay, &total));
  EXPECT_EQ(lay.offset, 4096u + 4096 + 4 * 4096);  // tail, level 2 (one tile), level 1 (2 x 2)
  // In numbers, mip 0 starts at 24576 and its 16 tiles bring the total to 90112.
  EXPECT_EQ(total, lay.offset + 16 * 4096);
  // BC1 tile mode 0 tail: tx = 8 x 8 = 64 blocks
  ASSERT_TRUE(mipLayout(8, 0, 32, 32, 1, 0, &lay, &total));
  EXPECT_EQ(lay.x, 256u);
  // failures
  EXPECT_FALSE(mipLayout(8, 0, 32, 32, 1, 2, &lay, &total)) << "tail start past the mips";
  // Each of these calls changes a single argument of the 32 x 32 call that just passed. The side
  // limit here is higher than the 4096 that decodeTexture accepts.
  EXPECT_FALSE(mipLayout(8, 0, 0, 32, 1, 0, &lay, &total));
  EXPECT_FALSE(mipLayout(8, 0, 16385, 32, 1, 0, &lay, &total));
  EXPECT_FALSE(mipLayout(8, 0, 32, 32, 33, 0, &lay, &total));
  EXPECT_FALSE(mipLayout(8, 0, 32, 32, 0, 0, &lay, &total));
  EXPECT_FALSE(mipLayout(8, 4, 32, 32, 1, 0, &lay, &total));
}

TEST(Layout, MapRangeAndUntileFailures) {
  // The table is filled in by hand below; no file is opened.
  Store s;
  std::string err;
  std::vector<ChunkPiece> pieces;
  EXPECT_FALSE(mapRange(s, 0, 10, &pieces, &err));
  EXPECT_EQ(err, "store has no chunks");

  // 5000 stored chunks of 4096 bytes each, the file big enough for their spans
  const unsigned n = 5000;
  // One entry more than there are chunks: entry n only marks where the last chunk ends.
  s.table.words.resize(2 * (n + 1));
  s.table.logicalStart.resize(n + 1);
  for (unsigned i = 0; i <= n; ++i) {
    // Starts count units of 256 bytes, so chunk i begins at byte 256 + 4096 * i; chunk 2 begins at
    // 8448.
    s.table.words[2 * i] = 1 + 16 * i;
    s.table.words[2 * i + 1] = 0;
    // The logical space starts at 8192 rather than 0, which leaves room for a range before the
    // first chunk.
    s.table.logicalStart[i] = 8192 + 4096ull * i;
  }
  // Exactly where the last chunk ends, so every span just fits in the file.
  s.table.fileSize = 256ull * (1 + 16 * n);
  EXPECT_FALSE(mapRange(s, 0, 10, &pieces, &err));
  EXPECT_EQ(err, "texture lies before the first chunk");
  EXPECT_FALSE(mapRange(s, 8192 + 4096ull * n, 8192 + 4096ull * n + 1, &pieces, &err));
  EXPECT_EQ(err, "texture range not covered by chunks");
  pieces.clear();
  // The range end is exclusive, and each piece counts from the start of its own chunk: the first
  // skips 100 bytes, two are whole, and the fourth takes 5 bytes.
  EXPECT_TRUE(mapRange(s, 8192 + 100, 8192 + 4096 * 3 + 5, &pieces, &err));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].chunk, 0u);
  EXPECT_EQ(pieces[0].start, 100u);
  EXPECT_EQ(pieces[0].end, 4096u);
  EXPECT_EQ(pieces[3].chunk, 3u);
  EXPECT_EQ(pieces[3].end, 5u);
  pieces.clear();
  // 4097 chunks, one past the limit of 4096 pieces.
  EXPECT_FALSE(mapRange(s, 8192, 8192 + 4096ull * 4097, &pieces, &err));
  EXPECT_EQ(err, "texture spans too many chunks");
  EXPECT_TRUE(mapRange(s, 8192, 8192 + 4096ull * 4097, nullptr, &err)) << "no limit without a list";
  // The byte at this position now lies in no chunk, as the last one starts and ends there.
  s.table.logicalStart[n] = s.table.logicalStart[n - 1];  // the last chunk of size 0
  EXPECT_FALSE(mapRange(s, s.table.logicalStart[n - 1], s.table.logicalStart[n - 1] + 1, nullptr, &err));
  EXPECT_EQ(err, "texture range not covered by chunks");

  // untile
  MipLayout lay{16, 16, 0, 4096, 64, 64, 0, 0};
  std::vector<uint8_t> tiled(4096), blocks;
  uint32_t bw, bh;
  EXPECT_TRUE(untile(16, tiled, lay, 1, blocks, &bw, &bh, &err)) << err;
  EXPECT_EQ(bw, 4u);
  EXPECT_EQ(bh, 4u);
  // Each entry spoils one number of lay. For instance, 128 rows would need 8192 bytes, and a
  // corner at x = 60 puts the right edge at 76, past the pitch of 64.
  const std::vector<std::pair<const char*, MipLayout>> bad = {
      {"pitch not a multiple of 4", {16, 16, 0, 4096, 62, 64, 0, 0}},
      {"corner not a multiple of 4", {16, 16, 0, 4096, 64, 64, 2, 0}},
      {"size not the grid's", {16, 16, 0, 4096, 64, 128, 0, 0}},
      {"picture wider than the grid", {16, 16, 0, 4096, 64, 64, 60, 0}},
      {"picture taller than the grid", {16, 80, 0, 4096, 64, 64, 0, 0}},
  };
  for (const auto& [name, l] : bad) {
    EXPECT_FALSE(untile(16, tiled, l, 1, blocks, &bw, &bh, &err)) << name;
    EXPECT_EQ(err, "invalid tiled mip dimensions") << name;
  }
  std::vector<uint8_t> none;
  EXPECT_FALSE(untile(16, none, lay, 1, blocks, &bw, &bh, &err));
  EXPECT_EQ(err, "invalid tiled mip dimensions");
  // 8 x 32 blocks: the tile's 16 columns do not fit a grid 8 blocks wide
  MipLayout narrow{32, 128, 0, 4096, 32, 128, 0, 0};
  // The size is consistent here, 8 x 32 x 16 = 4096 bytes, so the earlier dimension check passes
  // and only the tile shape is refused.
  EXPECT_FALSE(untile(16, tiled, narrow, 1, blocks, &bw, &bh, &err));
  EXPECT_EQ(err, "tiled allocation does not cover its grid");
}

TEST(Blocks, Bc1WorkedValues) {
  uint32_t px[16];
  // white and black, four-colour mode: thirds rounded
  const uint8_t four[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};  // indices 0 1 2 3
  // 0xE4 is 11 10 01 00 in binary and the lowest pair belongs to the leftmost pixel, so each row
  // uses indices 0, 1, 2, 3. Index 2 gives 2 * 255 / 3 = 170 = 0xAA.
  decodeBc1Block(four, px);
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
  EXPECT_EQ(px[1], 0xFF000000u);
  EXPECT_EQ(px[2], 0xFFAAAAAAu);
  EXPECT_EQ(px[3], 0xFF555555u);
  // c0 = c1: three colours, index 3 transparent black
  const uint8_t three[8] = {0x1F, 0xF8, 0x1F, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  decodeBc1Block(three, px);
  EXPECT_EQ(px[0], 0xFFFF00FFu);
  EXPECT_EQ(px[2], 0xFFFF00FFu);
  EXPECT_EQ(px[3], 0x00000000u);
  // c0 < c1: halves, truncated
  const uint8_t half[8] = {0x00, 0x00, 0x01, 0x00, 0x02, 0, 0, 0};
  decodeBc1Block(half, px);
  EXPECT_EQ(px[0], 0xFF000004u);  // (0 + 8) / 2 = 4
  EXPECT_EQ(px[1], 0xFF000000u);
  // BC7 without a mode (byte 0 is 0): transparent black whatever the other bytes hold
  // (Pillow gives opaque black here)
  for (uint8_t fill : {0x00, 0x5A, 0xFF}) {
    uint8_t none[16];
    std::memset(none, fill, 16);
    none[0] = 0;
    uint32_t p7[16];
    // Prefilled with a non-zero pattern, so a pixel the decoder leaves unwritten fails the check
    // for 0.
    std::memset(p7, 0xEE, sizeof p7);
    decodeBc7Block(none, p7);
    for (uint32_t v : p7) EXPECT_EQ(v, 0u) << int(fill);
  }
}

TEST(Blocks, Bc7TablesAreConsistent) {
  // Pixel 0 is the fixed anchor of subset 0, so it must belong to subset 0 in each of the 64
  // partitions.
  for (unsigned p = 0; p < 64; ++p) {
    EXPECT_EQ(bc7Partition2[p][0], 0);
    EXPECT_EQ(bc7Partition3[p][0], 0);
    // An anchor pixel's index is stored with one bit less, so each anchor has to lie in the subset
    // it stands for; a mismatch would put the short index in the wrong subset.
    EXPECT_EQ(bc7Partition2[p][bc7Anchor2[p]], 1) << p;
    EXPECT_EQ(bc7Partition3[p][bc7Anchor3a[p]], 1) << p;
    EXPECT_EQ(bc7Partition3[p][bc7Anchor3b[p]], 2) << p;
  }
}
