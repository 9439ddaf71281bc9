// The stand-in's save script asks for saves and an autosave while a plugin
// holds them; they reach the game once each when it hands them back, and the
// autosave job then runs for its frames. A job pointer into missing memory
// reads as no autosave.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::after;
using e2e::count;
using e2e::find;

namespace {
std::string s(long long n) { return std::to_string(n); }
int starting(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(text, 0) == 0;
  return n;
}
}  // namespace

TEST(SavesE2E, HeldSavesAndTheAutosaveReachTheGameWhenHandedBack) {
  e2e::Game g = e2e::makeGame("saves", {"saver"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 600 --fps 200 --traffic save 300/0 --traffic save 310/0 "
                        L"--traffic save 320/2 --traffic autosave 330 --traffic save 340/1 --traffic autosave-frames 30");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  const long long start = after(log, "saver: running at frame ");
  ASSERT_GT(start, 0) << e2e::joined(log);
  ASSERT_LT(start, 290);
  EXPECT_GE(find(log, "saver: running at frame " + s(start) + ", autosave 0"), 0);
  EXPECT_EQ(count(log, "saves: the game's save requests can be held now"), 1);

  // The game's script was told each request was queued.
  for (const char* ask : {"save ask 300 op 0 result 1 thread 7", "save ask 310 op 0 result 1 thread 7",
                          "save ask 320 op 2 result 1 thread 7", "autosave ask 330 result 1 thread 7",
                          "save ask 340 op 1 result 1 thread 7"})
    EXPECT_GE(find(dump, ask), 0) << ask;
  // Operation 2 and the plugin's own request went to the game at once.
  EXPECT_GE(find(dump, "save run 320 op 2 result 1 thread 7"), 0);
  const long long own = after(log, "saver: own save at frame ");
  EXPECT_GE(find(log, "saver: own save at frame " + s(own) + ": 1"), 0);
  EXPECT_GE(find(dump, "save run " + s(own) + " op 1 result 1 thread "), 0);

  for (const char* bits : {"saver: held bits 1 at frame 30", "saver: held bits 5 at frame 33",
                           "saver: held bits 7 at frame 34"})
    EXPECT_EQ(count(log, bits), 1) << bits;
  const long long released = after(log, "saver: released at frame ");
  ASSERT_GE(released, 400);
  // Handed back in the same frame, once each.
  EXPECT_EQ(starting(dump, "save run "), 4) << e2e::joined(dump);
  EXPECT_EQ(count(dump, " op 0 result 1"), 3);  // two asks, one run
  EXPECT_GE(find(dump, "save run " + s(released) + " op 0 result 1"), 0);
  EXPECT_GE(find(dump, "save run " + s(released) + " op 1 result 1"), 0);
  EXPECT_GE(find(dump, "autosave run " + s(released) + " result 1"), 0);
  EXPECT_EQ(starting(dump, "autosave run "), 1);
  EXPECT_GE(find(dump, "autosave job " + s(released) + " " + s(released + 30)), 0);
  EXPECT_EQ(count(log, "saves: the save the game asked for (op 0) is queued"), 1);
  EXPECT_EQ(count(log, "saves: the save the game asked for (op 1) is queued"), 1);
  EXPECT_EQ(count(log, "saves: the autosave the game asked for is queued"), 1);
  // The plugin saw the job run.
  // (a frame without a tick may come between)
  const long long on = after(log, "saver: autosave 1 at frame "), off = after(log, "saver: autosave 0 at frame ");
  EXPECT_GE(on, released + 1);
  EXPECT_LE(on, released + 3);
  EXPECT_GE(off, released + 30);
  EXPECT_LE(off, released + 32);
  EXPECT_EQ(count(log, "saver: autosave "), 3);  // 1, 0, and the late read
  EXPECT_GE(find(log, "saver: autosave reads 0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << e2e::joined(dump);
}

TEST(SavesE2E, AnAutosaveJobInMissingMemoryReadsAsNone) {
  e2e::Game g = e2e::makeGame("savesbad", {"saver"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 500 --fps 200 --traffic bad-job 300");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump) << e2e::joined(log);
  EXPECT_GE(find(log, "saver: autosave reads 0 at frame "), 0) << e2e::joined(log);
  EXPECT_EQ(count(log, "saver: autosave 1"), 0);
  EXPECT_EQ(count(log, "saver: autosave -1"), 0);
}

TEST(SavesE2E, WithoutTheAutosaveJobPatternTheStateIsUnknownAndSavesAreStillHeld) {
  e2e::Game g = e2e::makeGame("savesnopat", {"saver"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 450 --fps 200 --drop-pattern autosave_job --traffic save 300/1");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  EXPECT_GE(find(log, ", autosave -1"), 0) << e2e::joined(log);
  EXPECT_EQ(count(log, "saver: autosave 0"), 0);  // never changes from -1
  EXPECT_EQ(count(log, "saver: autosave 1"), 0);
  const long long released = after(log, "saver: released at frame ");
  EXPECT_GE(find(dump, "save ask 300 op 1 result 1 thread 7"), 0);
  EXPECT_EQ(starting(dump, "save run "), 2) << e2e::joined(dump);  // the plugin's own, then the held one
  EXPECT_GE(find(dump, "save run " + s(released) + " op 1 result 1"), 0) << e2e::joined(dump);
}
