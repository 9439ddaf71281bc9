// Pattern texts, the longest fixed run, the search and the service's texts.
#include <gtest/gtest.h>

#include "patterntext.h"

using namespace patterntext;

// The strict form takes two-digit bytes and lone "?" signs, separated by spaces in any number; a
// wildcard is stored as -1. Each refused text must also empty p, which still holds six entries
// from the good parse when the loop starts.
TEST(PatternText, ParsesTheScannerSyntax) {
  Pattern p;
  ASSERT_TRUE(parse("  48 8b ?  05   ? C3 ", &p));
  EXPECT_EQ(p, (Pattern{0x48, 0x8B, -1, 0x05, -1, 0xC3}));
  struct Bad {
    const char* text;
  } bad[] = {{""}, {"   "}, {"4"}, {"48 8"}, {"488B"}, {"??"}, {"48 GG"}, {"48\t8B"}, {"48 ?? 8B"}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(parse(b.text, &p)) << b.text;
    EXPECT_TRUE(p.empty()) << b.text;
  }
  EXPECT_FALSE(parse(nullptr, &p));
}

// rewrite turns the looser plugin spelling into scanner text, with a space after each element, and
// counts the fixed bytes. out and fixed start as "junk" and -1, so a refusal that left them
// untouched would fail here. Empty input is accepted with a count of 0.
TEST(PatternText, RewritesPatternFindSyntax) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
    int fixed;
  } cases[] = {
      {"48 8B ?? 05", true, "48 8B ? 05 ", 3},
      {"48 8B ? 05", true, "48 8B ? 05 ", 3},
      {"488B??05", true, "48 8B ? 05 ", 3},
      {"48 ??? 05", true, "48 ? ? 05 ", 2},  // "??" then "?"
      {"  aB cd  ", true, "aB cd ", 2},
      {"48 8B 0", false, "", 0},  // ends in a single digit
      {"48 8 B", false, "", 0},
      {"48 zz", false, "", 0},
      {"48\t8B", false, "", 0},
      {"", true, "", 0},
  };
  for (const Case& c : cases) {
    std::string out = "junk";
    int fixed = -1;
    EXPECT_EQ(rewrite(c.in, &out, &fixed), c.ok) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(fixed, c.fixed) << c.in;
  }
  // Both wildcard spellings give one scanner text.
  std::string a, b;
  int n;
  rewrite("41 57 ?? ?? 56", &a, &n);
  rewrite("41 57 ? ? 56", &b, &n);
  EXPECT_EQ(a, b);
}

TEST(PatternText, PatternFindTextLimits) {
  std::string out, bytes256, bytes257;
  for (int i = 0; i < 256; ++i) bytes256 += "AB ";
  bytes257 = bytes256 + "CD";
  EXPECT_TRUE(findText(bytes256.c_str(), &out));
  EXPECT_EQ(out.size(), 768u);
  EXPECT_FALSE(findText(bytes257.c_str(), &out));  // 771 characters
  EXPECT_TRUE(findText("?? 41 57 ?? 41 56", &out));
  EXPECT_FALSE(findText("41 ?? 57 ?? 41", &out));  // 3 fixed bytes
  EXPECT_FALSE(findText("41 57 41 56 4", &out));
  EXPECT_FALSE(findText(nullptr, &out));
  // This text has its four fixed bytes, so only its length of 772 characters can get it refused.
  std::string wild;
  for (int i = 0; i < 380; ++i) wild += "? ";
  EXPECT_FALSE(findText((wild + "41 57 41 56").c_str(), &out));  // 760 + 12 characters
}

// The run is what search looks for first, so its offset must be exact: in the first case 3, 4, 5
// start at index 3. A pattern of wildcards alone gives length 0, and its offset is left unchecked.
TEST(PatternText, LongestRunIsTheFirstOfTheLongest) {
  struct Case {
    Pattern p;
    size_t offset, length;
  } cases[] = {
      {{1, 2, -1, 3, 4, 5, -1, 6}, 3, 3},
      {{1, 2, -1, 3, 4}, 0, 2},  // equal runs: the first
      {{-1, -1, 7}, 2, 1},
      {{-1, -1}, 0, 0},
  };
  for (const Case& c : cases) {
    patterntext::Run r = longestRun(c.p);
    EXPECT_EQ(r.length, c.length);
    if (c.length) EXPECT_EQ(r.offset, c.offset);
  }
}

namespace {
std::vector<size_t> find(const std::vector<uint8_t>& data, const char* text, size_t max = kMaxMatches) {
  Pattern p;
  EXPECT_TRUE(parse(text, &p)) << text;
  std::vector<size_t> out;
  search(data.data(), data.size(), p, longestRun(p), max, &out);
  return out;
}
}  // namespace

TEST(PatternText, SearchChecksEveryFixedByteAroundTheRun) {
  //                           0     1     2     3     4     5     6     7     8     9
  std::vector<uint8_t> data = {0xAA, 0x11, 0x22, 0x33, 0x44, 0xAA, 0x99, 0x22, 0x33, 0x44,
                               0xAB, 0x00, 0x22, 0x33, 0x44, 0xAA};
  // The run 22 33 44 occurs at 2, 7 and 12; "AA ?" must precede it.
  EXPECT_EQ(find(data, "AA ? 22 33 44"), (std::vector<size_t>{0, 5}));
  // A candidate start before the range, or an end past it, is no match.
  EXPECT_EQ(find(data, "? ? ? 22 33 44"), (std::vector<size_t>{4, 9}));
  // Both hits end in AA; the run at 7 is followed by AB and drops out. With a trailing "?" the
  // pattern needs five bytes, and from 12 that would end at 17, past the 16 there are.
  EXPECT_EQ(find(data, "22 33 44 AA"), (std::vector<size_t>{2, 12}));
  EXPECT_EQ(find(data, "22 33 44 AA ?"), (std::vector<size_t>{2}));
  // Overlapping occurrences are all seen.
  std::vector<uint8_t> ones(8, 0x90);
  // Five bytes fit into eight at 8 - 5 + 1 = 4 places, and each of them overlaps the next.
  EXPECT_EQ(find(ones, "90 90 90 90 90"), (std::vector<size_t>{0, 1, 2, 3}));
  // Only wildcards: every place it fits.
  EXPECT_EQ(find(std::vector<uint8_t>(4, 1), "? ?"), (std::vector<size_t>{0, 1, 2}));
}

TEST(PatternText, SearchStopsAtTheLimit) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 20; ++i) data.insert(data.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
  EXPECT_EQ(find(data, "DE AD BE EF").size(), 16u);
  EXPECT_EQ(find(data, "DE AD BE EF", 3), (std::vector<size_t>{0, 5, 10}));
}

TEST(PatternText, ServiceTexts) {
  EXPECT_EQ(missingText({}), "");
  EXPECT_EQ(missingText({"young_space", "old_space"}),
            "off: engine pattern young_space, old_space not found in this game (see Torvalen.log)");
  EXPECT_EQ(report(7, 7, {}), "7 of 7 engine patterns resolved");
  EXPECT_EQ(report(5, 7, {"pin", "autosave_job"}), "5 of 7 engine patterns resolved; not found: pin, autosave_job");
  // The flag stands for a match whose target was rejected. A count of 16 is written "16+" because
  // the search stops there and more matches may exist.
  EXPECT_EQ(reason(0, false), "not found");
  EXPECT_EQ(reason(2, false), "2 matches, not one");
  EXPECT_EQ(reason(16, false), "16+ matches, not one");
  EXPECT_EQ(reason(1, true), "its target is outside the game image");
}

// Against a plain position-by-position match, on small alphabets where runs
// occur often, at every length around the 16-byte blocks.
TEST(PatternText, SearchAgreesWithAPlainScan) {
  // The fixed seed makes every run generate the same rounds, so a failing round number can be
  // reproduced. The shift drops the low bits, which repeat after short periods in this kind of
  // generator.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> data(next() % 80);
    for (uint8_t& b : data) b = (uint8_t)(0xA0 + next() % 2);
    Pattern p(1 + next() % 6);
    for (int& v : p) v = next() % 4 == 0 ? -1 : (int)(0xA0 + next() % 2);
    // A pattern that came out as wildcards only gets one fixed byte, so each round has a run to
    // search for.
    if (longestRun(p).length == 0) p[next() % p.size()] = 0xA1;
    const size_t max = 1 + next() % 20;
    std::vector<size_t> want;
    // Written as a sum because data may be shorter than the pattern, even empty, and an unsigned
    // subtraction would wrap around.
    for (size_t s = 0; s + p.size() <= data.size() && want.size() < max; ++s) {
      bool ok = true;
      for (size_t k = 0; k < p.size(); ++k) ok = ok && (p[k] < 0 || data[s + k] == p[k]);
      if (ok) want.push_back(s);
    }
    std::vector<size_t> got;
    search(data.data(), data.size(), p, longestRun(p), max, &got);
    ASSERT_EQ(got, want) << "round " << round;
  }
}
