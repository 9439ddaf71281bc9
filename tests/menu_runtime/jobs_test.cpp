// The worker script as a script fiber of its own beside the hook's runtime.
#include <gtest/gtest.h>

#include <vector>

#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"

namespace {
const HMODULE kWorker = (HMODULE)0x7200000;

// The worker is registered once for the whole suite, so each test has to leave it idle: a job left
// in the queue would run inside the next test and take one of its 32 places. The jobs also capture
// the tests' locals by reference, which is a second reason to drain before a test returns.
struct Jobs : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    hookapi::scriptRegister(kWorker, jobs::workerScript);
    fixture::frame();
  }
  void SetUp() override { ui::clearNotices(); }
  // Frames until the worker is idle (bounded).
  static bool drain() {
    // The bound turns a job that never ends into a failed assertion instead of a hang. A full
    // queue needs about 32 frames at one start a frame, well under 400.
    for (int i = 0; i < 400; ++i) {
      if (!jobs::busy()) return true;
      fixture::frame();
    }
    return false;
  }
  static int busyNotices(const std::string& text) {
    int n = 0;
    for (const ui::Notice& x : ui::noticeList()) n += x.text == text;
    return n;
  }
};

TEST_F(Jobs, FullBeforeTheWorkerTookOneThenFifoOneStartAFrame) {
  std::vector<std::pair<int, int64_t>> ran;
  // No frame runs between these calls, so the worker cannot take a job and the queue fills to
  // exactly 32.
  for (int i = 0; i < 32; ++i)
    EXPECT_TRUE(jobs::enqueue("Spawn Ped", [i, &ran] { ran.push_back({i, fixture::frames()}); }));
  const uint64_t m = harness::mark();
  bool ranLate = false;
  // A refused job is dropped, not kept for later: ranLate is still false after the drain. With no
  // job running yet there is no name to give, so the notice says "a job".
  EXPECT_FALSE(jobs::enqueue("Late", [&] { ranLate = true; }));
  EXPECT_EQ(busyNotices("Busy: a job is still running"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "Busy: a job is still running"), 1);
  EXPECT_EQ(jobs::queued(), 32u);
  ASSERT_TRUE(drain());
  EXPECT_FALSE(ranLate);
  ASSERT_EQ(ran.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(ran[i].first, i);
  // Each job starts exactly one frame after the one before it, so a worker that ran two in one
  // frame would fail here.
  for (int i = 1; i < 32; ++i) EXPECT_EQ(ran[i].second, ran[i - 1].second + 1) << i;
}

TEST_F(Jobs, OneRunningAndThirtyTwoWaitingRefusesTheNext) {
  bool release = false;
  std::vector<std::string> seen;
  ASSERT_TRUE(jobs::enqueue("Change Model", [&] {
    while (!release) hookapi::scriptWait(0);
  }));
  // The worker must have taken this job before the queue is filled. The running job is not counted
  // in queued(), so 33 are accepted in all: one running and 32 waiting.
  for (int i = 0; i < 20 && jobs::currentName() != "Change Model"; ++i) fixture::frame();
  ASSERT_EQ(jobs::currentName(), "Change Model");
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::enqueue(nullptr, [&] { seen.push_back(jobs::currentName()); }));
  EXPECT_EQ(jobs::queued(), 32u);
  EXPECT_FALSE(jobs::enqueue("One Too Many", [] {}));
  EXPECT_EQ(busyNotices("Busy: Change Model is still running"), 1);
  // Waiting inside a job takes no other one.
  for (int i = 0; i < 5; ++i) fixture::frame();
  EXPECT_EQ(jobs::queued(), 32u);
  release = true;
  ASSERT_TRUE(drain());
  ASSERT_EQ(seen.size(), 32u);
  EXPECT_EQ(seen[0], "job");  // no name given
}

TEST_F(Jobs, AnEmptyNamedJobCountsAsBusyWhileItRuns) {
  bool release = false, running = false;
  ASSERT_TRUE(jobs::enqueue("", [&] {
    running = true;
    while (!release) hookapi::scriptWait(0);
  }));
  for (int i = 0; i < 20 && !running; ++i) fixture::frame();
  ASSERT_TRUE(running);
  // An empty name is also what a job without a useful name reports, so busy() cannot be judged
  // from currentName() or from the queue, which is empty here too.
  EXPECT_EQ(jobs::currentName(), "");
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(jobs::busy());
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::enqueue("Give Weapon", [] {}));
  EXPECT_FALSE(jobs::enqueue("Give Weapon", [] {}));
  EXPECT_EQ(busyNotices("Busy: a job is still running"), 1);
  release = true;
  ASSERT_TRUE(drain());
  EXPECT_FALSE(jobs::busy());
}

TEST_F(Jobs, JobsQueuedByARunningJobRunAfterItInOrder) {
  std::vector<std::string> order;
  ASSERT_TRUE(jobs::enqueue("outer", [&] {
    jobs::enqueue("first", [&] { order.push_back("first"); });
    jobs::enqueue("second", [&] { order.push_back("second"); });
    // This wait hands the frame back while both inner jobs are already queued. If the worker took
    // one during the wait, "first" would come before "outer" in the list.
    hookapi::scriptWait(0);
    order.push_back("outer");
  }));
  ASSERT_TRUE(drain());
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "first", "second"}));
}

TEST_F(Jobs, ASecondEntryOfTheWorkerStops) {
  const uint64_t m = harness::mark();
  const HMODULE second = (HMODULE)0x7210000;
  hookapi::scriptRegister(second, jobs::workerScript);
  // The second fiber gets its turn within these frames, logs its line and returns.
  for (int i = 0; i < 3; ++i) fixture::frame();
  EXPECT_EQ(menufx::countMenuLines(m, "worker script started a second time in this copy: the second one stops"), 1);
  // The first worker still runs jobs.
  bool ran = false;
  ASSERT_TRUE(jobs::enqueue("after", [&] { ran = true; }));
  ASSERT_TRUE(drain());
  EXPECT_TRUE(ran);
  hookapi::scriptUnregister(second);
}
}  // namespace
