// A plugin thread crashes the stand-in game outside any guard: the
// unhandled-exception filter writes Torvalen-crash.txt.
#include <gtest/gtest.h>

#include <regex>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
// What one run of the game left behind, read after the run has ended.
struct Crash {
  e2e::Run run;
  std::vector<std::string> report, log;
};
// Both files are deleted before the start, so a report or marker left by an earlier run can't
// satisfy a test.
Crash crashWith(const std::string& name, const wchar_t* mode, int calls) {
  e2e::Game g = e2e::makeGame(name, {"crasher"}, true);
  DeleteFileW((g.mods() + L"\\Torvalen-crash.txt").c_str());
  DeleteFileW((g.dir + L"\\other-filter-ran.txt").c_str());
  std::wstring env = std::wstring(L"TORVALEN_TEST_CRASH=") + mode + L"\nTORVALEN_TEST_CALLS=" + std::to_wstring(calls);
  Crash c;
  // 6000 frames at 200 fps take about 30 s, so the game is still running when filter mode crashes
  // after its 6.5 s wait.
  c.run = e2e::run(g, L"testgame.exe", L"--load-hook --frames 6000 --fps 200", 60000, env);
  c.report = e2e::lines(g.mods() + L"\\Torvalen-crash.txt", false);
  c.log = e2e::hookLog(g);
  return c;
}
// This native has no name in the report, hence the space straight before the comma.
std::string echoLine() { return "  7E57EC4000000001 , from crasher.asi"; }
std::string frameLine() { return "  030EFF3E882056A7 GET_FRAME_COUNT, from crasher.asi"; }

void expectFrame(const std::vector<std::string>& r) {
  // A failed ASSERT leaves only this function, so callers check the size again before they index
  // r[3] to r[7].
  ASSERT_GE(r.size(), 8u);
  EXPECT_EQ(r[0], "Torvalen crash report: the game stopped on an exception nothing handled.");
  EXPECT_TRUE(std::regex_match(r[1], std::regex("Time: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) << r[1];
  EXPECT_TRUE(std::regex_match(r[2], std::regex("Exception: 0xC0000005 at [0-9A-Fa-f]+"))) << r[2];
  // Counted from the end, because the number of native lines above varies with the calls made.
  EXPECT_EQ(r[r.size() - 2], "");
  EXPECT_EQ(r.back(),
            "Please attach this file and Torvalen.log to a bug report. The module named above is usually the one to "
            "report it to.");
}
}  // namespace

TEST(CrashE2E, AWriteThroughNullInAPluginThreadNamesThePluginAndItsLastNatives) {
  Crash c = crashWith("crash-write", L"write", 20);
  ASSERT_FALSE(c.run.timedOut);
  EXPECT_EQ(c.run.exitCode, 0xC0000005u);
  const auto& r = c.report;
  expectFrame(r);
  if (r.size() < 8) return;
  EXPECT_TRUE(std::regex_match(r[3], std::regex("In module: crasher\\.asi\\+0x[0-9A-F]+"))) << r[3];
  EXPECT_EQ(r[4], "It wrote to address 0x0");
  EXPECT_EQ(r[5], "Torvalen: 0.13.0; game build 1794606036");
  EXPECT_EQ(r[6], "Plugins loaded: crasher.asi");
  EXPECT_EQ(r[7], "The last natives plugins called, newest last:");
  // 20 calls made: the last 16, oldest first, the echo last.
  ASSERT_EQ(r.size(), 8u + 16u + 2u) << e2e::joined(r);
  // Calls 0 to 18 are frame counts and call 19 is the echo. Keeping 16 drops calls 0 to 3, which
  // leaves 15 frame lines at r[8] to r[22].
  for (int i = 8; i < 23; ++i) EXPECT_EQ(r[i], frameLine()) << i;
  EXPECT_EQ(r[23], echoLine());
  EXPECT_EQ(count(c.log, "crasher: crashing (write) after 20 native calls"), 1);
}

TEST(CrashE2E, CodeOutsideEveryModuleAndNoNativesCalled) {
  Crash c = crashWith("crash-exec", L"exec", 0);
  ASSERT_FALSE(c.run.timedOut);
  const auto& r = c.report;
  expectFrame(r);
  if (r.size() < 8) return;
  int at = find(c.log, "crasher: running code at ");
  ASSERT_GE(at, 0) << e2e::joined(c.log);
  // The plugin logs the pointer with %p, which may pad it with zeros, while the report prints bare
  // uppercase digits: 000000000035a000 has to become 35A000.
  std::string addr = c.log[at].substr(c.log[at].rfind(' ') + 1);
  while (addr.size() > 1 && addr[0] == '0') addr.erase(0, 1);
  for (char& ch : addr) ch = (char)toupper((unsigned char)ch);
  EXPECT_EQ(r[3], "In module: no module (code outside any DLL or EXE)");
  // The page is readable and writable but not executable, so the jump faults on its first byte and
  // the address is the page's own.
  EXPECT_EQ(r[4], "It ran code at address 0x" + addr);
  EXPECT_EQ(r[7], "The last natives plugins called, newest last:");
  EXPECT_EQ(r.size(), 8u + 2u) << e2e::joined(r);  // the header, then the closing lines
}

TEST(CrashE2E, AnotherFilterPutInFrontIsOvertakenAndRunsAfterTheReport) {
  Crash c = crashWith("crash-filter", L"filter", 5);
  ASSERT_FALSE(c.run.timedOut);
  EXPECT_EQ(count(c.log, "crash report: another exception filter (the game's) took its place; back in front, that "
                         "one runs after it"),
            1)
      << e2e::joined(c.log);
  const auto& r = c.report;
  expectFrame(r);
  if (r.size() < 8) return;
  // Five calls are fewer than the 16 kept, so all show: four frame counts, then the echo at r[12].
  ASSERT_EQ(r.size(), 8u + 5u + 2u) << e2e::joined(r);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(r[i], frameLine());
  EXPECT_EQ(r[12], echoLine());
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // crashWith doesn't return the game's folder, so its path is rebuilt here; it must keep matching
  // the name passed above and this process's id.
  std::wstring marker = std::wstring(temp) + L"tvgame-crash-filter-" + std::to_wstring(GetCurrentProcessId()) +
                        L"\\other-filter-ran.txt";
  // The other filter ran, and found the report already written.
  EXPECT_EQ(e2e::joined(e2e::lines(marker, false)), "report 1\n");
}
