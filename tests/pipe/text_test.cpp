// The pipe's wire format: request lines and JSON replies.
#include <gtest/gtest.h>

#include "pipetext.h"

namespace {
struct Fed {
  std::vector<pipe::Line> lines;
  std::string waiting;
};
// Feeds the chunks in order to one reader.
Fed feed(std::initializer_list<std::string> chunks) {
  pipe::LineReader r;
  Fed f;
  for (const std::string& c : chunks) r.feed(c.data(), c.size(), f.lines);
  f.waiting = r.waiting;
  return f;
}
std::vector<std::string> texts(const Fed& f) {
  std::vector<std::string> out;
  for (const auto& l : f.lines) out.push_back(l.tooLong ? "<too long>" : l.text);
  return out;
}
}  // namespace

TEST(PipeLines, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  EXPECT_EQ(texts(feed({"help\r\n"})), std::vector<std::string>{"help"});
  EXPECT_EQ(texts(feed({"help\n"})), std::vector<std::string>{"help"});
  EXPECT_EQ(texts(feed({"a\nb\r\n\n"})), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(texts(feed({"a\r\r\n"})), std::vector<std::string>{"a\r"});
  EXPECT_EQ(texts(feed({"he", "lp", "\n"})), std::vector<std::string>{"help"});
  const Fed partial = feed({"one\ntw"});
  EXPECT_EQ(texts(partial), std::vector<std::string>{"one"});
  EXPECT_EQ(partial.waiting, "tw");
}

TEST(PipeLines, LineLengthLimit) {
  const std::string max(4096, 'x');
  EXPECT_EQ(texts(feed({max + "\n"})), std::vector<std::string>{max});
  EXPECT_EQ(texts(feed({max + "\r\n"})), std::vector<std::string>{max});
  EXPECT_EQ(texts(feed({max + "x\n", "next\n"})), (std::vector<std::string>{"<too long>", "next"}));
}

TEST(PipeLines, AnOverLongLinesTailNeverRuns) {
  // More than 8192 bytes without a line feed are dropped; the rest of that
  // line up to its line feed goes too, and it is answered as too long.
  const std::string blanks(4096, ' ');
  const Fed f = feed({blanks, blanks, blanks, "help\n", "find x\n"});
  EXPECT_EQ(texts(f), (std::vector<std::string>{"<too long>", "find x"}));
  // Dropping keeps what waits bounded, however long the line.
  pipe::LineReader r;
  std::vector<pipe::Line> out;
  for (int i = 0; i < 100; ++i) {
    r.feed(blanks.data(), blanks.size(), out);
    EXPECT_LE(r.waiting.size(), pipe::kMaxWaiting);
  }
  r.feed("help\n", 5, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].tooLong);
  EXPECT_TRUE(r.waiting.empty());
}

TEST(PipeJson, StringsEscapeQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(pipe::jsonString("say \"a\\b\"\tc"), "\"say \\\"a\\\\b\\\"\\u0009c\"");
  EXPECT_EQ(pipe::jsonString(std::string("\x00\x01\x1f", 3)), "\"\\u0000\\u0001\\u001f\"");
  EXPECT_EQ(pipe::jsonString("\xC3\xA9\x7F\xFF"), "\"\xC3\xA9\x7F\xFF\"");  // other bytes pass unchanged
  EXPECT_EQ(pipe::jsonString(""), "\"\"");
}

TEST(PipeJson, Replies) {
  EXPECT_EQ(pipe::reply({}, true), "{\"ok\":true,\"lines\":[]}");
  EXPECT_EQ(pipe::reply({"a", "b\""}, false), "{\"ok\":false,\"lines\":[\"a\",\"b\\\"\"]}");
  EXPECT_STREQ(pipe::kTooLongReply, "{\"ok\":false,\"lines\":[\"a line is at most 4096 bytes\"]}");
}
