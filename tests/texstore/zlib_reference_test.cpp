// The reader's inflater against Debian's zlib on streams zlib made.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "common/texstore/inflate.h"

namespace {

// The same kind, size and seed give the same bytes, so a failing case can be repeated. The kinds
// run from bytes with nothing to match, through word text and long runs, to noisy blocks, to push
// zlib towards different block types.
std::vector<uint8_t> sample(int kind, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> d(n);
  static const char* words[] = {"vehicle ", "preview ", "texture ", "store ", "chunk ", "\n", "zlib ", "Torvalen "};
  switch (kind) {
    case 0:
      for (auto& v : d) v = static_cast<uint8_t>(rng());
      break;
    case 1: {
      size_t i = 0;
      while (i < n) {
        const char* w = words[rng() % 8];
        while (*w && i < n) d[i++] = static_cast<uint8_t>(*w++);
      }
      break;
    }
    case 2:
      // Each value lasts 300 bytes, more than the longest deflate match of 258, so a run cannot be
      // covered by one match.
      for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>((i / 300) & 0xFF);
      break;
    default:  // BC-like: runs of repeated 16-byte blocks with noise
      for (size_t i = 0; i < n; i += 16)
        for (size_t k = 0; k < 16 && i + k < n; ++k) d[i + k] = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : k * 17);
  }
  return d;
}

std::vector<uint8_t> zdeflate(const std::vector<uint8_t>& d, int level, int window, int mem, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window, mem, strategy), Z_OK);
  // deflateBound covers the worst case for these settings, so one deflate call with Z_FINISH has
  // to end the stream.
  std::vector<uint8_t> out(deflateBound(&z, d.size()) + 64);
  z.next_in = const_cast<Bytef*>(d.data());
  z.avail_in = static_cast<uInt>(d.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's result for an output of exactly n bytes: true when it filled all n (an error found
// after that, such as a bad Adler-32 trailer, lies beyond the chunk).
bool zinflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Stops when the output is full or on any result but Z_OK, such as the end of the stream or
  // input that has run out. The answer therefore rests on avail_out and not on r.
  int r = Z_OK;
  while (z.avail_out > 0 && r == Z_OK) r = inflate(&z, Z_NO_FLUSH);
  const bool filled = z.avail_out == 0;
  inflateEnd(&z);
  return filled;
}

}  // namespace

TEST(ZlibReference, StreamsMadeByZlib) {
  struct Setting {
    int level, window, mem, strategy;
  };
  std::vector<Setting> settings;
  for (int level = -1; level <= 9; ++level) settings.push_back({level, 15, 8, Z_DEFAULT_STRATEGY});
  for (int s : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) settings.push_back({6, 15, 8, s});
  for (int w : {9, 10, 12}) settings.push_back({9, w, 9, Z_DEFAULT_STRATEGY});
  settings.push_back({1, 15, 1, Z_DEFAULT_STRATEGY});

  int blockTypes[4] = {};
  size_t streams = 0;
  for (int kind = 0; kind < 4; ++kind)
    for (size_t n : {1ul, 17ul, 4096ul, 65536ul, 300000ul}) {
      const auto data = sample(kind, n, static_cast<uint32_t>(kind * 1000 + n));
      for (const Setting& st : settings) {
        const auto z = zdeflate(data, st.level, st.window, st.mem, st.strategy);
        // Byte 2 is the first after the zlib header: bit 0 marks the last block and bits 1-2 give
        // the type, so 0x03 counts as type 1, fixed. Only the first block of a stream is counted.
        blockTypes[(z[2] >> 1) & 3]++;
        std::vector<uint8_t> out(n);
        std::string err;
        ASSERT_TRUE(texstore::inflate(z.data(), z.size(), out.data(), n, &err))
            << err << " kind " << kind << " n " << n << " level " << st.level << " strategy " << st.strategy;
        ASSERT_EQ(out, data);
        ++streams;
      }
    }
  // Without these checks the test could pass while zlib never began a stream with one of the three
  // block types.
  EXPECT_GT(blockTypes[0], 0) << "stored";
  EXPECT_GT(blockTypes[1], 0) << "fixed";
  EXPECT_GT(blockTypes[2], 0) << "dynamic";
  std::printf("%zu streams; first blocks stored %d, fixed %d, dynamic %d\n", streams, blockTypes[0], blockTypes[1],
              blockTypes[2]);
}

TEST(ZlibReference, CorruptedStreams) {
  std::mt19937 rng(11);
  size_t bothFilled = 0, onlyOurs = 0, neither = 0;
  for (int round = 0; round < 4000; ++round) {
    const int kind = round % 4;
    const size_t n = 64 + rng() % 5000;
    const auto data = sample(kind, n, round);
    auto z = zdeflate(data, static_cast<int>(rng() % 10), 15, 8,
                      round % 5 == 0 ? Z_FIXED : round % 7 == 0 ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY);
    switch (rng() % 4) {
      case 0: z[2 + rng() % (z.size() - 2)] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      // The new length lies between 2 and one less than the old, so the header survives and at
      // least one byte is lost.
      case 1: z.resize(2 + rng() % (z.size() - 2)); break;
      case 2:
        for (int k = 0; k < 4; ++k) z[2 + rng() % (z.size() - 2)] = static_cast<uint8_t>(rng());
        break;
      // The only damage that can also reach the two header bytes.
      default: z[rng() % z.size()] ^= 0x80;
    }
    std::vector<uint8_t> ours(n), theirs(n);
    std::string err;
    const bool ok = texstore::inflate(z.data(), z.size(), ours.data(), n, &err);
    const bool filled = zinflate(z, theirs);
    // The check goes one way: output that zlib fills has to come out the same here, while streams
    // that zlib refuses may still be decoded.
    if (filled) {
      // zlib's framing is no looser than ours, so whatever zlib fills we decode the same
      ASSERT_TRUE(ok) << "round " << round << ": " << err;
      ASSERT_EQ(ours, theirs) << "round " << round;
      ++bothFilled;
    } else if (ok) {
      ++onlyOurs;  // e.g. incomplete codes or distances beyond the window, which zlib refuses
    } else {
      ++neither;
      EXPECT_FALSE(err.empty());
    }
  }
  std::printf("both %zu, only ours %zu, neither %zu\n", bothFilled, onlyOurs, neither);
  // Guards against damage so light or so heavy that one of the two outcomes hardly occurs and the
  // comparison proves little.
  EXPECT_GT(bothFilled, 100u);
  EXPECT_GT(neither, 100u);
}
