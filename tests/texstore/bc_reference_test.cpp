// BC1 and BC7 block decoding against Debian's Pillow (its BCn decoder), block by block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "common/texstore/blocks.h"
#include "common/texstore/bcpack.h"

using namespace texstore;

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Pillow's RGBA pixels for the blocks, laid out 64 blocks a row.
std::vector<uint8_t> pillow(int kind, const std::vector<uint8_t>& blocks, int bpb) {
  const size_t count = blocks.size() / bpb;
  const size_t rows = (count + 63) / 64;
  std::vector<uint8_t> padded = blocks;
  padded.resize(rows * 64 * bpb, 0);
  const std::string in = "/tmp/texstore_pil_in_" + std::to_string(kind), out = "/tmp/texstore_pil_out_" + std::to_string(kind);
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(padded.data()), padded.size());
  const std::string cmd = std::string(TS_PYTHON) + " " + TS_PIL_SCRIPT + " " + std::to_string(kind) + " 64 " +
                          std::to_string(rows) + " " + in + " " + out;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto rgba = readAll(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  EXPECT_EQ(rgba.size(), rows * 64 * 16 * 4);
  return rgba;
}

// Differences between our pixels and Pillow's, with a description of the first few.
// roundedThirds: Pillow computes BC1's four-colour thirds as (2 c0 + c1) / 3 truncated, the
// reader as (2 c0 + c1 + 1) / 3; those pixels may then be one above Pillow's per channel.
size_t compare(const std::vector<uint8_t>& blocks, int bpb, const std::vector<uint8_t>& rgba, std::string* first,
               bool roundedThirds = false) {
  const size_t count = blocks.size() / bpb;
  size_t bad = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t px[16];
    if (bpb == 8) decodeBc1Block(&blocks[8 * i], px);
    else decodeBc7Block(&blocks[16 * i], px);
    const size_t bx = i % 64, by = i / 64;
    for (int k = 0; k < 16; ++k) {
      const size_t x = 4 * bx + k % 4, y = 4 * by + k / 4;
      const uint8_t* p = &rgba[(y * 256 + x) * 4];
      const uint32_t ref = (uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
      bool same = ref == px[k];
      if (!same && roundedThirds) {
        const unsigned idx = (blocks[8 * i + 4 + k / 4] >> (2 * (k % 4))) & 3;
        same = idx >= 2 && (ref >> 24) == (px[k] >> 24);
        for (int c = 0; c < 3 && same; ++c) {
          const int d = int((px[k] >> (8 * c)) & 0xFF) - int((ref >> (8 * c)) & 0xFF);
          same = d == 0 || d == 1;
        }
      }
      if (!same) {
        if (bad++ < 5) {
          char t[160];
          std::snprintf(t, sizeof t, "block %zu pixel %d: ours %08X pillow %08X (byte0 %02X)\n", i, k, px[k], ref,
                        blocks[bpb * i]);
          *first += t;
        }
        break;
      }
    }
  }
  return bad;
}

void addBlock(std::vector<uint8_t>& v, const uint8_t* b, int n) { v.insert(v.end(), b, b + n); }

}  // namespace

TEST(Reference, Bc7AgreesWithPillow) {
  std::mt19937 rng(77);
  std::vector<uint8_t> blocks;
  // random blocks of every mode
  for (int mode = 0; mode < 8; ++mode)
    for (int i = 0; i < 3000; ++i) {
      uint8_t b[16];
      for (auto& v : b) v = static_cast<uint8_t>(rng());
      b[0] = static_cast<uint8_t>((b[0] & ~((2u << mode) - 1)) | (1u << mode));
      addBlock(blocks, b, 16);
    }
  // edge blocks: every mode with all field bits 0 and all 1, every partition and rotation
  for (int mode = 0; mode < 8; ++mode) {
    for (int fill : {0x00, 0xFF}) {
      uint8_t b[16];
      std::memset(b, fill, 16);
      b[0] = static_cast<uint8_t>((fill & ~((2u << mode) - 1)) | (1u << mode));
      addBlock(blocks, b, 16);
    }
  }
  // every partition of the partitioned modes (anchor order differs between them), random fields
  for (int mode : {0, 1, 2, 3, 7}) {
    const unsigned bits = bc7Modes[mode].partitionBits;
    for (unsigned p = 0; p < (1u << bits); ++p)
      for (int k = 0; k < 4; ++k) {
        uint8_t b[16];
        for (auto& v : b) v = static_cast<uint8_t>(rng());
        unsigned __int128 v = 0;
        for (int i = 15; i >= 0; --i) v = (v << 8) | b[i];
        const unsigned at = mode + 1;
        v &= ~(((static_cast<unsigned __int128>(1) << (at + bits)) - 1));
        v |= (static_cast<unsigned __int128>(p) << at) | (static_cast<unsigned __int128>(1) << mode);
        for (int i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
        addBlock(blocks, b, 16);
      }
  }
  for (unsigned code = 0; code < 512; ++code) {
    const int v = bcpackControl(code);
    if (v < 0) continue;
    Bc7Fields f{};
    f.subsetCount = bc7Modes[v & 7].subsets;
    for (auto& e : f.endpoints) e = static_cast<uint8_t>(rng());
    for (auto& s : f.indices)
      for (auto& i : s) i = static_cast<uint8_t>(rng() & 0xF0);
    uint8_t b[16];
    packBc7(v & 7, (v >> 3) & 63, (v >> 9) & 3, v >> 11, f, b);
    addBlock(blocks, b, 16);
  }
  const auto rgba = pillow(7, blocks, 16);
  std::string first;
  EXPECT_EQ(compare(blocks, 16, rgba, &first), 0u) << first;
}

TEST(Reference, Bc1AgreesWithPillow) {
  std::mt19937 rng(78);
  std::vector<uint8_t> four, three;
  for (int i = 0; i < 20000; ++i) {
    uint8_t b[8];
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    const unsigned c0 = b[0] | (b[1] << 8), c1 = b[2] | (b[3] << 8);
    addBlock(c0 > c1 ? four : three, b, 8);
  }
  for (unsigned c : {0u, 1u, 0x7FFFu, 0xFFFFu}) {
    uint8_t b[8] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0xE4, 0x1B, 0xFF, 0x00};
    addBlock(three, b, 8);
  }
  std::string first;
  const auto rgba3 = pillow(1, three, 8);
  EXPECT_EQ(compare(three, 8, rgba3, &first), 0u) << "three-colour blocks\n" << first;
  first.clear();
  const auto rgba4 = pillow(1, four, 8);
  EXPECT_EQ(compare(four, 8, rgba4, &first, true), 0u) << "four-colour blocks\n" << first;
  first.clear();
  EXPECT_GT(compare(four, 8, rgba4, &first), 1000u) << "the rounding of the thirds differs from Pillow's";
}
