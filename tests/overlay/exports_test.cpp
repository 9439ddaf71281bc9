// The drawing exports: what each queues and what each refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "drawlist.h"
#include "gamewindow.h"
#include "testkit.h"
#include "torvalen.h"

using namespace overlay;

using testkit::queued;

namespace {
// Calls the drawing exports and inspects the commands that queued returns for them. One test runs
// a table of calls whose list must come back empty; others check how accepted arguments land in a
// command, where the kind decides what w, h, param, param2 and points carry. Masks differ from the
// rest: unusable input still queues a command, only with an empty mask. Measuring text queues
// nothing here and gives 0 without a text or a game window.
const float kNan = NAN;
}  // namespace

TEST(DrawExports, RefusedCallsQueueNothing) {
  const float xy[] = {0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.2f};
  // 130 floats make 65 points, one more than a polygon may have. withNan is passed with 64 points,
  // a count that is accepted, so only the NaN at index 7 can cause that refusal.
  std::vector<float> big(130, 0.5f);
  std::vector<float> withNan(big);
  withNan[7] = kNan;
  struct Case {
    const char* what;
    // std::function lets entries without captures share the table with those that hold the arrays
    // by reference. The arrays outlive the loop that makes the calls.
    std::function<void()> call;
  } cases[] = {
      {"rect alpha 0", [] { drawRect(0, 0, 1, 1, 0xFFFFFF00); }},
      {"text null", [] { drawText(nullptr, 0, 0, 0.1f, 0xFFFFFFFF, 0); }},
      {"text alpha 0", [] { drawText("a", 0, 0, 0.1f, 0xFFFFFF00, 0); }},
      {"text x far", [] { drawText("a", 2000000, 0, 0.1f, 0xFFFFFFFF, 0); }},
      {"text y inf", [] { drawText("a", 0, INFINITY, 0.1f, 0xFFFFFFFF, 0); }},
      {"text size nan", [] { drawText("a", 0, 0, kNan, 0xFFFFFFFF, 0); }},
      {"text size huge", [] { drawText("a", 0, 0, 3e9f, 0xFFFFFFFF, 0); }},
      {"textFont x far", [] { drawTextFont("a", 2000000, 0, 0.1f, 0xFFFFFFFF, 0, 1); }},
      {"textFont size nan", [] { drawTextFont("a", 0, 0, kNan, 0xFFFFFFFF, 0, 1); }},
      {"textFont null", [] { drawTextFont(nullptr, 0, 0, 0.1f, 0xFFFFFFFF, 0, 1); }},
      {"image negative id", [] { drawImage(-1, 0, 0, 1, 1, 1); }},
      {"image alpha 0.001", [] { drawImage(0, 0, 0, 1, 1, 0.001f); }},
      {"image alpha -1", [] { drawImage(0, 0, 0, 1, 1, -1); }},
      {"image alpha nan", [] { drawImage(0, 0, 0, 1, 1, kNan); }},
      {"imageAdd black", [] { drawImageAdd(0, 0, 0, 1, 1, 0x000000FF); }},
      {"imageAdd alpha 0", [] { drawImageAdd(0, 0, 0, 1, 1, 0xFFFFFF00); }},
      {"imageAdd w 0", [] { drawImageAdd(0, 0, 0, 0, 1, 0xFFFFFFFF); }},
      {"imageAdd h far", [] { drawImageAdd(0, 0, 0, 1, 2e6f, 0xFFFFFFFF); }},
      {"imageAdd id -1", [] { drawImageAdd(-1, 0, 0, 1, 1, 0xFFFFFFFF); }},
      {"line alpha 0", [] { drawLine(0, 0, 1, 1, 0.01f, 0xFFFFFF00); }},
      {"line width nan", [] { drawLine(0, 0, 1, 1, kNan, 0xFFFFFFFF); }},
      {"line inf", [] { drawLine(0, INFINITY, 1, 1, 0.01f, 0xFFFFFFFF); }},
      {"poly null", [] { drawPoly(nullptr, 3, 0xFFFFFFFF); }},
      {"poly 2", [&] { drawPoly(xy, 2, 0xFFFFFFFF); }},
      {"poly 65", [&] { drawPoly(big.data(), 65, 0xFFFFFFFF); }},
      {"poly nan", [&] { drawPoly(withNan.data(), 64, 0xFFFFFFFF); }},
      {"poly alpha 0", [&] { drawPoly(xy, 3, 0xFFFFFF00); }},
  };
  for (const Case& c : cases) EXPECT_TRUE(queued(c.call).empty()) << c.what;
}

TEST(DrawExports, QueuedCommands) {
  const float xy[] = {0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.2f};
  DrawList l = queued([&] {
    drawRect(0.1f, 0.2f, 0.3f, 0.4f, 0x11223344);
    drawText("h\xC3\xA9llo", 0.5f, 0.5f, 0.02f, 0xFFFFFFFF, 1);
    drawTextFont("x", 0.5f, 0.5f, 0.02f, 0xFFFFFFFF, 2, 9);
    drawTextFont("x", 0.5f, 0.5f, 0.02f, 0xFFFFFFFF, 2, 3);
    drawImage(4, 0, 0, 0.5f, 0, 1.5f);
    drawImage(4, 0, 0, 0.5f, 0, 0.5f);
    drawImageAdd(4, 0, 0, 0.5f, 0.5f, 0xFFFFFF80);
    drawLine(0.1f, 0.2f, 0.3f, 0.4f, 0.005f, 0xFF0000FF);
    drawPoly(xy, 3, 0x00FF00FF);
    drawText("", 0, 0, 0.02f, 0xFFFFFFFF, 0);
  });
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0].kind, Rect);
  EXPECT_EQ(l[0].rgba, 0x11223344u);
  EXPECT_FLOAT_EQ(l[0].h, 0.4f);
  EXPECT_EQ(l[1].kind, Text);
  // The bytes C3 A9 are UTF-8 for U+00E9, so six bytes arrive as five wide characters.
  EXPECT_EQ(l[1].text, L"h\u00e9llo");
  EXPECT_EQ(l[1].param, 1);
  EXPECT_EQ(l[1].param2, 0);
  EXPECT_FLOAT_EQ(l[1].h, 0.02f);
  EXPECT_EQ(l[2].param2, 0);  // font 9 becomes 0
  EXPECT_EQ(l[3].param2, 3);
  EXPECT_EQ(l[4].kind, Image);
  // Opacity 1.5 is limited to 1 and stored as 255, while 0.5 gives 127.5, stored as 128. For this
  // kind rgba holds just that opacity, with no colour in the upper bytes.
  EXPECT_EQ(l[4].rgba, 255u);
  EXPECT_EQ(l[4].param, 4);
  EXPECT_EQ(l[5].rgba, 128u);
  EXPECT_EQ(l[6].kind, ImageAdd);
  EXPECT_EQ(l[6].rgba, 0xFFFFFF80u);
  EXPECT_EQ(l[7].kind, Line);
  // A line keeps both end points in points, which leaves w free for its width.
  EXPECT_EQ(l[7].points, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_FLOAT_EQ(l[7].w, 0.005f);
  EXPECT_EQ(l[8].kind, Poly);
  EXPECT_EQ(l[8].points.size(), 6u);
  EXPECT_TRUE(l[9].text.empty());
}

TEST(DrawExports, PolyOf64PointsKeepsAll) {
  // 128 floats are 64 points, the largest count accepted. Each i / 128 is exact in a float, and
  // the list must return the values unchanged.
  std::vector<float> pts(128);
  for (int i = 0; i < 128; ++i) pts[i] = i / 128.0f;
  DrawList l = queued([&] { drawPoly(pts.data(), 64, 0xFFFFFFFF); });
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].points, pts);
}

TEST(DrawExports, MasksAreNeverRefused) {
  std::vector<unsigned char> a(513 * 4, 200);
  DrawList l = queued([&] {
    beginMask(nullptr, 10, 10);
    beginMask(a.data(), 513, 4);
    beginMask(a.data(), 0, 4);
    beginMask(a.data(), 3, 2);
    endMask();
  });
  ASSERT_EQ(l.size(), 5u);
  // A null picture, a width of 513 and a width of 0 each still queue a MaskBegin, with size 0 by
  // 0. A later endMask therefore still has a beginning in the list to pair with.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l[i].kind, MaskBegin);
    EXPECT_TRUE(l[i].mask.empty()) << i;
    EXPECT_EQ(l[i].param, 0);
    EXPECT_EQ(l[i].param2, 0);
  }
  // 3 by 2 gives six mask values, one per pixel, with the width in param and the height in param2.
  EXPECT_EQ(l[3].mask.size(), 6u);
  EXPECT_EQ(l[3].param, 3);
  EXPECT_EQ(l[3].param2, 2);
  EXPECT_EQ(l[4].kind, MaskEnd);
}

TEST(DrawExports, TextWidthNeedsTextAndWindow) {
  // The game window is shared state, so it is cleared here rather than taken as unset; the second
  // call then fails for want of a window alone.
  setGameWindow(nullptr);
  EXPECT_EQ(getTextWidth(nullptr, 0.02f), 0.0f);
  EXPECT_EQ(getTextWidth("abc", 0.02f), 0.0f);
}
