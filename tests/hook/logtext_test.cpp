/*
 * Checks the two renderings of a log line, whole into a file and cut to 2047 bytes in memory, and
 * the numbered store of recent lines. The helper both runs the two renderings over one argument
 * list, and fileText reads back what reached the file. The store belongs to the whole process, so
 * its test counts on no line having been kept before it runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "logtext.h"

namespace {
// The two passes of one log line over the same arguments.
std::string both(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string kept = logtext::format(fmt, ap);
  // Both calls use the ap of one va_start, so this one prints the right values only if format left
  // ap unmoved.
  logtext::writeLine(f, "[stamp] ", fmt, ap);
  va_end(ap);
  return kept;
}

std::string fileText(FILE* f) {
  std::string s;
  // A stream just written to must be repositioned before it is read; rewind does that and goes
  // back to the first byte.
  rewind(f);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}
}  // namespace

TEST(LogText, BothPassesSeeTheSameArguments) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::string kept = both(f, "%s %d %s %llX %s %d %s", "alpha", 42, "beta", 0xABCDEFull, "gamma", -7, "delta");
  EXPECT_EQ(kept, "alpha 42 beta ABCDEF gamma -7 delta");
  EXPECT_EQ(fileText(f), "[stamp] alpha 42 beta ABCDEF gamma -7 delta\n");
  fclose(f);
}

TEST(LogText, LongLineIsWholeInTheFileAndCutInMemory) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::string big(3000, 'x');
  big += "END";
  std::string kept = both(f, "%s", big.c_str());
  EXPECT_EQ(kept.size(), 2047u);
  EXPECT_EQ(kept, big.substr(0, 2047));
  EXPECT_EQ(fileText(f), "[stamp] " + big + "\n");
  fclose(f);
}

TEST(LogText, TheCutKeepsWholeCharacters) {
  // A character of 2, 3 or 4 bytes starting at each place near the cut:
  // whole when it fits before it, else left out with all its bytes.
  const std::string chars[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  for (const std::string& c : chars)
    for (size_t at = 2047 - 5; at < 2047; ++at) {
      const std::string text = std::string(at, 'x') + c + std::string(100, 'y');
      const std::string kept = both(f, "%s", text.c_str());
      // A 3-byte character at 2044 ends at 2047 and stays; at 2045 it would end at 2048, so only
      // the 2045 x's are kept.
      const bool fits = at + c.size() <= 2047;
      EXPECT_EQ(kept, fits ? text.substr(0, 2047) : std::string(at, 'x')) << c.size() << " bytes at " << at;
    }
  fclose(f);
}

TEST(LogText, KeepsTheLast512NumberedLines) {
  for (int i = 1; i <= 600; ++i) logtext::keep("line " + std::to_string(i));
  std::vector<logtext::Line> all;
  EXPECT_EQ(logtext::since(0, all), 600u);
  ASSERT_EQ(all.size(), 512u);
  // Of 600 lines the last 512 remain, so the oldest number is 600 - 512 + 1 = 89.
  EXPECT_EQ(all.front().seq, 89u);
  EXPECT_EQ(all.front().text, "line 89");
  EXPECT_EQ(all.back().seq, 600u);

  std::vector<logtext::Line> recent;
  // The first argument is the last number already seen: 595 yields 596 to 600, and the newest
  // number comes back for the next call.
  EXPECT_EQ(logtext::since(595, recent), 600u);
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_EQ(recent[0].seq, 596u);
  EXPECT_EQ(recent[4].text, "line 600");

  std::vector<logtext::Line> none;
  EXPECT_EQ(logtext::since(600, none), 600u);
  EXPECT_TRUE(none.empty());
}
