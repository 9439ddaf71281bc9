// The stand-in's own native traffic on its three script threads, watched by
// a plugin: results changed for the game's scripts, wide and negative calls,
// faulting watchers charged through the tick until the plugin is switched
// off, and a reload that drops every watcher.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"

using e2e::after;
using e2e::count;
using e2e::find;

namespace {
struct Echo {
  int thread = 0;
  long long calls = 0, changed = 0, first = 0, last = 0;
  std::string value;
};
// "traffic thread 12 echo N changed N first F last F value X" lines.
std::vector<Echo> echoes(const std::vector<std::string>& dump) {
  std::vector<Echo> out;
  for (const std::string& l : dump) {
    if (l.rfind("traffic thread ", 0) != 0) continue;
    std::istringstream in(l);
    std::string w;
    Echo e;
    in >> w >> w >> e.thread >> w >> e.calls >> w >> e.changed >> w >> e.first >> w >> e.last >> w >> e.value;
    out.push_back(e);
  }
  return out;
}
}  // namespace

TEST(NativeHooksE2E, WatcherChangesTheGamesCallsUntilItsFaultsSwitchItOff) {
  e2e::Game g = e2e::makeGame("watch", {"watcher"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 900 --fps 200 --traffic from 1");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  const long long start = after(log, "watcher: watching at frame ");
  ASSERT_GT(start, 0) << e2e::joined(log);
  EXPECT_LT(start, 500);
  EXPECT_GE(find(log, ": 1 1"), 0);
  // The plugin's own call is not the game's.
  EXPECT_GE(find(log, "watcher: own call result 7A"), 0);
  // Every script thread's calls were seen, the wide call with its first 32
  // words, no negative-count call.
  int seen = find(log, "watcher: seen echo ");
  ASSERT_GE(seen, 0);
  EXPECT_NE(log[seen].find(" on 3 threads, odd 0, wide "), std::string::npos) << log[seen];
  EXPECT_NE(log[seen].find(" count 32 last 32"), std::string::npos) << log[seen];

  EXPECT_EQ(count(log, "of 7E57FA1100000005 faulted: dropped"), 3);
  EXPECT_EQ(count(log, ": a native watcher faulted (1 of 3 before it is switched off)"), 1);
  EXPECT_EQ(count(log, ": a native watcher faulted (2 of 3 before it is switched off)"), 1);
  EXPECT_EQ(count(log, "plugin watcher.asi switched off: it faulted 3 times (the last in a native watcher)"), 1);
  const long long more = after(log, "watcher: two faulting watchers at frame ");
  ASSERT_GT(more, start);
  EXPECT_GE(find(log, ": 1 1", find(log, "watcher: two faulting watchers")), 0);

  auto e = echoes(dump);
  ASSERT_EQ(e.size(), 3u) << e2e::joined(dump);
  for (const Echo& x : e) {
    SCOPED_TRACE(x.thread);
    EXPECT_GE(x.changed, 40);
    EXPECT_EQ(x.value, "C4A46ED");
    EXPECT_GE(x.first, start - 1);
    EXPECT_LE(x.first, start + 3);
    // Switched off: the game's later calls keep their own results.
    EXPECT_GE(x.last, more - 2);
    EXPECT_LE(x.last, more + 5);
    EXPECT_GT(x.calls, x.changed + 200);
  }
  // The handler saw all 40 words; negative counts took its bad-call path.
  EXPECT_GE(find(dump, "traffic wide 900 count 40 negative 90 faultif 900 ok 900"), 0) << e2e::joined(dump);
  EXPECT_GE(find(dump, "badcall 0x7E57EC4000000001 TEST_ECHO count -1 times 90"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(NativeHooksE2E, AReloadDropsTheOldModulesWatchers) {
  e2e::Game g = e2e::makeGame("watchreload", {"watcher"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 700 --fps 200 --traffic from 1", 60000,
                        L"WATCHER_MODE=reload");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  const long long asked = after(log, "watcher: asking for a reload at frame ");
  ASSERT_GT(asked, 0) << e2e::joined(log);
  EXPECT_GE(find(log, "plugins unloaded (1), loading them again"), 0);
  EXPECT_GE(find(log, "watcher: loaded again at frame "), 0);
  EXPECT_EQ(count(log, "faulted"), 0);
  auto e = echoes(dump);
  ASSERT_EQ(e.size(), 3u) << e2e::joined(dump);
  for (const Echo& x : e) {
    SCOPED_TRACE(x.thread);
    EXPECT_GE(x.changed, 40);
    EXPECT_GE(x.last, asked - 2);
    EXPECT_LE(x.last, asked + 5);
    EXPECT_GT(x.calls, x.changed + 100);
  }
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
