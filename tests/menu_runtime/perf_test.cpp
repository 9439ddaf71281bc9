// The timing table and the 10 s report line.
#include <gtest/gtest.h>

#include <string>

#include "core/perf.h"
#include "harness.h"
#include "menu_fixture.h"

namespace {
// Time inside a frame comes from this counter, while the time that decides when a report is due is
// passed to report(). The tests can therefore set a frame's cost and its date separately.
int64_t g_ns = 0;
int64_t fakeNs() { return g_ns; }

struct Perf : ::testing::Test {
  static void SetUpTestSuite() { menufx::setUp(); }
  void SetUp() override {
    perf::reset();
    perf::useClock(fakeNs);
    perf::setEnabled(true);
  }
  void TearDown() override {
    perf::setEnabled(false);
    perf::useClock(nullptr);
    perf::reset();
  }
  // One frame of frameMs at time now.
  static void frame(double now, double frameMs) {
    // The order matters: the counter moves between frameStart and report, so the frame measures
    // exactly frameMs. For example, 4.0 adds 4,000,000 ns.
    perf::frameStart();
    g_ns += int64_t(frameMs * 1000000.0);
    perf::report(now);
  }
  static std::string reportLine(uint64_t m) {
    for (const std::string& l : harness::linesSince(m))
      if (l.find("[Lumicade] perf: ") == 0) return l;
    return "";
  }
};

const char kA[] = "pads::tick", kB[] = "ui::tick", kC[] = "player::tick", kD[] = "vehicles::tick",
           kE[] = "wardrobe::tick", kF[] = "speedometer::draw";

TEST_F(Perf, ReportTenSecondsAfterTheFirstTimedFrame) {
  perf::add(kA, 1.0);
  perf::add(kB, 4.0);
  perf::add(kA, 2.0);
  const uint64_t m = harness::mark();
  // The period opens at 50, so 59.99 is still too early and 60 reports. The frames sum to 4 + 8 +
  // 6 + 2 = 20 ms, an average of 5 with 8 at worst. Row averages are also per frame, not per call:
  // pads::tick has 1 + 2 = 3 ms over 4 frames, which is 0.750.
  frame(50.0, 4.0);
  frame(55.0, 8.0);
  frame(59.99, 6.0);
  EXPECT_EQ(reportLine(m), "");
  frame(60.0, 2.0);
  EXPECT_EQ(reportLine(m),
            "[Lumicade] perf: 4 frames in 10 s (0.4 a second): Lumicade 5.000 ms a frame on average, 8.00 ms at worst. "
            "Most: ui::tick 1.000 ms avg, 4.00 worst; pads::tick 0.750 ms avg, 2.00 worst");
  // The next period starts at that instant with an empty table.
  EXPECT_EQ(perf::rowCount(), 0);
  const uint64_t m2 = harness::mark();
  frame(69.0, 1.0);
  EXPECT_EQ(reportLine(m2), "");
  frame(70.0, 1.0);
  EXPECT_EQ(reportLine(m2),
            "[Lumicade] perf: 2 frames in 10 s (0.2 a second): Lumicade 1.000 ms a frame on average, 1.00 ms at worst. "
            "Most: ");
}

// rank writes row indexes into out, largest sum first and at most five, and returns how many. In
// the late-row case kF with 9 goes to the front, and kE, the last of the equal rows, falls off the
// end.
TEST_F(Perf, RankingTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> adds;
    std::vector<const char*> ranked;
  } cases[] = {
      {"equal sums keep table order", {{kA, 2}, {kB, 2}, {kC, 5}, {kD, 2}}, {kC, kA, kB, kD}},
      {"under five rows", {{kA, 1}, {kB, 3}}, {kB, kA}},
      {"five of six, largest first", {{kA, 1}, {kB, 6}, {kC, 2}, {kD, 5}, {kE, 3}, {kF, 4}}, {kB, kD, kF, kE, kC}},
      {"a late large row goes first", {{kA, 1}, {kB, 1}, {kC, 1}, {kD, 1}, {kE, 1}, {kF, 9}}, {kF, kA, kB, kC, kD}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    perf::reset();
    for (auto& a : c.adds) perf::add(a.first, a.second);
    int out[perf::kRanked];
    const int n = perf::rank(perf::rows(), perf::rowCount(), out);
    std::vector<const char*> got;
    for (int i = 0; i < n; ++i) got.push_back(perf::rows()[out[i]].label);
    EXPECT_EQ(got, c.ranked) << c.what;
  }
}

TEST_F(Perf, RowsAreToldApartByPointerAndA65thLabelIsDropped) {
  // Each label needs an address of its own, and the table keeps the pointer, so the buffers are
  // static.
  static char labels[70][16];
  for (int i = 0; i < 70; ++i) snprintf(labels[i], sizeof labels[i], "step%d", i);
  for (int i = 0; i < 65; ++i) perf::add(labels[i], 1.0);
  EXPECT_EQ(perf::rowCount(), 64);
  perf::add(labels[64], 1.0);
  EXPECT_EQ(perf::rowCount(), 64);
  // Known labels still add to their sums and maxima.
  perf::add(labels[3], 4.0);
  // The label's first add gave 1 and this one 4: the sum is 5 and the maximum 4, although the
  // table is full.
  EXPECT_EQ(perf::rows()[3].sum, 5.0);
  EXPECT_EQ(perf::rows()[3].max, 4.0);
  // The same text from another pointer is another row (when there is room).
  perf::reset();
  // A named array has its own address, so the same text as kA does not share its row.
  static const char copy[] = "pads::tick";
  perf::add(kA, 1.0);
  perf::add(copy, 1.0);
  EXPECT_EQ(perf::rowCount(), 2);
  // addIfEnabled does nothing while timing is off.
  perf::setEnabled(false);
  perf::addIfEnabled(kB, 1.0);
  EXPECT_EQ(perf::rowCount(), 2);
  const uint64_t m = harness::mark();
  // These frames are 100 s apart, far more than a period, so only the disabled timing keeps the
  // report away.
  frame(100.0, 1.0);
  frame(200.0, 1.0);
  EXPECT_EQ(reportLine(m), "");
}
}  // namespace
