// Command-line quoting, the output's bound and buffer copies (host and Windows).
#include <gtest/gtest.h>

#include <string>

#include "hook/overlay/rpfmodtext.h"

namespace {
TEST(AppendArg, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const wchar_t* arg;
    const wchar_t* want;
  } cases[] = {
      {L"plain", L"plain"},
      {L"C:\\a\\b\\", L"C:\\a\\b\\"},  // no blank: backslashes stay as they are
      {L"", L"\"\""},
      {L"a b", L"\"a b\""},
      {L"tab\there", L"\"tab\there\""},
      {L"line\nfeed", L"\"line\nfeed\""},
      {L"v\vt", L"\"v\vt\""},
      {L"a\"b", L"\"a\\\"b\""},
      {L"my mod\\", L"\"my mod\\\\\""},               // a closing run is doubled
      {L"my mod\\\\", L"\"my mod\\\\\\\\\""},
      {L"x \\\"y", L"\"x \\\\\\\"y\""},               // a run before a quote: twice plus one
      {L"a\\b c", L"\"a\\b c\""},                     // a run before anything else: unchanged
      {L"\\\\server\\share dir\\", L"\"\\\\server\\share dir\\\\\""},
      {L"\"", L"\"\\\"\""},
  };
  for (const Case& c : cases) {
    std::wstring line;
    rpfmod::appendArg(line, c.arg);
    EXPECT_EQ(line, c.want) << testing::PrintToString(std::wstring(c.arg));
  }
}

TEST(AppendArg, SeparatesByOneBlank) {
  std::wstring line;
  rpfmod::appendArg(line, L"tool.exe");
  rpfmod::appendArg(line, L"");
  rpfmod::appendArg(line, L"mod");
  EXPECT_EQ(line, L"tool.exe \"\" mod");
}

TEST(KeepTail, CutsAtACharacter) {
  std::string s = "abc";
  rpfmod::keepTail(s, 3);
  EXPECT_EQ(s, "abc");
  rpfmod::keepTail(s, 2);
  EXPECT_EQ(s, "bc");

  // "\xE2\x82\xAC" is one three-byte character: a cut into it moves past it.
  std::string euro = "x\xE2\x82\xAC" "yz";
  std::string t = euro;
  rpfmod::keepTail(t, 4);  // the cut falls on \x82
  EXPECT_EQ(t, "yz");
  t = euro;
  rpfmod::keepTail(t, 5);  // the cut falls on \xE2, a lead byte
  EXPECT_EQ(t, "\xE2\x82\xAC" "yz");

  std::string big(300000, 'a');
  big += "end";
  rpfmod::keepTail(big, 262144);
  EXPECT_EQ(big.size(), 262144u);
  EXPECT_EQ(big.substr(big.size() - 3), "end");
}

TEST(CopyOut, CutsWithoutSplittingACharacter) {
  const std::string text = "ab\xC3\xA9" "cd";  // a, b, é, c, d: 6 bytes
  char buf[16];
  struct Case {
    int size;
    const char* want;
  } cases[] = {{1, ""}, {2, "a"}, {3, "ab"}, {4, "ab"}, {5, "ab\xC3\xA9"}, {7, "ab\xC3\xA9" "cd"}, {16, "ab\xC3\xA9" "cd"}};
  for (const Case& c : cases) {
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(rpfmod::copyOut(text, buf, c.size), 6);
    EXPECT_STREQ(buf, c.want) << "size " << c.size;
  }
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(rpfmod::copyOut(text, buf, 0), 6);
  EXPECT_EQ(rpfmod::copyOut(text, buf, -5), 6);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(rpfmod::copyOut(text, nullptr, 10), 6);
}
}  // namespace
