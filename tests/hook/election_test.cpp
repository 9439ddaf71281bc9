/*
 * Drives core::electThread with made-up frame numbers and thread ids, and checks which thread gets
 * picked and when. The election's state lives outside the fixture, so SetUp resets it and empties
 * the captured log before each test. The tests then play whole frames through frame() or make
 * single calls, and compare electedThread and the log lines.
 */
#include <gtest/gtest.h>

#include "election.h"
#include "fake_log.h"

namespace {
struct Election : ::testing::Test {
  void SetUp() override {
    core::electionReset();
    testlog::lines.clear();
  }
  // One frame: each thread calls (several times), returns the threads picked.
  std::vector<int64_t> frame(int64_t f, std::initializer_list<int64_t> threads) {
    // A thread is listed once for each call that returned true, so up to three times a frame. The
    // tests only look at whether the list is empty.
    std::vector<int64_t> picked;
    for (int64_t t : threads)
      for (int k = 0; k < 3; ++k)
        if (core::electThread(f, t)) picked.push_back(t);
    return picked;
  }
};
}  // namespace

TEST_F(Election, TwoFrequentThreadsAndOneEveryOtherFrame) {
  int64_t firstPick = -1;
  for (int64_t f = 100; f < 200 && firstPick < 0; ++f) {
    auto p = (f % 2) ? frame(f, {5, 7}) : frame(f, {5, 7, 9});
    if (!p.empty()) firstPick = f;
  }
  // Threads 5 and 7 tie and the lower id wins. Thread 5 has by then called on frames 100 to 160,
  // which is the 61 in the log line.
  EXPECT_EQ(firstPick, 160);  // 60 frames after the first call
  EXPECT_EQ(core::electedThread(), 5);
  ASSERT_EQ(testlog::lines.size(), 1u);
  EXPECT_EQ(testlog::lines[0], "plugin scripts run in game script thread 5 (calls on 61 of 60 frames, 3 threads seen)");
}

TEST_F(Election, EqualCountsElectTheLowerId) {
  // 7 calls before 5, so the result can't come from the order of the calls.
  for (int64_t f = 0; f < 60; ++f) frame(f, {7, 5});
  EXPECT_FALSE(core::electThread(60, 9));  // the call that ends the election
  EXPECT_EQ(core::electedThread(), 5);
  EXPECT_TRUE(core::electThread(60, 5));
  EXPECT_FALSE(core::electThread(60, 7));
}

TEST_F(Election, MostFramesSeenWins) {
  // By frame 60 thread 8 has called on 61 frames and thread 2 on 40, so the count outweighs the
  // lower id.
  for (int64_t f = 0; f <= 60; ++f) frame(f, f % 3 ? std::initializer_list<int64_t>{2, 8} : std::initializer_list<int64_t>{8});
  EXPECT_EQ(core::electedThread(), 8);
  EXPECT_TRUE(core::electThread(61, 8));
  EXPECT_FALSE(core::electThread(61, 2));
}

TEST_F(Election, StoppedThreadIsReplacedAfter90FramesAndANewElection) {
  for (int64_t f = 0; f <= 60; ++f) frame(f, {4});
  ASSERT_EQ(core::electedThread(), 4);
  // Thread 4 stops; thread 6 calls every frame.
  int64_t stopLine = -1, newPick = -1;
  for (int64_t f = 61; f < 400 && newPick < 0; ++f) {
    size_t before = testlog::lines.size();
    if (!frame(f, {6}).empty()) newPick = f;
    if (testlog::lines.size() > before && stopLine < 0) stopLine = f;
  }
  EXPECT_EQ(stopLine, 150);  // last seen at 60, 90 frames later
  EXPECT_EQ(newPick, 210);   // a new 60-frame election from 150
  EXPECT_EQ(testlog::lines[1], "game script thread 4 stopped: electing another");
  EXPECT_EQ(core::electedThread(), 6);
}

TEST_F(Election, ElectedThreadIsPickedOncePerCall) {
  for (int64_t f = 0; f <= 60; ++f) frame(f, {3});
  EXPECT_TRUE(core::electThread(61, 3));
  EXPECT_FALSE(core::electThread(62, 11));  // another thread, elected one still fresh
}
