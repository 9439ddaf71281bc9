// The native-call language: tokens, readers, argument words, formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "consolelang.h"

using console::Tokens;

namespace {
// Special tokens as the console reads them, without a game: $1 is one
// stored result, &n a buffer address, me/veh the player's ped and vehicle,
// here a position.
bool fakeReader(const std::string& token, char letter, uint64_t out[2]) {
  // Matching is done on the upper-cased token, so me, Me and ME are the same.
  const std::string t = console::upper(token);
  // $1 answers for whatever letter is asked, and parseArgs decides what to make of it: the tests
  // below expect 0x1111 for i, 1 for b and a refusal for f.
  if (t == "$1") {
    out[0] = 0x1111;
    out[1] = 0x2222;
    return true;
  }
  // Valid for the untyped letter alone, which is why &0 given for an int ends in "can't read &0".
  // It fills one word and leaves out[1] as it was.
  if (letter == 'a' && (t == "&" || t == "&0")) {
    out[0] = 0xB0F0;
    return true;
  }
  if (letter == 'e' && t == "ME") {
    out[0] = 0x100000001ull;
    out[1] = 2;
    return true;
  }
  if (letter == 'v' && t == "HERE") {
    // Two floats share this word, x in the low half and y in the high half: 0x40800000 is 4 and
    // 0x40000000 is 2. The next word holds z, 0x41000000, which is 8.
    out[0] = 0x4000000040800000ull;
    out[1] = 0x41000000;
    return true;
  }
  // False claims nothing about the token: 12 is still read as a number by parseArgs, while veh2
  // for an entity ends in a refusal.
  return false;
}

struct Parsed {
  bool ok;
  std::vector<uint64_t> words;
  std::string error;
};
Parsed parse(const char* letters, const std::string& line) {
  Parsed p;
  // Reading starts at token 1, after the native's name, so each line in the tables needs a first
  // word; X stands there where the name doesn't matter.
  p.ok = console::parseArgs(letters, console::tokenize(line), 1, fakeReader, p.words, p.error);
  return p;
}
}  // namespace

TEST(Tokenize, SeparatorsQuotesAndCallForm) {
  EXPECT_EQ(console::tokenize("SET_CLOCK_TIME(12, 0, 0, false)"),
            (Tokens{"SET_CLOCK_TIME", "12", "0", "0", "false"}));
  EXPECT_EQ(console::tokenize("  a\tb  "), (Tokens{"a", "b"}));
  // The quotes stay in the token, so a later reader can tell quoted text from a bare word; blanks,
  // commas and brackets between them don't split.
  EXPECT_EQ(console::tokenize("x \"two words, (here)\" y"), (Tokens{"x", "\"two words, (here)\"", "y"}));
  // A quote inside a token starts quote mode without ending the token.
  EXPECT_EQ(console::tokenize("ab\"c d\"e f"), (Tokens{"ab\"c d\"e", "f"}));
  // An unclosed quote runs to the end of the line.
  EXPECT_EQ(console::tokenize("\"open, text"), (Tokens{"\"open, text"}));
  EXPECT_TRUE(console::tokenize(" ,() \t").empty());
}

// What follows the first tokens, as written: blanks, brackets and commas
// kept, the ends trimmed, double quotes taken out.
TEST(Tokenize, RestOfTheLineAsWritten) {
  struct Case {
    const char* line;
    // Counts tokens, not characters, and may exceed what the line has: "a b" gives an empty rest
    // after 5 and the whole line after 0.
    size_t after;
    const char* rest;
  } cases[] = {
      {"rpfmod install Better Horses (v1.2).zip", 2, "Better Horses (v1.2).zip"},
      {"rpfmod install \"Better Horses (v1.2).zip\"", 2, "Better Horses (v1.2).zip"},
      {"rpfmod uninstall Mod (1)", 2, "Mod (1)"},
      {"rpfmod install   C:\\My  Mods\\a,b.zip \t ", 2, "C:\\My  Mods\\a,b.zip"},
      {"rpfmod install \"C:\\My Mods\\x.zip\"", 2, "C:\\My Mods\\x.zip"},
      {"  rpfmod\tinstall x", 2, "x"},
      {"rpfmod install", 2, ""},
      {"rpfmod install   ", 2, ""},
      {"rpfmod install \"\"", 2, ""},
      {"a \"b c\" d e", 2, "d e"},  // a quoted token counts as one
      {"a b", 5, ""},
      {"a b", 0, "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(console::restAfter(c.line, c.after), c.rest) << c.line;
}

// Leading zeros don't mean octal, so 010 is ten. Negative numbers wrap to 64 bits, making -1 all
// ones. The largest value, 18446744073709551615, is accepted, and one more is refused rather than
// wrapped to 0.
TEST(Readers, Integers) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"010", true, 10},
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"-1", true, ~0ull},
      {"-0x10", true, (uint64_t)-16},
      {"18446744073709551615", true, ~0ull},
      {"0xFFFFFFFFFFFFFFFF", true, ~0ull},
      {"18446744073709551616", false, 0},
      {"0x10000000000000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"12a", false, 0},
      {"+5", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so an accepted "0" shows that parseInt wrote it. After a
    // refusal v isn't checked, and callers shouldn't rely on it.
    uint64_t v = 12345;
    EXPECT_EQ(console::parseInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// One trailing f or F is allowed after a number: 1.5f passes, but 1.5ff and a lone f don't.
TEST(Readers, FloatsAndBools) {
  float f = 0;
  EXPECT_TRUE(console::parseFloat("1.5", f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(console::parseFloat("1.5f", f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(console::parseFloat("-2E3F", f));
  EXPECT_EQ(f, -2000.0f);
  // Hexadecimal float notation: 1 times 2 to the power 4, so 16.
  EXPECT_TRUE(console::parseFloat("0x1p4", f));
  EXPECT_EQ(f, 16.0f);
  EXPECT_TRUE(console::parseFloat("inf", f));
  EXPECT_TRUE(std::isinf(f));
  // Acceptance is all that is checked here, because a NaN compares unequal even to itself.
  EXPECT_TRUE(console::parseFloat("nan", f));
  for (const char* bad : {"", "f", "1.5ff", "1.5x", "abc", "1e"}) EXPECT_FALSE(console::parseFloat(bad, f)) << bad;

  // Neither 0 nor 1, so the first check can't pass on a value parseBool left untouched.
  uint64_t b = 9;
  for (const char* t : {"TRUE", "true", "On", "yes", "1"}) {
    ASSERT_TRUE(console::parseBool(t, b)) << t;
    EXPECT_EQ(b, 1u) << t;
  }
  for (const char* t : {"false", "OFF", "no", "0"}) {
    ASSERT_TRUE(console::parseBool(t, b)) << t;
    EXPECT_EQ(b, 0u) << t;
  }
  for (const char* t : {"2", "", "yess", "t"}) EXPECT_FALSE(console::parseBool(t, b)) << t;
}

TEST(Readers, TextHashIsJenkinsOneAtATimeOfLowerCase) {
  EXPECT_EQ(console::textHash("adder"), 0xB779A091u);  // the game's well-known key of this model name
  EXPECT_EQ(console::textHash("ADDER"), 0xB779A091u);
  EXPECT_EQ(console::textHash("a"), 0xCA2E9442u);
  EXPECT_EQ(console::textHash(""), 0u);
}

// Letters differ in how many tokens they take and words they give: i, h, b, f and a turn one token
// into one word, e turns one into two, and v turns three numbers, or one special token, into two.
// So "vf" reads four numbers and yields three words.
TEST(Args, TypedLettersGiveTheirWords) {
  struct Case {
    const char* letters;
    const char* line;
    // Width depends on the letter. For i the low 32 bits are kept, so 0x1122334455 becomes
    // 0x22334455. For h that value stays whole, yet -1 becomes 0xFFFFFFFF. For a, -1 fills all 64
    // bits. In "1 2 3" for v, the first word holds 2 above 1 (0x40000000 and 0x3F800000) and the
    // second holds 3.
    std::vector<uint64_t> words;
  } cases[] = {
      {"i", "X -1", {0xFFFFFFFFull}},
      {"i", "X 0x1122334455", {0x22334455ull}},
      {"i", "X true", {1}},
      {"i", "X $1", {0x1111}},
      {"h", "X 0x1122334455", {0x1122334455ull}},
      {"h", "X -1", {0xFFFFFFFFull}},
      {"h", "X \"Adder\"", {0xB779A091ull}},
      {"h", "X \"adder\"", {0xB779A091ull}},
      {"b", "X 5", {1}},
      {"b", "X off", {0}},
      {"b", "X $1", {1}},
      {"f", "X 1.5", {0x3FC00000ull}},
      {"f", "X 2", {0x40000000ull}},
      {"e", "X 1a2b:3c4d", {0x1A2B, 0x3C4D}},
      {"e", "X none", {0, 0}},
      {"e", "X NULL", {0, 0}},
      {"e", "X 0", {0, 0}},
      {"e", "X me", {0x100000001ull, 2}},
      {"e", "X zz:1", {0, 1}},
      {"v", "X 1 2 3", {0x400000003F800000ull, 0x40400000ull}},
      {"v", "X here", {0x4000000040800000ull, 0x41000000ull}},
      {"a", "X 1.5", {0x3FC00000ull}},
      {"a", "X 1.5f", {0x3FC00000ull}},
      {"a", "X 2f", {0x40000000ull}},
      {"a", "X 0x1f", {31}},
      {"a", "X 010", {10}},
      {"a", "X true", {1}},
      {"a", "X -1", {~0ull}},
      {"a", "X &", {0xB0F0}},
      {"a", "X &0", {0xB0F0}},
      {"a", "X \"a\"", {0xCA2E9442ull}},
      {"iiib", "SET_CLOCK_TIME 12 0 0 false", {12, 0, 0, 0}},
      {"eb", "GET_ENTITY_COORDS me false", {0x100000001ull, 2, 0}},
      {"vf", "X 1 2 3 4", {0x400000003F800000ull, 0x40400000ull, 0x40800000ull}},
      {"", "X", {}},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.letters, c.line);
    EXPECT_TRUE(p.ok) << c.line << ": " << p.error;
    EXPECT_EQ(p.words, c.words) << c.letters << " " << c.line;
  }
}

// The number in a message counts arguments, not tokens. With "iv" and "1 2 3" the int takes the 1,
// two tokens are left for the vector3, and so argument 2 is the one refused. Tokens left over once
// the letters are served are refused too, not ignored.
TEST(Args, RefusalsNameTheArgument) {
  struct Case {
    const char* letters;
    const char* line;
    const char* error;
  } cases[] = {
      {"iiib", "SET_CLOCK_TIME 12 0 0", "missing argument 4 (bool); expected 4 arguments"},
      {"e", "X", "missing argument 1 (entity); expected 1 arguments"},
      {"iv", "X 1 2 3", "argument 2 is a vector3: x y z, here or $n"},
      {"v", "X 1 y 3", "argument 1 is a vector3: x y z, here or $n"},
      {"f", "X $1", "argument 1 (float): can't read $1"},
      {"i", "X abc", "argument 1 (int): can't read abc"},
      {"i", "X &0", "argument 1 (int): can't read &0"},
      {"e", "X veh2", "argument 1 (entity): can't read veh2"},
      {"a", "X 1.5.5", "argument 1 (any): can't read 1.5.5"},
      {"", "X 1", "too many arguments: expected 0"},
      {"ib", "X 1 true 3", "too many arguments: expected 2"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.letters, c.line);
    EXPECT_FALSE(p.ok) << c.line;
    EXPECT_EQ(p.error, c.error) << c.letters << " " << c.line;
  }
}

TEST(Format, ValuesByLetter) {
  const uint64_t coords[2] = {0x4000000040800000ull, 0x41000000ull};  // 4, 2, 8
  EXPECT_EQ(console::formatValuesWith("v", coords, 2, nullptr), "(4.00, 2.00, 8.00)");
  const uint64_t e[2] = {0x100000001ull, 2};
  EXPECT_EQ(console::formatValuesWith("e", e, 2, nullptr), "entity 100000001:2");
  const uint64_t zero[2] = {0, 0};
  EXPECT_EQ(console::formatValuesWith("e", zero, 2, nullptr), "none");
  // Each word is cut to its type: 0xFFFFFFFF reads as the signed int -1, and 0x100000000 is false
  // because its low 32 bits are zero. A hash above 32 bits is printed with 16 digits, a smaller
  // one with 8.
  const uint64_t w[4] = {0xFFFFFFFFull, 0x3FC00000ull, 0x1122334455ull, 0x100000000ull};
  EXPECT_EQ(console::formatValuesWith("ifhb", w, 4, nullptr), "-1, 1.5, 0x0000001122334455, false");
  const uint64_t small[1] = {0xABCD};
  EXPECT_EQ(console::formatValuesWith("h", small, 1, nullptr), "0x0000ABCD");
  // A count that does not match the letters, and "cN", format each word untyped.
  EXPECT_EQ(console::formatValuesWith("v", coords, 1, nullptr), "0x4000000040800000");
  // Untyped cells are shown by their size and look: 5 and 65535 in decimal, larger ones in hex,
  // with a float guess where the bits make a plausible one, as 0x3FC00000 does for 1.5.
  const uint64_t cells[4] = {5, 0xFFFF, 0x3FC00000ull, 0x123456789ull};
  EXPECT_EQ(console::formatValuesWith("c4", cells, 4, nullptr), "5, 65535, 0x3FC00000 (1.5f?), 0x123456789");
  EXPECT_EQ(console::formatValuesWith("", nullptr, 0, nullptr), "");
}

TEST(Format, AnyShowsTextBehindAnAddress) {
  // Being static, the map can be used in the lambda without a capture, so the lambda still
  // converts to a plain function pointer.
  static const std::map<uint64_t, std::string> memory = {{0x20000, "hello"}};
  auto reader = [](uint64_t a, char* buf, uint64_t size) {
    auto it = memory.find(a);
    // False stands for an address that can't be read; the formatter then shows the number without
    // text.
    if (it == memory.end()) return false;
    snprintf(buf, size, "%s", it->second.c_str());
    return true;
  };
  EXPECT_EQ(console::formatAnyWith(0x20000, reader), "0x20000 \"hello\"");
  EXPECT_EQ(console::formatAnyWith(0x20001, reader), "0x20001");  // 0x20001 as a float is tiny
  // With no text at the address, the bits are tried as a float: 0x447A0000 is 1000, and the
  // question mark says it is a guess.
  EXPECT_EQ(console::formatAnyWith(0x447A0000, reader), "0x447A0000 (1000f?)");
  EXPECT_EQ(console::formatAnyWith(0x7F800000, reader), "0x7F800000");  // infinity is no float guess
  EXPECT_EQ(console::formatAnyWith(0x4B189680, reader), "0x4B189680");  // 10000000 is not below the limit
  // The low half is again 1000 as a float, but the value doesn't fit in 32 bits, so no guess is
  // added.
  EXPECT_EQ(console::formatAnyWith(0x1447A0000ull, reader), "0x1447A0000");
}

// Letters become type names one by one, and one without a name of its own, such as x, shows as
// any. A "cN" result prints as N cells, and an empty result drops the arrow.
TEST(Signature, OneLineForm) {
  NativeInfo coords{1, "GET_ENTITY_COORDS", "eb", "v", "inferred-high"};
  EXPECT_EQ(console::nativeSignature(&coords), "GET_ENTITY_COORDS(entity, bool) -> vector3  [inferred-high]");
  NativeInfo echo{2, "TEST_ECHO", "", "c16", "test"};
  EXPECT_EQ(console::nativeSignature(&echo), "TEST_ECHO() -> 16 cells  [test]");
  NativeInfo none{3, "SET_X", "iaxh", "", "low"};
  EXPECT_EQ(console::nativeSignature(&none), "SET_X(int, any, any, hash)  [low]");
}

TEST(Text, CopyCutsAtCharacterBoundaries) {
  char buf[8];
  // Filled with a visible letter so that a missing terminator would show in the comparison below.
  memset(buf, 'z', sizeof buf);
  // The size includes the NUL: 3 leaves two bytes for text, enough for a and half of the two-byte
  // character, so that character is left out whole. With 4 it fits.
  console::copyUtf8(buf, 3, "a\xC3\xA9");
  EXPECT_STREQ(buf, "a");
  console::copyUtf8(buf, 4, "a\xC3\xA9");
  EXPECT_STREQ(buf, "a\xC3\xA9");
  console::copyUtf8(buf, 1, "abc");
  EXPECT_STREQ(buf, "");
  console::copyUtf8(buf, 4, "\xE2\x82\xAC\xE2\x82\xAC");  // room for one 3-byte character and the NUL
  EXPECT_STREQ(buf, "\xE2\x82\xAC");
  // With size 0 there is no room even for the NUL, so this marker must survive the call.
  buf[0] = 'q';
  console::copyUtf8(buf, 0, "abc");
  EXPECT_EQ(buf[0], 'q');
  console::copyUtf8(nullptr, 5, "abc");  // nothing happens
}

// A wait line is the word wait in either case plus exactly one integer, read as parseInt would, so
// 0x10 is 16 milliseconds. Anything else is refused, including a comment line that merely contains
// the word, because the first token decides.
TEST(Text, WaitLines) {
  uint64_t ms = 0;
  EXPECT_TRUE(console::waitLine(console::tokenize("wait 2000"), ms));
  EXPECT_EQ(ms, 2000u);
  EXPECT_TRUE(console::waitLine(console::tokenize("WAIT 0x10"), ms));
  EXPECT_EQ(ms, 16u);
  for (const char* l : {"wait", "wait x", "wait 1 2", "waits 5", "# wait 5"})
    EXPECT_FALSE(console::waitLine(console::tokenize(l), ms)) << l;
}
