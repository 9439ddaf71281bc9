// The length decoder against objdump's reading of a GAS-assembled corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/minhook/src/x64_decode.h"

namespace {

struct CorpusEntry {
  unsigned offset;
  unsigned length;
  long long dest;   // branch destination objdump printed, -1 if none
  const char* text;
};
#include "decoder_corpus.inc"

constexpr size_t kCorpusSize = sizeof kCorpusBytes;

std::string where(const CorpusEntry& e) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%#x: ", e.offset);
  std::string s = buf;
  for (unsigned i = 0; i < e.length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x ", kCorpusBytes[e.offset + i]);
    s += buf;
  }
  return s + "  " + e.text;
}

TEST(Decoder, CorpusIsLarge) { EXPECT_GE(sizeof kCorpus / sizeof kCorpus[0], 600u); }

TEST(Decoder, LengthsAgreeWithObjdump) {
  int bad = 0;
  for (const CorpusEntry& e : kCorpus) {
    x64::Insn d;
    bool ok = x64::decode(kCorpusBytes + e.offset, kCorpusSize - e.offset, d);
    if (!ok || d.length != e.length) {
      ADD_FAILURE() << where(e) << "  decoded " << (ok ? int(d.length) : -1);
      ++bad;
    }
  }
  EXPECT_EQ(bad, 0);
}

TEST(Decoder, TruncatedBytesAreRejected) {
  for (const CorpusEntry& e : kCorpus) {
    x64::Insn d;
    EXPECT_FALSE(x64::decode(kCorpusBytes + e.offset, e.length - 1, d)) << where(e);
  }
}

// objdump prints "[rip+disp]" and, after '#', the address it reaches.
TEST(Decoder, RipRelativeOperandsAgreeWithObjdump) {
  int seen = 0;
  for (const CorpusEntry& e : kCorpus) {
    x64::Insn d;
    ASSERT_TRUE(x64::decode(kCorpusBytes + e.offset, kCorpusSize - e.offset, d)) << where(e);
    bool rip = std::strstr(e.text, "[rip") != nullptr;
    EXPECT_EQ(d.ripRelative, rip) << where(e);
    if (!rip || !d.ripRelative) continue;
    ++seen;
    ASSERT_EQ(d.dispSize, 4) << where(e);
    const char* hash = std::strchr(e.text, '#');
    ASSERT_NE(hash, nullptr) << where(e);
    long long reached = std::strtoll(hash + 1, nullptr, 16);
    int32_t disp;
    std::memcpy(&disp, kCorpusBytes + e.offset + d.dispOffset, 4);
    EXPECT_EQ(static_cast<long long>(e.offset) + e.length + disp, reached) << where(e);
  }
  EXPECT_GT(seen, 60);
}

TEST(Decoder, BranchDisplacementsAgreeWithObjdump) {
  int seen = 0;
  for (const CorpusEntry& e : kCorpus) {
    if (e.dest < 0) continue;
    x64::Insn d;
    ASSERT_TRUE(x64::decode(kCorpusBytes + e.offset, kCorpusSize - e.offset, d)) << where(e);
    ASSERT_TRUE(d.immSize == 1 || d.immSize == 4) << where(e);
    EXPECT_EQ(d.immOffset + d.immSize, d.length) << where(e);
    long long rel;
    if (d.immSize == 1) {
      rel = static_cast<int8_t>(kCorpusBytes[e.offset + d.immOffset]);
    } else {
      int32_t v;
      std::memcpy(&v, kCorpusBytes + e.offset + d.immOffset, 4);
      rel = v;
    }
    EXPECT_EQ(static_cast<long long>(e.offset) + e.length + rel, e.dest) << where(e);
    ++seen;
  }
  EXPECT_GE(seen, 40);
}

TEST(Decoder, RejectsWhatIsNotAnInstruction) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"push es (invalid in 64-bit mode)", {0x06}},
      {"far call ptr16:32", {0x9A, 0, 0, 0, 0, 0, 0}},
      {"salc", {0xD6}},
      {"0F 04", {0x0F, 0x04, 0, 0}},
      {"VEX with map 0", {0xC4, 0xE0, 0x78, 0x10, 0xC0}},
      {"prefixes only", {0x66, 0x66, 0x66}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    x64::Insn d;
    EXPECT_FALSE(x64::decode(c.bytes.data(), c.bytes.size(), d)) << c.name;
  }
  // Fourteen prefixes and a nop still fit; one more does not.
  std::vector<uint8_t> longest(16, 0x90);
  std::fill(longest.begin(), longest.begin() + 14, 0x66);
  x64::Insn d;
  ASSERT_TRUE(x64::decode(longest.data(), longest.size(), d));
  EXPECT_EQ(d.length, 15);
  std::vector<uint8_t> tooLong(15, 0x66);
  tooLong.push_back(0x90);
  EXPECT_FALSE(x64::decode(tooLong.data(), tooLong.size(), d));
}

}  // namespace
