// Spawn by Hash's typed-text reader, hash texts and the recent file's
// values: plain text work, built for the host too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "spawner/spawnbyhash.h"

namespace {
using spawnByHash::Entry;
using spawnByHash::parse;
using spawnByHash::Parsed;

// Kind 0 is nothing left after trimming, 1 a number that can't be read, 2 a number and 3 a name.
// Width follows the way the number is written: sixteen hex digits are wide even for 0xABC, and a
// decimal is wide once it passes 32 bits. Negatives are two's complement, so -1 is the narrow
// 0xFFFFFFFF, while -2147483649 no longer fits 32 bits and becomes the wide 0xFFFFFFFF7FFFFFFF.
TEST(SpawnByHashParse, ReadsHashesKeysAndNames) {
  struct Case {
    const char* text;
    int kind;
    uint64_t value;
    bool wide;
  } cases[] = {
      {"", 0, 0, false},
      {" \t\r\n", 0, 0, false},
      {"\"';,", 0, 0, false},
      {"12345678", 2, 0x12345678, false},  // eight digits: a hash printed without 0x
      {"1234567", 2, 0x0012D687, false},   // any other length: decimal
      {"1234567812345678", 2, 0x1234567812345678ull, true},
      {"4294967295", 2, 0xFFFFFFFF, false},
      {"4294967296", 2, 0x100000000ull, true},
      {"18446744073709551615", 2, UINT64_MAX, true},
      {"18446744073709551616", 1, 0, false},  // past 64 bits
      {"123456789012345678901", 3, 0, false},  // 21 digits: a name
      {"-1", 2, 0xFFFFFFFF, false},
      {"-2147483648", 2, 0x80000000, false},
      {"-2147483649", 2, 0xFFFFFFFF7FFFFFFFull, true},
      {"-9223372036854775808", 2, 0x8000000000000000ull, true},
      {"-9223372036854775809", 1, 0, false},
      {"-", 3, 0, false},
      {"-abc", 3, 0, false},
      {"0x", 1, 0, false},
      {"0X8ab4e6c3", 2, 0x8AB4E6C3, false},
      {"0x123456789", 2, 0x123456789ull, true},
      {"0x0000000000000ABC", 2, 0xABC, true},
      {"0x12345678123456781", 1, 0, false},  // 17 digits
      {"0x12G4", 1, 0, false},
      {"0xABC", 2, 0xABC, false},
      {"#ABC", 2, 0xABC, false},
      {"'0xABC'", 2, 0xABC, false},
      {"\"0xABC\",", 2, 0xABC, false},
      {"  0xABC;  ", 2, 0xABC, false},
      {"beef", 2, 0xBEEF, false},
      {"deadbeefdeadbeef", 2, 0xDEADBEEFDEADBEEFull, true},
      {"deadbeefdeadbeef0", 1, 0, false},
      {"a_c_shark", 3, 0, false},
      {"Bull Shark", 3, 0, false},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_EQ(p.kind, c.kind) << c.text;
    // The value and width are compared for numbers only; the zeros in the other cases are just
    // fillers.
    if (c.kind == 2) {
      EXPECT_EQ(p.value, c.value) << c.text;
      EXPECT_EQ(p.wide, c.wide) << c.text;
    }
  }
  // A name keeps its case and loses its wrapping.
  EXPECT_EQ(parse("  'Bull Shark',").text, "Bull Shark");
  // A leading #, the quotes and the trailing semicolon all come off, in whatever way they are
  // nested here.
  EXPECT_EQ(parse("#\"a_c_shark\";").text, "a_c_shark");
}

// The narrow form prints the low 32 bits as eight digits and drops the rest, so 0x1234567887654321
// gives 0x87654321. Short names outside the types are an empty string and not null, which
// EXPECT_STREQ tells apart.
TEST(SpawnByHashParse, HashTextsAndTypeNames) {
  EXPECT_EQ(spawnByHash::hashText(0xABC, false), "0x00000ABC");
  EXPECT_EQ(spawnByHash::hashText(0xABC, true), "0x0000000000000ABC");
  EXPECT_EQ(spawnByHash::hashText(0x1234567887654321ull, false), "0x87654321");
  EXPECT_EQ(spawnByHash::hashText(0x1234567887654321ull, true), "0x1234567887654321");
  EXPECT_STREQ(spawnByHash::typeLabel(2), "Ped / Character");
  EXPECT_STREQ(spawnByHash::typeLabel(8), "Inventory Item");
  EXPECT_STREQ(spawnByHash::shortName(0), "");
  EXPECT_STREQ(spawnByHash::shortName(8), "Item");
  EXPECT_STREQ(spawnByHash::shortName(9), "");
}

// The first two bars split the value and the name takes the rest, so Red|Blue stays whole. The
// type is read leniently at its front, with spaces, a plus sign or trailing letters accepted, but
// must come out as 1 to 8. An empty name is fine as long as its bar is there; 4|0xABC has no
// second bar and is refused.
TEST(SpawnByHashRecentValue, ReadsTypeHashAndNameWithItsBars) {
  struct Case {
    const char* value;
    bool taken;
    Entry entry;
  } cases[] = {
      {"4|0x00000ABC|Red|Blue", true, {4, 0xABC, "Red|Blue"}},
      {"4|0xABC|Red", true, {4, 0xABC, "Red"}},
      {"  +1|0x0000000000000ABC|emerus", true, {1, 0xABC, "emerus"}},
      {"8x|beef|", true, {8, 0xBEEF, ""}},
      {"9|0xABC|X", false, {}},
      {"0|0xABC|X", false, {}},
      {"-4|0xABC|X", false, {}},
      {"x4|0xABC|X", false, {}},
      {"4|zzz|X", false, {}},
      {"4||X", false, {}},
      {"4|0xABC", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Entry e{};
    EXPECT_EQ(spawnByHash::readRecentValue(c.value, &e), c.taken) << c.value;
    if (c.taken) {
      EXPECT_EQ(e, c.entry) << c.value;
    }
  }
}

// Bounded fuzz: random texts never break the readers, and a number read
// back from its own hash text is the same number.
TEST(SpawnByHashParse, FuzzKeepsItsPromises) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937_64 rng(70);
  const char alphabet[] = "0123456789abcdefxX-#'\",; _|gA\t";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const size_t n = rng() % 26;
    // The size of the array counts its ending zero; taking one off keeps that zero out of the
    // texts.
    for (size_t k = 0; k < n; ++k) text += alphabet[rng() % (sizeof alphabet - 1)];
    const Parsed p = parse(text);
    ASSERT_GE(p.kind, 0);
    ASSERT_LE(p.kind, 3);
    if (p.kind == 2) {
      const Parsed back = parse(spawnByHash::hashText(p.value, p.wide));
      ASSERT_EQ(back.kind, 2) << text;
      // A narrow text holds only the low 32 bits, so the value is cut the same way before
      // comparing. Without the cut, a narrow number with higher bits set would fail here.
      ASSERT_EQ(back.value, p.wide ? p.value : (uint32_t)p.value) << text;
    }
    Entry e{};
    if (spawnByHash::readRecentValue(text, &e)) {
      ASSERT_GE(e.type, 1);
      ASSERT_LE(e.type, 8);
    }
    const uint64_t v = rng();
    // The 0x in front matters: a hash whose digits all happen to be decimal is still read back as
    // hex.
    ASSERT_EQ(parse(spawnByHash::hashText(v, true)).value, v);
  }
}
}  // namespace
