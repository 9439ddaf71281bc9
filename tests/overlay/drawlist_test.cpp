// Frame lists: equality, hand-over, wake-ups.
#include <gtest/gtest.h>

#include <cmath>

#include "drawlist.h"

using namespace overlay;

namespace {
// Checks commandsEqual field by field, then the path of a frame: beginFrame opens a list,
// pushCommand adds to it, submitFrame offers it, and takeShown fetches it if it differs from the
// one before. The fixture's wake callback counts into wakes, which shows whether a frame was
// announced. The lists live outside the test objects, so the fixture has to empty them before each
// test.
int wakes = 0;
void countWake() { ++wakes; }

DrawCommand rect(float x) {
  DrawCommand c;
  c.kind = Rect;
  c.x = x;
  c.w = 0.1f;
  c.h = 0.1f;
  c.rgba = 0xFF0000FF;
  return c;
}

struct DrawListTest : ::testing::Test {
  // Leaves nothing shown, nothing waiting to be taken and a frame open, so a test can push at
  // once. wakes is cleared last because submitting the empty frame may itself wake when the test
  // before left commands shown.
  void SetUp() override {
    setWake(countWake);
    beginFrame();
    submitFrame();  // shown list empty from here on
    DrawList scratch;
    takeShown(scratch);
    beginFrame();
    wakes = 0;
  }
};
}  // namespace

TEST(CommandsEqual, EveryFieldCounts) {
  DrawCommand a;
  a.kind = Text;
  a.text = L"hi";
  a.points = {1, 2};
  a.mask = {1, 2, 3};
  std::vector<void (*)(DrawCommand&)> changes = {
      [](DrawCommand& c) { c.kind = Rect; },      [](DrawCommand& c) { c.x = 1; },
      [](DrawCommand& c) { c.y = 1; },            [](DrawCommand& c) { c.w = 1; },
      [](DrawCommand& c) { c.h = 1; },            [](DrawCommand& c) { c.rgba = 1; },
      [](DrawCommand& c) { c.param = 1; },        [](DrawCommand& c) { c.param2 = 1; },
      [](DrawCommand& c) { c.text = L"hj"; },     [](DrawCommand& c) { c.points[1] = 3; },
      [](DrawCommand& c) { c.points.push_back(0); }, [](DrawCommand& c) { c.mask[2] = 4; },
      [](DrawCommand& c) { c.mask.pop_back(); },
  };
  EXPECT_TRUE(commandsEqual(a, a));
  for (size_t i = 0; i < changes.size(); ++i) {
    // A fresh copy each time, so exactly one field differs from a.
    DrawCommand b = a;
    changes[i](b);
    EXPECT_FALSE(commandsEqual(a, b)) << "change " << i;
  }
  DrawCommand n = a;
  n.x = NAN;
  EXPECT_FALSE(commandsEqual(n, n));
}

TEST_F(DrawListTest, EqualFrameNeitherSwapsNorWakes) {
  pushCommand(rect(0.1f));
  pushCommand(rect(0.2f));
  submitFrame();
  EXPECT_EQ(wakes, 1);
  DrawList got;
  ASSERT_TRUE(takeShown(got));
  EXPECT_EQ(got.size(), 2u);

  beginFrame();
  pushCommand(rect(0.1f));
  pushCommand(rect(0.2f));
  submitFrame();
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(takeShown(got));

  beginFrame();
  pushCommand(rect(0.1f));
  pushCommand(rect(0.3f));
  submitFrame();
  EXPECT_EQ(wakes, 2);
  ASSERT_TRUE(takeShown(got));
  EXPECT_FLOAT_EQ(got[1].x, 0.3f);
}

TEST_F(DrawListTest, EmptyFrameAfterDrawingHandsOverEmptyList) {
  pushCommand(rect(0.1f));
  submitFrame();
  DrawList got;
  ASSERT_TRUE(takeShown(got));
  beginFrame();
  submitFrame();
  ASSERT_TRUE(takeShown(got));
  EXPECT_TRUE(got.empty());
}

TEST_F(DrawListTest, NanCommandIsHandedOverEveryFrame) {
  for (int i = 0; i < 3; ++i) {
    beginFrame();
    // NaN is unequal to itself, so three frames that look identical still count as three changes.
    DrawCommand c = rect(NAN);
    pushCommand(std::move(c));
    submitFrame();
  }
  EXPECT_EQ(wakes, 3);
}

TEST_F(DrawListTest, LateCommandsAreDiscardedAtNextFrame) {
  pushCommand(rect(0.1f));
  submitFrame();
  DrawList got;
  ASSERT_TRUE(takeShown(got));
  pushCommand(rect(0.9f));  // after the hand-over, before the next frame
  beginFrame();
  pushCommand(rect(0.1f));
  submitFrame();
  // Had the 0.9 command survived, this frame would hold two commands and count as changed. With it
  // dropped, the frame equals the shown one and wakes stays at 1.
  EXPECT_FALSE(takeShown(got));
  EXPECT_EQ(wakes, 1);
}

TEST_F(DrawListTest, TheFrameListIsCapped) {
  // Drawing goes on while no frame begins: the list stops growing.
  for (size_t i = 0; i < kMaxFrameCommands + 100; ++i) pushCommand(rect(0.5f));
  EXPECT_EQ(frameCount(), kMaxFrameCommands);
  beginFrame();
  pushCommand(rect(0.5f));
  EXPECT_EQ(frameCount(), 1u);
}
