// Capturing a key or a two-button pad combo: keys through the keyboard
// handler, pad buttons frame by frame through the capture step, one result
// per capture to its callback.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "ui/inputcontext.h"
#include "ui/keycapture.h"
#include "ui/keys.h"
#include "ui/tick.h"

namespace {

std::vector<int> g_results;
void collect(int r) { g_results.push_back(r); }

void key(int vk, bool down) { ui::keyboardHandler(uint32_t(vk), 1, 0, 0, 0, down ? 0 : 1, down ? 0 : 1); }

// One frame with these pad buttons held, then the capture step.
void frame(uint16_t buttons, double now) {
  ui::PadButtons& p = ui::padButtons();
  p.prevButtons = p.buttons;
  p.buttons = buttons;
  p.ignored &= buttons;
  ui::captureStep(now);
}

class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::resetKeys();
    ui::resetCapture();
    ui::keepInputUntil = 0.0;
    g_results.clear();
    t = util::now();
  }
  double t = 0;
};

TEST_F(Capture, HotkeyAndBindingKeys) {
  struct Case {
    bool bind;
    std::vector<int> keys;  // pressed in order (modifiers held)
    int result;             // -1: the capture goes on
    int modifiers;
  } cases[] = {
      {false, {120}, 120, 0},      // F9
      {false, {'A'}, -1, 0},       // no hotkey key
      {true, {'A'}, 'A', 0},       // a binding key
      {true, {17, 'E'}, 'E', 1},   // Ctrl+E
      {true, {17}, -1, 0},         // Ctrl alone
      {false, {8}, 0, 0},          // Backspace
      {true, {0xBD}, 0, 0},        // "-"
      {false, {0x60}, 0, 0},       // Num 0
      {false, {27}, 0x20000, 0},   // Escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys " << c.keys.back() << (c.bind ? " binding" : " hotkey"));
    ui::resetKeys();
    g_results.clear();
    if (c.bind)
      ui::captureBindKey(collect);
    else
      ui::captureHotkey(collect);
    for (int k : c.keys) key(k, true);
    frame(0, t + 0.02);
    if (c.result < 0) {
      EXPECT_TRUE(ui::isCapturingKey());
      EXPECT_TRUE(g_results.empty());
      ui::resetCapture();
      continue;
    }
    EXPECT_FALSE(ui::isCapturingKey());
    EXPECT_EQ(g_results, std::vector<int>{c.result});
    if (c.bind) EXPECT_EQ(ui::capturedModifiers(), c.modifiers);
    // The captured key's release is swallowed: nobody sees it go up.
    const int last = c.keys.back();
    EXPECT_FALSE(ui::keyDown(last));
    EXPECT_EQ(ui::swallowedRelease, last);
    key(last, false);
    EXPECT_EQ(ui::swallowedRelease, 0);
    EXPECT_FALSE(ui::keyPressed(last));
  }
}

TEST_F(Capture, EscapeKeepsInputHalfASecond) {
  ui::captureHotkey(collect);
  key(27, true);
  frame(0, t + 0.1);
  EXPECT_EQ(g_results, std::vector<int>{0x20000});
  EXPECT_DOUBLE_EQ(ui::keepInputUntil, t + 0.6);
}

TEST_F(Capture, PadCombos) {
  struct Case {
    const char* what;
    std::vector<uint16_t> frames;
    int result;
    bool wantsSecond;  // after the frames, when no result
  } cases[] = {
      {"RB then Left", {0x0200, 0x0204}, 0x10204, false},
      {"both in one frame", {0x0204}, 0x10204, false},
      {"X alone, then RB + A", {0x4000, 0, 0x1200}, 0x11200, false},
      {"X alone", {0x4000, 0}, -1, true},
      {"B alone", {0x2000, 0}, 0, false},
      {"B held while another is held", {0x2000, 0x2001, 0x0001}, 0x12001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::resetKeys();
    g_results.clear();
    ui::captureHotkey(collect);
    double now = t;
    for (uint16_t b : c.frames) frame(b, now += 0.016);
    if (c.result < 0) {
      EXPECT_TRUE(ui::isCapturingKey());
      EXPECT_EQ(ui::captureWantsSecondButton(), c.wantsSecond);
      ui::resetCapture();
      continue;
    }
    EXPECT_EQ(g_results, std::vector<int>{c.result});
    EXPECT_FALSE(ui::captureWantsSecondButton());
  }
}

TEST_F(Capture, AButtonHeldAtTheStartNeverStartsACombo) {
  ui::padButtons().buttons = 0x1000;  // A, used to pick the row
  ui::captureHotkey(collect);
  frame(0x1000, t + 0.02);
  frame(0x1200, t + 0.04);  // RB joins
  EXPECT_TRUE(g_results.empty());
  frame(0x1204, t + 0.06);  // Left: RB + Left, A left out
  EXPECT_EQ(g_results, std::vector<int>{0x10204});
  // The buttons held at the end are ignored until released.
  EXPECT_EQ(ui::padButtons().ignored & 0x1204, 0x1204);
  // With A still held from the start, a tap of B alone gives nothing.
  ui::resetKeys();
  g_results.clear();
  ui::padButtons().buttons = 0x1000;
  ui::captureHotkey(collect);
  frame(0x1000, t + 0.1);
  frame(0x3000, t + 0.12);
  frame(0x1000, t + 0.14);
  EXPECT_EQ(g_results, std::vector<int>{0});
}

TEST_F(Capture, TenSecondsIdleGiveNothingAndANewStartDropsTheOldCallback) {
  ui::captureHotkey(collect);
  frame(0, t + 9.9);
  EXPECT_TRUE(ui::isCapturingKey());
  frame(0, util::now() + 10.1);
  EXPECT_EQ(g_results, std::vector<int>{0});
  static int other = 0;
  ui::captureHotkey(collect);
  ui::captureBindKey([](int r) { other = r; });
  key('Q', true);
  frame(0, util::now());
  EXPECT_EQ(g_results, std::vector<int>{0});  // the first callback never called
  EXPECT_EQ(other, 'Q');
}

}  // namespace
