/*
 * Checks the text helpers with fixed inputs: splitting, trimming, case mapping, sort keys, UTF-8
 * lengths and cuts, and formatting into a limited length. Most inputs sit on an edge, such as a
 * character across the limit or a last line without its line feed. Non-ASCII characters are
 * spelled as bytes, so the byte counts can be read from the test. The folding and sorting tests
 * are built on Windows alone.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "core/format.h"
#include "core/text.h"

using util::split;

TEST(Text, SplitKeepsEmptyFields) {
  // The number of fields is the number of commas plus one, so even an empty text has one empty
  // field.
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {""}},
      {",", {"", ""}},
      {"a,,b,", {"a", "", "b", ""}},
      {"abc", {"abc"}},
      {",a", {"", "a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text, ','), c.fields) << c.text;
    const std::vector<std::string_view> views = util::splitViews(c.text, ',');
    // Copied into strings for the comparison; the views themselves point into the case's text,
    // which outlives them.
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields) << "views of " << c.text;
  }
}

TEST(Text, TrimRemovesOnlyBlanksTabsCrLf) {
  EXPECT_EQ(util::trim(" \t\r\n"), "");
  EXPECT_EQ(util::trim("\t a b \r\n"), "a b");
  EXPECT_EQ(util::trim("\va\v"), "\va\v");  // vertical tab is not trimmed
  const std::string text = "  a b\t";
  const std::string_view v = util::trimView(text);
  EXPECT_EQ(v, "a b");
  // Two blanks are skipped, so the view starts two bytes into the text. It is valid only as long
  // as the text is.
  EXPECT_EQ(v.data(), text.data() + 2) << "a view into the text, not a copy";
}

TEST(Text, CaseMappingIsAsciiOnly) {
  // Bytes from 0x80 up pass unchanged, so a multi-byte character can't be damaged by the mapping.
  EXPECT_EQ(util::toLower("AbC\xC3\x84z"), "abc\xC3\x84z");  // Ä stays
  EXPECT_EQ(util::toUpper("abc\xC3\xA4Z"), "ABC\xC3\xA4Z");  // ä stays
}

#ifdef _WIN32
// Search and sort fold case beyond ASCII, the same way in every language.
TEST(Text, FoldCaseLowersEveryLetter) {
  // Some literals are split in two because a hex escape runs on through every hex digit: without
  // the split, the b and e of "ber" would become part of the escape before them.
  const struct {
    const char *in, *out;
  } cases[] = {
      {"God Mode", "god mode"},
      {"\xD0\x9D\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7\xD0\xB2\xD0\xB8\xD0\xBC\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C",  // Неуязвимость
       "\xD0\xBD\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7\xD0\xB2\xD0\xB8\xD0\xBC\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C"},
      {"\xC3\x9C" "ber Alles", "\xC3\xBC" "ber alles"},                    // Über
      {"\xC5\xBB\xC3\x93\xC5\x81W", "\xC5\xBC\xC3\xB3\xC5\x82w"},          // ŻÓŁW
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                          // ÉTÉ
      {"\xC3\x87" "ARSI", "\xC3\xA7" "arsi"},                              // ÇARSI
      {"\xCE\xA3\xCE\x95", "\xCF\x83\xCE\xB5"},                            // ΣΕ
      {"", ""},
      {"\xFF" "AB\xC3", "\xFF" "ab\xC3"},  // no UTF-8: ASCII letters only
  };
  for (const auto& c : cases) EXPECT_EQ(util::foldCase(c.in), c.out) << c.in;
}

// Each list sorted by its key comes out in alphabet order, whatever the case
// or accent of its first letter.
TEST(Text, SortKeyOrdersByTheAlphabet) {
  // Each list stands in the order wanted.
  const std::vector<std::vector<std::string>> lists = {
      {"Apfel", "\xC3\x89te Bar", "Zollamt"},                      // Éte between A and Z
      {"eta", "\xC3\x89te", "\xC3\xBC" "ber", "Zoll"},           // éte, über before Z
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Mleko", "\xC5\xBB" "ar"},  // Łódź, Mleko, Żar
      {"\xD0\x90\xD0\xB1", "\xD0\xB1\xD0\xB0", "\xD0\x92\xD0\xB0"},  // Аб, ба, Ва
      {"Place 02", "Place 10", "place 11"},
  };
  for (const std::vector<std::string>& want : lists) {
    // The sort starts from the reversed list. As it is stable, two names with equal keys would
    // stay reversed and fail, so the keys have to differ as well as be in order.
    std::vector<std::string> got(want.rbegin(), want.rend());
    std::stable_sort(got.begin(), got.end(),
                     [](const std::string& a, const std::string& b) { return util::sortKey(a) < util::sortKey(b); });
    EXPECT_EQ(got, want);
  }
}
#endif

TEST(Text, Utf8LengthAndPrefix) {
  const std::string s = "\xC3\xA4" "bc";  // äbc
  // Counts characters, not bytes: the four bytes here are three characters.
  EXPECT_EQ(util::utf8Length(s), 3u);
  EXPECT_EQ(util::utf8Prefix(s, 0), "");
  EXPECT_EQ(util::utf8Prefix(s, 1), "\xC3\xA4");
  EXPECT_EQ(util::utf8Prefix(s, 2), "\xC3\xA4" "b");
  EXPECT_EQ(util::utf8Prefix(s, 3), s);
  // A count beyond the end gives the whole text.
  EXPECT_EQ(util::utf8Prefix(s, 99), s);
  EXPECT_EQ(util::utf8Length("\xE4\xB8\xAD\xF0\x9F\x98\x80"), 2u);  // 中 and an emoji
}

TEST(Text, Utf8CutFallsBackToCharacterBoundary) {
  const std::string euro = "\xE2\x82\xAC";   // 3 bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes
  // Here max counts bytes. "ab" and the euro sign take 5, so a limit of 4 or 3 falls back to the 2
  // bytes before the sign.
  struct Case {
    std::string text;
    size_t max;
    std::string want;
  } cases[] = {
      {"ab" + euro, 4, "ab"},
      {"ab" + euro, 5, "ab" + euro},
      {"ab" + euro, 3, "ab"},
      {"a" + emoji + "b", 4, "a"},
      {"a" + emoji + "b", 5, "a" + emoji},
      {"abc", 2, "ab"},
      {"\xC3\xA4\xC3\xA4", 3, "\xC3\xA4"},
  };
  for (const Case& c : cases) EXPECT_EQ(util::utf8Cut(c.text, c.max), c.want) << c.max;
}

TEST(Text, SplitLinesHandlesBomCrLfAndFinalLine) {
  const std::vector<std::string> want = {"a=1", "", "b=2"};
  EXPECT_EQ(util::splitLines("a=1\n\nb=2\n"), want);
  EXPECT_EQ(util::splitLines("\xEF\xBB\xBF" "a=1\r\n\r\nb=2"), want);
  // The last line loses its CR even with no line feed after it.
  EXPECT_EQ(util::splitLines("a=1\r\n\nb=2\r"), want);
  // An empty text has no lines, while a lone line feed below ends one empty line.
  EXPECT_TRUE(util::splitLines("").empty());
  EXPECT_EQ(util::splitLines("x\r\r\n"), std::vector<std::string>{"x\r"});  // one CR removed
  EXPECT_EQ(util::splitLines("\n"), std::vector<std::string>{""});
  EXPECT_EQ(util::splitLines("a\n\r"), (std::vector<std::string>{"a", ""}));  // a last line of one CR
}

TEST(Format, NullAndLongOutput) {
  EXPECT_EQ(util::format(nullptr), "");
  std::string big(3000, 'x');
  std::string out = util::format("%s", big.c_str());
  // Output is limited to 1023 bytes and the rest is dropped without a sign.
  EXPECT_EQ(out, big.substr(0, 1023));
  EXPECT_EQ(util::format("%d-%s", 7, "a"), "7-a");
}

TEST(Format, CutNeverSplitsACharacter) {
  // 1022 ASCII bytes, then a 3-byte character across the 1023-byte limit.
  std::string text = std::string(1022, 'a') + "\xE2\x82\xAC" "tail";
  std::string out = util::format("%s", text.c_str());
  EXPECT_EQ(out, std::string(1022, 'a'));
  text = std::string(1020, 'a') + "\xE2\x82\xAC" "tail";
  // 1020 + 3 is exactly 1023, so the character still fits.
  EXPECT_EQ(util::format("%s", text.c_str()), std::string(1020, 'a') + "\xE2\x82\xAC");
}
