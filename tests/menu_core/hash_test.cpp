#include <gtest/gtest.h>

#include <cstring>

#include "core/hash.h"

// MurmurHash3 x64-128 (seed 0) reference values computed with lmmh_x64_128 of
// Debian's libmurmurhash-dev (libmurmurhash 2).
TEST(Hash, Murmur3MatchesReference) {
  struct Case {
    const char* text;
    uint64_t h1, h2;
  } cases[] = {
      {"", 0x0000000000000000ULL, 0x0000000000000000ULL},
      {"a", 0x85555565F6597889ULL, 0xE6B53A48510E895AULL},
      {"player_jason", 0xB7431D4F0C0A634FULL, 0x8D74724B78E9F85AULL},
      {"abcdefghijklmno", 0x8ABE2451890C2FFBULL, 0x6A548C2D9C962A61ULL},    // 15: tail only
      {"abcdefghijklmnop", 0xC4CA3CA3224CB723ULL, 0x4333D695B331EB1AULL},   // 16: one block
      {"abcdefghijklmnopq", 0x7564747F88BDA657ULL, 0xECDA499DA1110DE4ULL},  // 17: block + tail
      {"abcdefghijklmnopqrstuvwxyz01234", 0x4BF06228635658A8ULL, 0xBEDBD26090F9EF7AULL},
      {"abcdefghijklmnopqrstuvwxyz012345", 0x16A127B539E20AE3ULL, 0xEDCB0722A1FEBF68ULL},
      {"abcdefghijklmnopqrstuvwxyz0123456", 0xEEA5F18B80C96088ULL, 0x23BD1BC4319C6F3AULL},
      {"\xC3\x84pfel", 0xE2F876181B9EC965ULL, 0x74FD7650A2B95985ULL},
  };
  for (const Case& c : cases) {
    util::Hash128 h = util::murmur3x64_128(c.text, std::strlen(c.text), 0);
    EXPECT_EQ(h.h1, c.h1) << c.text;
    EXPECT_EQ(h.h2, c.h2) << c.text;
  }
  util::Hash128 seeded = util::murmur3x64_128("hello", 5, 42);
  EXPECT_EQ(seeded.h1, 0xC4B8B3C960AF6F08ULL);
  EXPECT_EQ(seeded.h2, 0x2334B875B0EFBC7AULL);
}

TEST(Hash, NameHashIsFirstWordOfLowerCasedName) {
  EXPECT_EQ(util::nameHash(""), 0u);
  EXPECT_EQ(util::nameHash("player_jason"), 0xB7431D4F0C0A634FULL);
  EXPECT_EQ(util::nameHash("PLAYER_Jason"), 0xB7431D4F0C0A634FULL);
  EXPECT_EQ(util::nameHash("ABCDEFGHIJKLMNOPQ"), 0x7564747F88BDA657ULL);
  // Only ASCII is folded: "äpfel" is not "Äpfel".
  EXPECT_EQ(util::nameHash("\xC3\x84pfel"), 0xE2F876181B9EC965ULL);
  EXPECT_NE(util::nameHash("\xC3\xA4pfel"), 0xE2F876181B9EC965ULL);
  // The whole length counts, a zero byte included.
  EXPECT_NE(util::nameHash(std::string_view("a\0b", 3)), util::nameHash("a"));
  std::string longName(300, 'Q');
  EXPECT_EQ(util::nameHash(longName), util::murmur3x64_128(std::string(300, 'q').data(), 300, 0).h1);
}

// joaat("a") is the published one-at-a-time vector; player_jason is the game's
// hash of Jason's story character.
TEST(Hash, JoaatVectors) {
  EXPECT_EQ(util::joaat("player_jason"), 0x072B3FF4u);
  EXPECT_EQ(util::joaat("PLAYER_JASON"), 0x072B3FF4u);
  EXPECT_EQ(util::joaat("a"), 0xCA2E9442u);
  EXPECT_EQ(util::joaat(""), 0u);
  EXPECT_EQ(util::joaat(nullptr), 0u);
  EXPECT_NE(util::joaat("\xC3\x84"), util::joaat("\xC3\xA4"));
}

// Published FNV-1a 64 vectors (FNV test suite).
TEST(Hash, Fnv1aVectors) {
  EXPECT_EQ(util::fnv1a64(""), 0xCBF29CE484222325ULL);
  EXPECT_EQ(util::fnv1a64("a"), 0xAF63DC4C8601EC8CULL);
  EXPECT_EQ(util::fnv1a64("foobar"), 0x85944171F73967E8ULL);
  EXPECT_EQ(util::fnv1a64("\xff"), (0xCBF29CE484222325ULL ^ 0xFF) * 0x100000001B3ULL);  // unsigned bytes
}

#ifdef MENU_CORE_HAVE_LIBMURMURHASH
#include <murmurhash.h>

#include <random>

// Host only, when Debian's libmurmurhash is installed: random lengths 0..200.
TEST(Hash, Murmur3AgreesWithLibmurmurhash) {
  std::mt19937 rng(12345);
  std::vector<uint8_t> buf(200);
  for (int round = 0; round < 5000; ++round) {
    size_t len = rng() % buf.size();
    for (size_t i = 0; i < len; ++i) buf[i] = uint8_t(rng());
    uint32_t seed = round % 3 == 0 ? 0 : uint32_t(rng());
    uint64_t want[2];
    lmmh_x64_128(buf.data(), unsigned(len), seed, want);
    util::Hash128 h = util::murmur3x64_128(buf.data(), len, seed);
    ASSERT_EQ(h.h1, want[0]) << len;
    ASSERT_EQ(h.h2, want[1]) << len;
  }
}
#endif
