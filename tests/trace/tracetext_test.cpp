// Native tracing's pure parts: call keys, count seconds, ids, find values,
// @file tokens and the @file name check.
#include <gtest/gtest.h>

#include "tracetext.h"

using namespace tracetext;

// Feeds fixed inputs to the pure helpers of tracetext and compares what comes back with constants,
// so no game or hook has to run. Most inputs sit at an edge where a helper changes its answer: a
// range bound, a bare prefix, a token one character too long, a name that only resembles a device.
TEST(TraceText, CallKeyIsFnv1aOverLittleEndianWords) {
  Key empty;
  // This is the 64-bit FNV offset basis, the state before a byte is mixed in.
  EXPECT_EQ(empty.h, 0xCBF29CE484222325ull);
  // Byte-wise FNV-1a of "foobar\0\0" (a reference implementation's value).
  Key foobar;
  // The low byte goes first: 66 6F 6F 62 61 72 is "foobar", and the two high zero bytes are hashed
  // as well.
  foobar.feed(0x00007261626F6F66ull);
  EXPECT_EQ(foobar.h, 0x74C8E7EB4F245C28ull);
  // Word order counts.
  const uint64_t ab[2] = {0x0123456789ABCDEFull, 1}, ba[2] = {1, 0x0123456789ABCDEFull};
  Key k1, k2;
  k1.feed(ab, 2);
  k2.feed(ba, 2);
  EXPECT_EQ(k1.h, 0x0C76979814D5EED4ull);
  EXPECT_EQ(k2.h, 0x53384BB77D167864ull);
}

TEST(TraceText, CountSecondsAreClampedToOneTo300) {
  const struct {
    int32_t in, out;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {10, 10}, {300, 300}, {301, 300}, {1000, 300}, {INT32_MIN, 1}};
  for (const auto& c : cases) EXPECT_EQ(clampSeconds(c.in), c.out) << c.in;
}

TEST(TraceText, HexIdsNeedMoreThanThePrefix) {
  uint64_t id = 0;
  EXPECT_TRUE(hexId("0x6471F11FF69D8A77", &id));
  EXPECT_EQ(id, 0x6471F11FF69D8A77ull);
  EXPECT_TRUE(hexId("0Xab", &id));
  EXPECT_EQ(id, 0xABull);
  EXPECT_TRUE(hexId("0x12zz34", &id));  // stops at the first non-digit
  EXPECT_EQ(id, 0x12ull);
  // A prefix without a digit is refused, and so is "12", which has digits but no prefix.
  EXPECT_FALSE(hexId("0x", &id));
  EXPECT_FALSE(hexId("PLAYER_PED_ID", &id));
  EXPECT_FALSE(hexId("12", &id));
}

// The prefix picks the base, so "010" is octal 8. 4294967297 is 2^32 + 1, which leaves 1.
TEST(TraceText, FindValuesInPrefixNotationKeepTheLow32Bits) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {{"16", 16},          {"0x10", 16}, {"010", 8},         {"0", 0},
               {"junk", 0},         {"0x1FFFFFFFF", 0xFFFFFFFFu}, {"0xC4A46ED", 0xC4A46EDu},
               {"4294967297", 1},   {"-1", 0xFFFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(findValue(c.text), c.value) << c.text;
}

TEST(TraceText, FileTokensSplitAtWhitespaceAndAt63Characters) {
  EXPECT_EQ(fileTokens(" 0x10\r\n 20\t\t30 \n"), (std::vector<std::string>{"0x10", "20", "30"}));
  EXPECT_TRUE(fileTokens(" \n\t").empty());
  const std::string longOne(70, '7');
  auto t = fileTokens(longOne + " 5");
  ASSERT_EQ(t.size(), 3u);
  // Seventy sevens without a space come back as 63 and 7: the rest becomes a token of its own and
  // is not dropped.
  EXPECT_EQ(t[0], std::string(63, '7'));
  EXPECT_EQ(t[1], std::string(7, '7'));
  EXPECT_EQ(t[2], "5");
}

TEST(TraceText, AtFileNamesStayInTheHooksFolder) {
  for (const char* ok : {"ids.txt", "my values", "a.b.c", "COM0", "CONSOLE.txt", ""})
    EXPECT_EQ(refusedFileName(ok), "") << ok;
  for (const char* bad : {"..\\Torvalen.ini", "../x", "sub\\ids.txt", "sub/ids.txt", "C:ids.txt",
                          "C:\\Windows\\win.ini", "\\\\server\\share\\x", "ids.txt:stream", "..", "a..b",
                          "CON", "nul.txt", "Com1", "LPT9.log", "conin$"})
    EXPECT_NE(refusedFileName(bad), "") << bad;
}
