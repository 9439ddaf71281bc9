// HID pad ids and report layouts into the XInput layout, and the merge rule.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/padreport.h"

namespace {

using pads::PadState;

PadState parsed(int kind, size_t bufferSize, std::vector<uint8_t> report, bool* ok = nullptr) {
  PadState s;
  std::memset(&s, 0, sizeof s);
  bool r = pads::parseReport(kind, bufferSize, report.data(), report.size(), s);
  if (ok) *ok = r;
  else EXPECT_TRUE(r);
  return s;
}

TEST(PadIds, SupportedDevicesAndUsages) {
  struct Case { uint16_t vendor, product; int kind; } cases[] = {
      {0x054C, 0x05C4, 1}, {0x054C, 0x09CC, 1}, {0x054C, 0x0BA0, 1}, {0x054C, 0x0CE6, 2},
      {0x054C, 0x0DF2, 2}, {0x057E, 0x2009, 3}, {0x054C, 0x2009, 0}, {0x057E, 0x05C4, 0},
      {0x045E, 0x028E, 0}, {0x054C, 0x0000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pads::kindOfIds(c.vendor, c.product), c.kind) << std::hex << c.product;
  EXPECT_TRUE(pads::isPadUsage(1, 4));
  EXPECT_TRUE(pads::isPadUsage(1, 5));
  EXPECT_FALSE(pads::isPadUsage(1, 6));  // keyboard
  EXPECT_FALSE(pads::isPadUsage(1, 2));  // mouse
  EXPECT_FALSE(pads::isPadUsage(12, 5));
  EXPECT_STREQ(pads::kindName(1), "DualShock 4");
  EXPECT_STREQ(pads::kindName(2), "DualSense");
  EXPECT_STREQ(pads::kindName(3), "Switch Pro controller");
  EXPECT_STREQ(pads::kindName(0), "pad");
  EXPECT_STREQ(pads::kindName(7), "pad");
}

// One report per form, with distinct stick bytes, triggers and buttons at the
// layout's own offsets, so that a layout read from the wrong byte shows.
struct LayoutCase {
  const char* name;
  int kind;
  size_t bufferSize;
  std::vector<uint8_t> report;
};

std::vector<uint8_t> playStation(uint8_t id, int from, bool dualSenseLayout, size_t size) {
  std::vector<uint8_t> r(size, 0);
  r[0] = id;
  uint8_t* p = r.data() + from;
  p[0] = 0;    // left X
  p[1] = 0;    // left Y
  p[2] = 255;  // right X
  p[3] = 128;  // right Y
  int buttons = dualSenseLayout ? 7 : 4;
  int triggers = dualSenseLayout ? 4 : 7;
  p[buttons] = 0x20 | 0x02;      // cross (A), hat right
  p[buttons + 1] = 0x01 | 0x20;  // L1, Options
  p[triggers] = 10;
  p[triggers + 1] = 200;
  return r;
}

TEST(PadReports, EachIdAndLayout) {
  LayoutCase cases[] = {
      {"DualShock 4 USB", 1, 64, playStation(0x01, 1, false, 64)},
      {"DualShock 4 Bluetooth 0x11", 1, 78, playStation(0x11, 3, false, 78)},
      {"DualShock 4 id 0x01 with a 64-byte buffer", 1, 64, playStation(0x01, 1, false, 64)},
      {"DualSense USB", 2, 64, playStation(0x01, 1, true, 64)},
      {"DualSense Bluetooth simple", 2, 78, playStation(0x01, 1, false, 10)},
      {"DualSense 64-byte buffer, 10 bytes read", 2, 64, playStation(0x01, 1, false, 10)},
      {"DualSense Bluetooth full", 2, 78, playStation(0x31, 2, true, 78)},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    PadState s = parsed(c.kind, c.bufferSize, c.report);
    EXPECT_EQ(s.leftX, -32768);
    EXPECT_EQ(s.leftY, 32767);
    EXPECT_EQ(s.rightX, 32767);
    EXPECT_EQ(s.rightY, -129);
    EXPECT_EQ(s.buttons, 0x1000 | 0x0008 | 0x0100 | 0x0010);
    EXPECT_EQ(s.leftTrigger, 10);
    EXPECT_EQ(s.rightTrigger, 200);
  }
}

TEST(PadReports, PlayStationButtonsHatAndSticks) {
  // Hat values, with every other first-byte bit clear.
  const uint16_t hat[16] = {0x0001, 0x0009, 0x0008, 0x000A, 0x0002, 0x0006, 0x0004, 0x0005,
                            0, 0, 0, 0, 0, 0, 0, 0};
  for (int h = 0; h < 16; ++h) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x01;
    r[5] = uint8_t(h);
    EXPECT_EQ(parsed(1, 64, r).buttons, hat[h]) << "hat " << h;
  }
  struct Bit { int at; uint8_t bit; uint16_t xinput; } bits[] = {
      {5, 0x10, 0x4000}, {5, 0x20, 0x1000}, {5, 0x40, 0x2000}, {5, 0x80, 0x8000},
      {6, 0x01, 0x0100}, {6, 0x02, 0x0200}, {6, 0x04, 0}, {6, 0x08, 0},
      {6, 0x10, 0x0020}, {6, 0x20, 0x0010}, {6, 0x40, 0x0040}, {6, 0x80, 0x0080},
  };
  for (const Bit& b : bits) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x01;
    r[5] = 0x08;
    r[b.at] |= b.bit;
    EXPECT_EQ(parsed(1, 64, r).buttons, b.xinput) << b.at << " " << int(b.bit);
  }
  struct Stick { uint8_t b; int16_t x, y; } sticks[] = {{0, -32768, 32767}, {128, 128, -129}, {255, 32767, -32768}, {127, -129, 128}};
  for (const Stick& st : sticks) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x01;
    r[1] = st.b;
    r[2] = st.b;
    r[5] = 0x08;
    PadState s = parsed(1, 64, r);
    EXPECT_EQ(s.leftX, st.x) << int(st.b);
    EXPECT_EQ(s.leftY, st.y) << int(st.b);
  }
}

std::vector<uint8_t> switchFull(uint8_t id, int lx, int ly, int rx, int ry) {
  std::vector<uint8_t> r(49, 0);
  r[0] = id;
  r[6] = uint8_t(lx & 0xFF);
  r[7] = uint8_t(((lx >> 8) & 0x0F) | ((ly & 0x0F) << 4));
  r[8] = uint8_t(ly >> 4);
  r[9] = uint8_t(rx & 0xFF);
  r[10] = uint8_t(((rx >> 8) & 0x0F) | ((ry & 0x0F) << 4));
  r[11] = uint8_t(ry >> 4);
  return r;
}

TEST(PadReports, SwitchFullReport) {
  for (uint8_t id : {0x30, 0x21, 0x31}) {
    PadState s = parsed(3, 64, switchFull(id, 2048, 4095, 0, 2049));
    EXPECT_EQ(s.leftX, 0);
    EXPECT_EQ(s.leftY, 32752);  // not inverted
    EXPECT_EQ(s.rightX, -32768);
    EXPECT_EQ(s.rightY, 16);
    EXPECT_EQ(parsed(3, 64, switchFull(id, 4095, 0, 1, 2048)).leftX, 32752);
  }
  struct Bit { int at; uint8_t bit; uint16_t xinput; uint8_t lt, rt; } bits[] = {
      {3, 0x01, 0x4000, 0, 0}, {3, 0x02, 0x8000, 0, 0}, {3, 0x04, 0x1000, 0, 0}, {3, 0x08, 0x2000, 0, 0},
      {3, 0x40, 0x0200, 0, 0}, {3, 0x80, 0, 0, 255},   {4, 0x01, 0x0020, 0, 0}, {4, 0x02, 0x0010, 0, 0},
      {4, 0x04, 0x0080, 0, 0}, {4, 0x08, 0x0040, 0, 0}, {5, 0x01, 0x0002, 0, 0}, {5, 0x02, 0x0001, 0, 0},
      {5, 0x04, 0x0008, 0, 0}, {5, 0x08, 0x0004, 0, 0}, {5, 0x40, 0x0100, 0, 0}, {5, 0x80, 0, 255, 0},
  };
  for (const Bit& b : bits) {
    std::vector<uint8_t> r = switchFull(0x30, 2048, 2048, 2048, 2048);
    r[b.at] |= b.bit;
    PadState s = parsed(3, 64, r);
    EXPECT_EQ(s.buttons, b.xinput) << b.at << " " << int(b.bit);
    EXPECT_EQ(s.leftTrigger, b.lt);
    EXPECT_EQ(s.rightTrigger, b.rt);
  }
}

std::vector<uint8_t> switchSimple(uint8_t b1, uint8_t b2, uint8_t hat, uint16_t lx, uint16_t ly, uint16_t rx, uint16_t ry) {
  return {0x3F, b1, b2, hat, uint8_t(lx), uint8_t(lx >> 8), uint8_t(ly), uint8_t(ly >> 8),
          uint8_t(rx), uint8_t(rx >> 8), uint8_t(ry), uint8_t(ry >> 8)};
}

TEST(PadReports, SwitchSimpleReport) {
  PadState s = parsed(3, 64, switchSimple(0, 0, 8, 0xFFFF, 0x0000, 0x0000, 0xFFFF));
  EXPECT_EQ(s.leftX, 32767);
  EXPECT_EQ(s.leftY, 32767);
  EXPECT_EQ(s.rightX, -32768);
  EXPECT_EQ(s.rightY, -32768);
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(parsed(3, 64, switchSimple(0, 0, 1, 0x8000, 0x7FFF, 0, 0)).buttons, 0x0009);
  EXPECT_EQ(parsed(3, 64, switchSimple(0, 0, 1, 0x8000, 0x7FFF, 0, 0)).leftX, 0);
  struct Bit { int byte; uint8_t bit; uint16_t xinput; uint8_t lt, rt; } bits[] = {
      {1, 0x01, 0x1000, 0, 0}, {1, 0x02, 0x2000, 0, 0}, {1, 0x04, 0x4000, 0, 0}, {1, 0x08, 0x8000, 0, 0},
      {1, 0x10, 0x0100, 0, 0}, {1, 0x20, 0x0200, 0, 0}, {1, 0x40, 0, 255, 0},   {1, 0x80, 0, 0, 255},
      {2, 0x01, 0x0020, 0, 0}, {2, 0x02, 0x0010, 0, 0}, {2, 0x04, 0x0040, 0, 0}, {2, 0x08, 0x0080, 0, 0},
  };
  for (const Bit& b : bits) {
    PadState p = parsed(3, 64, switchSimple(b.byte == 1 ? b.bit : 0, b.byte == 2 ? b.bit : 0, 0x0F, 0, 0, 0, 0));
    EXPECT_EQ(p.buttons, b.xinput) << b.byte << " " << int(b.bit);
    EXPECT_EQ(p.leftTrigger, b.lt);
    EXPECT_EQ(p.rightTrigger, b.rt);
  }
}

TEST(PadReports, ShortReportsAndOtherIdsKeepTheLastState) {
  struct Case { const char* name; int kind; size_t bufferSize; std::vector<uint8_t> report; } cases[] = {
      {"DualShock 4, 9 bytes", 1, 64, std::vector<uint8_t>(9, 0x01)},
      {"DualShock 4 0x11, 11 bytes", 1, 78, {0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"DualSense 0x31, 11 bytes", 2, 78, {0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"DualShock 4, id 0x05", 1, 64, std::vector<uint8_t>(64, 0x05)},
      {"DualSense, id 0x30", 2, 64, std::vector<uint8_t>(64, 0x30)},
      {"Switch, 11 bytes", 3, 64, {0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Switch simple, 11 bytes", 3, 64, {0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Switch, id 0x01", 3, 64, std::vector<uint8_t>(64, 0x01)},
      {"unknown kind", 0, 64, playStation(0x01, 1, false, 64)},
      {"empty", 1, 64, {}},
  };
  for (const Case& c : cases) {
    PadState s{0x1234, 7, 8, 1, 2, 3, 4};
    EXPECT_FALSE(pads::parseReport(c.kind, c.bufferSize, c.report.data(), c.report.size(), s)) << c.name;
    EXPECT_EQ(s.buttons, 0x1234) << c.name;
    EXPECT_EQ(s.rightY, 4) << c.name;
  }
}

TEST(PadMerge, ButtonsTriggersAndWholeSticks) {
  PadState a{0x1000, 10, 200, 10000, 0, 0, 0};
  pads::mergePad(a, PadState{0x0001, 50, 20, 0, -10000, 500, -1});
  EXPECT_EQ(a.buttons, 0x1001);
  EXPECT_EQ(a.leftTrigger, 50);
  EXPECT_EQ(a.rightTrigger, 200);
  EXPECT_EQ(a.leftX, 10000);  // equal deflection: the first keeps it
  EXPECT_EQ(a.leftY, 0);
  EXPECT_EQ(a.rightX, 500);
  EXPECT_EQ(a.rightY, -1);
  pads::mergePad(a, PadState{0, 0, 0, 0, -12000, 0, 0});
  EXPECT_EQ(a.leftX, 0);  // taken whole
  EXPECT_EQ(a.leftY, -12000);
  PadState b{0, 0, 0, 0, 0, 0, 0};
  pads::mergePad(b, PadState{0, 0, 0, -32768, -32768, 0, 0});
  EXPECT_EQ(b.leftX, -32768);
  EXPECT_EQ(b.leftY, -32768);
}

}  // namespace
