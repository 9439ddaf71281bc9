// Pad merging, SDL pads in XInput form, the pad key codes, the block timing.
#include <gtest/gtest.h>

#include "pads.h"

using input::Pad;

namespace {
Pad pad(uint16_t buttons, uint8_t lt, uint8_t rt, int16_t lx, int16_t ly, int16_t rx = 0, int16_t ry = 0) {
  Pad p;
  p.buttons = buttons, p.leftTrigger = lt, p.rightTrigger = rt, p.lx = lx, p.ly = ly, p.rx = rx, p.ry = ry;
  return p;
}
}  // namespace

// Each trigger keeps its own maximum, so the left value comes from the second pad and the right
// one from the first. A stick is taken whole, x and y from the same pad.
TEST(Merge, ButtonsOrTriggersTakeTheLargerSticksTheFurthestFirstOnATie) {
  input::Merged m;
  EXPECT_FALSE(m.any);
  input::merge(m, pad(0x1000, 10, 200, 1000, -1000, 5, 5));
  input::merge(m, pad(0x4001, 90, 20, -1500, 0, 3, 3));
  EXPECT_TRUE(m.any);
  EXPECT_EQ(m.pad.buttons, 0x5001);
  EXPECT_EQ(m.pad.leftTrigger, 90);
  EXPECT_EQ(m.pad.rightTrigger, 200);
  // 1000 + 1000 against 1500 + 0: the first stays; the right stick 10 against 6: the first stays.
  EXPECT_EQ(m.pad.lx, 1000);
  EXPECT_EQ(m.pad.ly, -1000);
  EXPECT_EQ(m.pad.rx, 5);
  // A tie keeps the first read; a strictly larger push wins.
  input::merge(m, pad(0, 0, 0, 2000, 0, -20, 0));
  // 2000 + 0 only equals the 1000 + 1000 already held, so the left stick stays, while 20 beats the
  // right stick's 5 + 5.
  EXPECT_EQ(m.pad.lx, 1000);
  EXPECT_EQ(m.pad.rx, -20);
  // The two distances add up to 65536, so the sum needs a type wider than 16 bits for this push to
  // win.
  input::merge(m, pad(0, 0, 0, -32768, -32768));
  EXPECT_EQ(m.pad.lx, -32768);
  EXPECT_EQ(m.pad.ly, -32768);
}

TEST(Sdl, ButtonsMapToXInputBitsGuideAndHigherOnesDropped) {
  const struct { int button; uint16_t bit; } table[] = {
      {0, 0x1000}, {1, 0x2000}, {2, 0x4000}, {3, 0x8000}, {4, 0x0020}, {5, 0},      {6, 0x0010}, {7, 0x0040},
      {8, 0x0080}, {9, 0x0100}, {10, 0x0200}, {11, 0x0001}, {12, 0x0002}, {13, 0x0004}, {14, 0x0008}, {15, 0},
      {31, 0},     {-1, 0}};
  for (const auto& t : table) EXPECT_EQ(input::sdlButtonBit(t.button), t.bit) << t.button;
  const int16_t none[6] = {};
  // With all 32 button bits set the result is the OR of the table's bits; 0x0400 and 0x0800 stay
  // clear because no button maps to them.
  EXPECT_EQ(input::fromSdl(0xFFFFFFFFu, none).buttons, 0xF3FF);
}

TEST(Sdl, AxesFlipYAndScaleTriggers) {
  // Negating -32768 gives 32768, which int16_t can't hold, so the flip must stop at 32767. The
  // trigger values fit a division by 128 with the rest dropped: 127 gives 0, 128 gives 1 and 32767
  // gives 255.
  const struct { int16_t axes[6]; int16_t lx, ly, rx, ry; uint8_t lt, rt; } table[] = {
      {{100, -32768, -5, 32767, 32767, 0}, 100, 32767, -5, -32767, 255, 0},
      {{0, 200, 0, -1, -300, 128}, 0, -200, 0, 1, 0, 1},
      {{0, 0, 0, 0, 127, 16384}, 0, 0, 0, 0, 0, 128},
  };
  for (const auto& t : table) {
    Pad p = input::fromSdl(0, t.axes);
    EXPECT_EQ(p.lx, t.lx);
    EXPECT_EQ(p.ly, t.ly);
    EXPECT_EQ(p.rx, t.rx);
    EXPECT_EQ(p.ry, t.ry);
    EXPECT_EQ(p.leftTrigger, t.lt);
    EXPECT_EQ(p.rightTrigger, t.rt);
  }
}

TEST(Sdl, OnlySouthEastAndTheDpadAreBlockable) {
  for (int b = -1; b < 20; ++b)
    EXPECT_EQ(input::sdlBlockable(b), b == 0 || b == 1 || (b >= 11 && b <= 14)) << b;
}

TEST(Pads, TriggersCountAbove30AndTheBlockMaskKeepsAllButDpadAB) {
  // The limit is strict, and bit 1 is the right trigger, bit 0 the left.
  EXPECT_EQ(input::triggerBits(pad(0, 30, 31, 0, 0)), 2u);
  EXPECT_EQ(input::triggerBits(pad(0, 255, 0, 0, 0)), 1u);
  EXPECT_EQ(0x5000 & input::kPadBlockKeep, 0x4000);  // A and X: only X reaches the game
  EXPECT_EQ(0xFFFF & input::kPadBlockKeep, 0xCFF0);
}

TEST(PadCodes, FollowTheButtonTableAndTheTriggers) {
  const struct { unsigned code; uint16_t bit; } table[] = {
      {0xC3, 0x1000}, {0xC4, 0x2000}, {0xC5, 0x4000}, {0xC6, 0x8000}, {0xC7, 0x0200}, {0xC8, 0x0100}, {0xCB, 0x0001},
      {0xCC, 0x0002}, {0xCD, 0x0004}, {0xCE, 0x0008}, {0xCF, 0x0010}, {0xD0, 0x0020}, {0xD1, 0x0040}, {0xD2, 0x0080}};
  for (const auto& t : table) {
    EXPECT_EQ(keys::padCodeDown(t.code, t.bit, 0), 1) << std::hex << t.code;
    // Every other button and both triggers are held here, so a code that reacts to a foreign bit
    // fails.
    EXPECT_EQ(keys::padCodeDown(t.code, (uint16_t)~t.bit, 3), 0) << std::hex << t.code;
  }
  EXPECT_EQ(keys::padCodeDown(0xC9, 0, 1), 1);
  EXPECT_EQ(keys::padCodeDown(0xC9, 0xFFFF, 2), 0);
  EXPECT_EQ(keys::padCodeDown(0xCA, 0, 2), 1);
  // These codes read as up even with everything held, while codes outside 0xC3 to 0xDA give -1,
  // which keeps "not a pad code" apart from "up".
  for (unsigned c = 0xD3; c <= 0xDA; ++c) EXPECT_EQ(keys::padCodeDown(c, 0xFFFF, 3), 0) << c;
  EXPECT_EQ(keys::padCodeDown(0xC2, 0xFFFF, 3), -1);
  EXPECT_EQ(keys::padCodeDown(0xDB, 0xFFFF, 3), -1);
  EXPECT_EQ(keys::padCodeDown(65, 0xFFFF, 3), -1);
}

TEST(Block, HoldsUnder500MsAfterTheUpdate) {
  EXPECT_TRUE(input::inForce(true, 1000, 1000));
  EXPECT_TRUE(input::inForce(true, 1000, 1499));
  EXPECT_FALSE(input::inForce(true, 1000, 1500));
  EXPECT_FALSE(input::inForce(false, 1000, 1000));
  EXPECT_FALSE(input::inForce(true, 0, 600));  // never updated
}
