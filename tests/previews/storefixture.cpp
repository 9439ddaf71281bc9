/*
 * Builds texture store bytes in memory out of solid-colour 4x4 BC7 blocks, together with the
 * pixels a correct decoder must give back. Both results come from one colour per block: solidBc7
 * encodes it and pixelOf computes its pixel value. buildStore pads each encoded image to whole
 * chunks, appends them to one list and records where the image starts. blendOver stands apart and
 * computes the expected result of drawing a picture pixel over a canvas pixel.
 */
#include "tests/previews/storefixture.h"

#include <algorithm>

#include "tests/texstore/store_writer.h"

namespace pvfix {
namespace {
constexpr size_t kChunkBytes = 16384;

// BC7 mode 6 block of one colour: both endpoints equal, every index 0.
std::vector<uint8_t> solidBc7(const BlockColour& c) {
  std::vector<uint8_t> out(16, 0);
  unsigned pos = 0;
  auto put = [&](unsigned v, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++pos) out[pos >> 3] |= (uint8_t)(((v >> i) & 1) << (pos & 7));
  };
  // Bits go in lowest first, so mode 6 is six zeros and a one. Seven mode bits, 56 channel bits
  // and two p-bits make 65; the other 63, the indices, stay zero.
  put(1u << 6, 7);
  for (unsigned v : {c.r, c.g, c.b, c.a}) put(v, 7), put(v, 7);
  put(c.p, 1);
  put(c.p, 1);
  return out;
}

uint32_t pixelOf(const BlockColour& c) {
  auto ch = [&](unsigned v) { return (uint32_t)((v << 1) | c.p); };
  return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
}  // namespace

std::string buildStore(const std::vector<Tex>& texs, std::vector<std::vector<uint32_t>>* pictures) {
  std::vector<fixture::Chunk> chunks;
  std::vector<fixture::Texture> index;
  const std::vector<uint8_t> filler = solidBc7({1, 2, 3, 4, 0});
  uint64_t logical = 0;
  pictures->clear();
  for (const Tex& t : texs) {
    // Rounds up to whole blocks: a width of 5 gives 2. The pixel loops below then stop at the real
    // width and height.
    const uint32_t bw = (t.width + 3) / 4, bh = (t.height + 3) / 4;
    std::vector<uint8_t> blocks;
    std::vector<uint32_t> picture((size_t)t.width * t.height);
    for (uint32_t by = 0; by < bh; ++by)
      for (uint32_t bx = 0; bx < bw; ++bx) {
        const BlockColour c = t.colour(bx, by);
        const auto b = solidBc7(c);
        blocks.insert(blocks.end(), b.begin(), b.end());
        for (uint32_t y = 4 * by; y < 4 * by + 4 && y < t.height; ++y)
          for (uint32_t x = 4 * bx; x < 4 * bx + 4 && x < t.width; ++x) picture[(size_t)y * t.width + x] = pixelOf(c);
      }
    pictures->push_back(std::move(picture));
    std::vector<uint8_t> image;
    fixture::Mip0Place place;
    // On failure the store is empty, though pictures already holds this texture's entry.
    if (!fixture::buildImage(16, 0, t.width, t.height, 1, 0, blocks, filler, &image, &place)) return {};
    while (image.size() % kChunkBytes) image.insert(image.end(), filler.begin(), filler.end());
    for (size_t at = 0; at < image.size(); at += kChunkBytes) {
      fixture::Chunk c;
      c.codec = 0x00;
      c.stored.assign(image.begin() + at, image.begin() + at + kChunkBytes);
      c.logicalSize = kChunkBytes;
      c.count12 = (uint32_t)std::min<size_t>(c.stored.size(), 4095);
      chunks.push_back(std::move(c));
    }
    // The division is exact, because logical grows by multiples of 16384.
    index.push_back({t.key, fixture::makeW0(t.width, t.height, 1), fixture::makeW1(0, t.format, 0),
                     (uint32_t)(logical / 4096), 0});
    logical += image.size();
  }
  const fixture::File file = fixture::writeStore(chunks, index);
  return std::string(file.bytes.begin(), file.bytes.end());
}

// Adding 127 rounds to nearest: channel 1 with alpha 128 over 0 gives (128 + 127) / 255 = 1, not
// 0.
uint32_t blendOver(uint32_t picture, uint32_t canvas) {
  const uint32_t a = picture >> 24;
  uint32_t out = 0xFF000000u;
  for (int s = 0; s < 24; s += 8)
    out |= ((((picture >> s) & 0xFF) * a + ((canvas >> s) & 0xFF) * (255 - a) + 127) / 255) << s;
  return out;
}
}  // namespace pvfix
