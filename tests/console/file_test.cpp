// TorvConsole.log and TorvConsole.run with the console's own script.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "fixture.h"
#include "harness.h"

namespace {
int stamp = 0;
std::wstring runPath() { return harness::folder() + L"\\TorvConsole.run"; }

// Writes the command file with a write time never used before.
void writeRun(const std::string& text) {
  FILE* f = _wfopen(runPath().c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  HANDLE h = CreateFileW(runPath().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  ULARGE_INTEGER u{{t.dwLowDateTime, t.dwHighDateTime}};
  u.QuadPart += (uint64_t)++stamp * 10000000ull;
  t = {u.LowPart, u.HighPart};
  SetFileTime(h, nullptr, nullptr, &t);
  CloseHandle(h);
}

std::string logText() { return harness::fileText(harness::folder() + L"\\TorvConsole.log"); }

std::vector<std::string> logLines() {
  std::istringstream in(logText());
  std::vector<std::string> out;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l.size() > 22 ? l.substr(22) : l);
  }
  return out;
}

int indexOf(const std::vector<std::string>& v, const std::string& s, int from = 0) {
  for (int i = from; i < (int)v.size(); ++i)
    if (v[(size_t)i] == s) return i;
  return -1;
}

bool shown(const std::string& text) {
  for (const auto& l : console::outputLines())
    if (l.text == text) return true;
  return false;
}

// Frames (about 5 ms apart) until the console shows text; the time it took, or -1.
int64_t framesUntil(const std::string& text, int64_t limitMs = 3000) {
  const uint64_t t0 = GetTickCount64();
  while (GetTickCount64() - t0 < (uint64_t)limitMs) {
    fixture::frame();
    if (shown(text)) return (int64_t)(GetTickCount64() - t0);
    Sleep(5);
  }
  return -1;
}

struct Files : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    fixture::frame();
  }
  void SetUp() override { console::clearOutput(); }
};
}  // namespace

TEST_F(Files, LogKeepsEveryLineStamped) {
  console::print("a line for the log");
  const std::string text = logText();
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] a line for the log\r\n)")))
      << text;
  const auto lines = logLines();
  ASSERT_FALSE(lines.empty());
  // Other tests print before the console's script starts (and the folder may hold earlier runs): the
  // welcome line as the first line of a run is shown end to end.
  EXPECT_GE(indexOf(lines, "Torvalen console: type help. Calls and results also go to TorvConsole.log."), 0);
}

TEST_F(Files, CommandFileRunsWithWaits) {
  writeRun("# first\r\nwait 400\r\n\r\n# second");  // CR LF lines, a blank one, no final line break
  const int64_t first = framesUntil("> # first");
  ASSERT_GE(first, 0);
  const int64_t second = framesUntil("> # second");
  ASSERT_GE(second, 0);
  EXPECT_GE(second, 380);
  EXPECT_FALSE(shown("> wait 400"));  // a wait line is not shown ...
  const auto log = logLines();
  const int changed = indexOf(log, "TorvConsole.run changed: 3 lines");
  ASSERT_GE(changed, 0);
  const int a = indexOf(log, "> # first", changed), w = indexOf(log, "> wait 400", changed),
            b = indexOf(log, "> # second", changed);
  EXPECT_LT(a, w);  // ... but the log holds its echo between the other two
  EXPECT_LT(w, b);
  EXPECT_GE(a, 0);
}

TEST_F(Files, WaitZeroOddWaitsAndRerun) {
  writeRun("wait 0\n# after zero\nwait\nwait x\nwait 1 2\n");
  ASSERT_GE(framesUntil("> # after zero"), 0);
  ASSERT_GE(framesUntil("> wait 1 2"), 0);
  for (const char* l : {"no native or command wait (help lists the commands)"}) EXPECT_TRUE(shown(l));
  int answered = 0;
  for (const auto& l : console::outputLines()) answered += l.text == "no native or command wait (help lists the commands)";
  EXPECT_EQ(answered, 3);
  // Saving the same text again runs it again.
  console::clearOutput();
  writeRun("wait 0\n# after zero\nwait\nwait x\nwait 1 2\n");
  EXPECT_GE(framesUntil("> # after zero"), 0);
}

TEST_F(Files, ChangeDuringAWaitDropsTheRest) {
  writeRun("# before\nwait 5000\n# never\n");
  ASSERT_GE(framesUntil("> # before"), 0);
  writeRun("# instead\n");
  EXPECT_GE(framesUntil("> # instead"), 0);
  for (int i = 0; i < 20; ++i) fixture::frame();
  EXPECT_FALSE(shown("> # never"));
}

TEST_F(Files, TwoSavesWithinALookAreReadOnce) {
  writeRun("# old\n");
  writeRun("# new\n");
  ASSERT_GE(framesUntil("> # new"), 0);
  for (int i = 0; i < 40; ++i) {
    fixture::frame();
    Sleep(5);
  }
  EXPECT_FALSE(shown("> # old"));
}

TEST_F(Files, LongLinesArriveWhole) {
  const std::string note = "# " + std::string(2998, 'x');
  writeRun(note + "\n");
  ASSERT_GE(framesUntil("> " + note), 0);
  EXPECT_GE(indexOf(logLines(), "> " + note), 0);
}
