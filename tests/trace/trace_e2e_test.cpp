// Native tracing in the stand-in game, run from the console's command file:
// a trace of a native its script threads call every frame, then a count of
// every native over 2 s, read back from TorvTrace.log and TorvConsole.log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
void writeFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}
std::vector<std::string> consoleLog(const e2e::Game& g) {
  auto lines = e2e::lines(g.mods() + L"\\TorvConsole.log", false);
  for (auto& l : lines)
    if (l.size() >= 22 && l[0] == '[') l = l.substr(22);
  return lines;
}
// The calls of a count row "%12lld  %10.1f/s  NAME" for name, or -1.
long long countRow(const std::vector<std::string>& lines, int from, const std::string& name) {
  for (size_t i = (size_t)from; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const std::string tail = "/s  " + name;
    if (l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
      return std::stoll(l.substr(0, 12));
  }
  return -1;
}
}  // namespace

TEST(TraceE2E, TraceThenCountTheGamesOwnCalls) {
  e2e::Game g = e2e::makeGame("trace", {}, true);
  // A folder of an earlier run (Wine reuses process ids) keeps its logs.
  DeleteFileW((g.mods() + L"\\TorvTrace.log").c_str());
  DeleteFileW((g.mods() + L"\\TorvConsole.log").c_str());
  writeFile(g.mods() + L"\\TorvConsole.run", "trace GET_FRAME_COUNT\nwait 1500\nuntrace\ntrace count 2\n");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 800 --fps 100 --traffic from 1");
  ASSERT_FALSE(r.timedOut);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  auto trace = e2e::lines(g.mods() + L"\\TorvTrace.log");
  auto console = consoleLog(g);

  // The trace: one line a distinct call, from the game's script threads.
  EXPECT_EQ(find(trace, "trace on: GET_FRAME_COUNT"), 0) << e2e::joined(trace);
  std::set<std::string> threads;
  int traced = 0;
  for (const auto& l : trace) {
    if (l.rfind("thread ", 0) != 0 || l.find("  GET_FRAME_COUNT() -> ") == std::string::npos) continue;
    ++traced;
    threads.insert(l.substr(7, l.find(' ', 7) - 7));
  }
  EXPECT_EQ(traced, 40) << e2e::joined(trace);
  // Only the game's script threads. The threads of a frame get the same frame
  // count, so the one whose call comes first (the scheduler's choice) logs it.
  const std::set<std::string> scripts{"12", "7", "3"};
  EXPECT_FALSE(threads.empty());
  for (const std::string& t : threads) EXPECT_EQ(scripts.count(t), 1u) << t << "\n" << e2e::joined(trace);
  EXPECT_EQ(count(trace, "[no more distinct calls logged for this native]"), 1);
  const int off = find(trace, "trace off: GET_FRAME_COUNT called ");
  ASSERT_GT(off, 0);
  EXPECT_NE(trace[off].find(" times, 40 distinct calls logged"), std::string::npos) << trace[off];

  // The count: its table, the game scripts' calls only.
  const int head = find(trace, "count over ");
  ASSERT_GT(head, off) << e2e::joined(trace);
  EXPECT_EQ(trace[head].rfind("count over 2.", 0), 0u) << trace[head];
  long long total = -1;
  EXPECT_EQ(sscanf(trace[head].c_str(), "count over %*f s: %lld calls by game scripts to 2 natives", &total), 1)
      << trace[head];
  EXPECT_NE(trace[head].find(" natives (ours left out)"), std::string::npos) << trace[head];
  const long long frames = countRow(trace, head, "GET_FRAME_COUNT");
  const long long ids = countRow(trace, head, "GET_ID_OF_THIS_THREAD");
  EXPECT_EQ(frames + ids, total) << e2e::joined(trace);
  // Each script thread asks both once in every frame it runs: the counts can
  // part only by a frame a thread was in when the count began or ended, and
  // cannot pass the frames the threads ran in the whole game.
  long long threadFrames = 0;
  for (const auto& l : dump) {
    int id = 0;
    unsigned long long n = 0;
    if (sscanf(l.c_str(), "thread %d os %*u frames %llu", &id, &n) == 2) threadFrames += (long long)n;
  }
  EXPECT_GT(frames, 0) << e2e::joined(trace);
  EXPECT_LE(frames, threadFrames) << e2e::joined(dump);
  EXPECT_LE(std::llabs(ids - frames), 6) << frames << " " << ids;
  EXPECT_EQ(countRow(trace, head, "PLAYER_PED_ID"), -1);  // the tick's own native is never hooked

  // The console: the answers, then the count's first line when it ended.
  EXPECT_GE(find(console, "tracing 1 natives (+1) into TorvTrace.log"), 0) << e2e::joined(console);
  EXPECT_GE(find(console, "stopped tracing 1 natives; totals are in TorvTrace.log"), 0);
  const int counting = find(console, "counting calls to ");
  ASSERT_GE(counting, 0) << e2e::joined(console);
  EXPECT_NE(console[counting].find(" natives for 2 s"), std::string::npos);
  const int done = find(console, trace[head] + "; the list is in TorvTrace.log");
  EXPECT_GT(done, counting) << e2e::joined(console);
  if (HasFailure()) ADD_FAILURE() << "hook log:\n" << e2e::joined(e2e::hookLog(g));
}
