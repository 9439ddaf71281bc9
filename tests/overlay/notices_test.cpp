// Notifications: list limits, timing, fading and their cards.
#include <gtest/gtest.h>

#include "drawlist.h"
#include "notices.h"
#include "testkit.h"
#include "torvalen.h"

using namespace overlay;

namespace {
// The commands one frame at time now queues.
DrawList frame(uint64_t now, bool shown) {
  return testkit::queued([&] { drawNotificationsAt(now, shown); });
}

struct Notices : ::testing::Test {
  void SetUp() override { clearNotices(); }
};
}  // namespace

TEST_F(Notices, EmptyOrNullAddsNothing) {
  showNotification(nullptr);
  showNotification("");
  EXPECT_TRUE(notices().empty());
}

TEST_F(Notices, CardsAndTiming) {
  showNotification("first");
  const uint64_t t0 = 1000000;
  DrawList l = frame(t0, true);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].kind, Rect);
  EXPECT_FLOAT_EQ(l[0].x, 0.015f);
  EXPECT_FLOAT_EQ(l[0].y, 0.86f);
  EXPECT_FLOAT_EQ(l[0].w, 0.3f);
  EXPECT_FLOAT_EQ(l[0].h, 0.04f);
  EXPECT_EQ(l[0].rgba, 0x0E1118E8u);
  EXPECT_EQ(l[1].rgba, 0xFF3E9AFFu);
  EXPECT_FLOAT_EQ(l[1].w, 0.004f);
  EXPECT_EQ(l[2].kind, Text);
  EXPECT_EQ(l[2].text, L"first");
  EXPECT_FLOAT_EQ(l[2].x, 0.026f);
  EXPECT_FLOAT_EQ(l[2].y, 0.869f);
  EXPECT_FLOAT_EQ(l[2].h, 0.019f);
  EXPECT_EQ(l[2].rgba, 0xF2F2F7FFu);
  EXPECT_EQ(notices()[0].expires, t0 + 4500);

  l = frame(t0 + 4100, true);  // 400 ms left: still full
  EXPECT_EQ(l[0].rgba & 0xFF, 232u);
  l = frame(t0 + 4300, true);  // 200 ms left: half
  EXPECT_EQ(l[0].rgba & 0xFF, 116u);
  EXPECT_EQ(l[1].rgba & 0xFF, 127u);
  EXPECT_EQ(l[2].rgba & 0xFF, 127u);
  EXPECT_TRUE(frame(t0 + 4500, true).empty());
  EXPECT_TRUE(notices().empty());
}

TEST_F(Notices, TimeRunsOnlyWhileTheGameIsShown) {
  showNotification("wait");
  const uint64_t t0 = 5000000;
  EXPECT_EQ(frame(t0, false).size(), 3u);  // drawn at full opacity, time not started
  EXPECT_EQ(frame(t0 + 60000, false)[0].rgba & 0xFF, 232u);
  EXPECT_EQ(notices()[0].expires, 0u);
  frame(t0 + 60000, true);
  EXPECT_EQ(notices()[0].expires, t0 + 60000 + 4500);
  // Once started, time runs out even while the game is covered.
  EXPECT_TRUE(frame(t0 + 65000, false).empty());
}

TEST_F(Notices, FiveShownAndNewestAtTheBottom) {
  for (const char* t : {"a", "b", "c", "d", "e", "f", "g"}) showNotification(t);
  DrawList l = frame(100000, true);
  ASSERT_EQ(l.size(), 15u);
  // Row 0 (lowest) is the newest of the five shown: "e"; "a" is the highest.
  EXPECT_EQ(l[2].text, L"e");
  EXPECT_FLOAT_EQ(l[0].y, 0.86f);
  EXPECT_EQ(l[14].text, L"a");
  EXPECT_NEAR(l[12].y, 0.86f - 0.046f * 4, 1e-6);
  auto n = notices();
  ASSERT_EQ(n.size(), 7u);
  EXPECT_EQ(n[5].expires, 0u);  // f and g wait
  EXPECT_EQ(n[6].expires, 0u);
  // The newest is waiting: another one drops nothing.
  showNotification("h");
  EXPECT_EQ(notices().size(), 8u);
}

TEST_F(Notices, SixthDropsTheOldestShowingAtOnce) {
  for (const char* t : {"a", "b", "c", "d", "e"}) showNotification(t);
  frame(300000, true);
  showNotification("f");
  auto n = notices();
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n.front().text, L"b");
  EXPECT_EQ(n.back().expires, 0u);
  DrawList l = frame(300016, true);
  EXPECT_EQ(l[2].text, L"f");
  EXPECT_EQ(notices().back().expires, 300016u + 4500);
}

TEST_F(Notices, MinimizedGameKeepsTheNewest16) {
  for (int i = 0; i < 20; ++i) showNotification(std::to_string(i).c_str());
  auto n = notices();
  ASSERT_EQ(n.size(), 16u);
  EXPECT_EQ(n.front().text, L"4");
  DrawList l = frame(200000, true);
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[14].text, L"4");  // the oldest five show first
  EXPECT_EQ(l[2].text, L"8");
}
