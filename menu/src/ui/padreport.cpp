#include "ui/padreport.h"

#include <cstring>

namespace pads {

void mergePad(PadState& into, const PadState& from) {
  into.buttons = uint16_t(into.buttons | from.buttons);
  if (from.leftTrigger > into.leftTrigger) into.leftTrigger = from.leftTrigger;
  if (from.rightTrigger > into.rightTrigger) into.rightTrigger = from.rightTrigger;
  auto deflection = [](int16_t x, int16_t y) { return (x < 0 ? -int(x) : int(x)) + (y < 0 ? -int(y) : int(y)); };
  if (deflection(from.leftX, from.leftY) > deflection(into.leftX, into.leftY)) {
    into.leftX = from.leftX;
    into.leftY = from.leftY;
  }
  if (deflection(from.rightX, from.rightY) > deflection(into.rightX, into.rightY)) {
    into.rightX = from.rightX;
    into.rightY = from.rightY;
  }
}

int kindOfIds(uint16_t vendor, uint16_t product) {
  if (vendor == 0x054C) {
    if (product == 0x05C4 || product == 0x09CC || product == 0x0BA0) return kDualShock4;
    if (product == 0x0CE6 || product == 0x0DF2) return kDualSense;
  }
  if (vendor == 0x057E && product == 0x2009) return kSwitchPro;
  return kUnknownPad;
}

bool isPadUsage(uint16_t usagePage, uint16_t usage) { return usagePage == 1 && (usage == 4 || usage == 5); }

const char* kindName(int kind) {
  switch (kind) {
    case kDualShock4: return "DualShock 4";
    case kDualSense: return "DualSense";
    case kSwitchPro: return "Switch Pro controller";
    default: return "pad";
  }
}

namespace {

// Hat values 0..7 clockwise from up; 8 and above is released.
uint16_t hatBits(unsigned hat) {
  static const uint16_t kHat[8] = {0x0001, 0x0009, 0x0008, 0x000A, 0x0002, 0x0006, 0x0004, 0x0005};
  return hat < 8 ? kHat[hat] : 0;
}

int16_t stickX(uint8_t b) { return int16_t(uint16_t(b * 257 - 32768)); }
int16_t stickY(uint8_t b) { return int16_t(uint16_t(32767 - b * 257)); }

int16_t clamp16(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

uint16_t playStationButtons(uint8_t first, uint8_t second) {
  uint16_t b = hatBits(first & 0x0F);
  if (first & 0x10) b |= 0x4000;
  if (first & 0x20) b |= 0x1000;
  if (first & 0x40) b |= 0x2000;
  if (first & 0x80) b |= 0x8000;
  if (second & 0x01) b |= 0x0100;
  if (second & 0x02) b |= 0x0200;
  if (second & 0x10) b |= 0x0020;
  if (second & 0x20) b |= 0x0010;
  if (second & 0x40) b |= 0x0040;
  if (second & 0x80) b |= 0x0080;
  return b;
}

void playStationSticks(const uint8_t* p, PadState& s) {
  s.leftX = stickX(p[0]);
  s.leftY = stickY(p[1]);
  s.rightX = stickX(p[2]);
  s.rightY = stickY(p[3]);
}

void dualShock4(const uint8_t* p, PadState& s) {
  playStationSticks(p, s);
  s.buttons = playStationButtons(p[4], p[5]);
  s.leftTrigger = p[7];
  s.rightTrigger = p[8];
}

void dualSense(const uint8_t* p, PadState& s) {
  playStationSticks(p, s);
  s.leftTrigger = p[4];
  s.rightTrigger = p[5];
  s.buttons = playStationButtons(p[7], p[8]);
}

bool parsePlayStation(int kind, size_t bufferSize, const uint8_t* d, size_t n, PadState& s) {
  if (n < 10) return false;
  switch (d[0]) {
    case 0x01:
      if (kind == kDualSense && bufferSize == 64 && n >= 11)
        dualSense(d + 1, s);
      else
        dualShock4(d + 1, s);
      return true;
    case 0x11:
      if (n < 12) return false;
      dualShock4(d + 3, s);
      return true;
    case 0x31:
      if (n < 12) return false;
      dualSense(d + 2, s);
      return true;
    default: return false;
  }
}

int16_t switchAxis(int raw) { return clamp16((raw - 2048) * 16); }

bool parseSwitch(const uint8_t* d, size_t n, PadState& s) {
  if (n < 12) return false;
  if (d[0] == 0x30 || d[0] == 0x21 || d[0] == 0x31) {
    uint16_t b = 0;
    if (d[3] & 0x01) b |= 0x4000;
    if (d[3] & 0x02) b |= 0x8000;
    if (d[3] & 0x04) b |= 0x1000;
    if (d[3] & 0x08) b |= 0x2000;
    if (d[3] & 0x40) b |= 0x0200;
    if (d[4] & 0x01) b |= 0x0020;
    if (d[4] & 0x02) b |= 0x0010;
    if (d[4] & 0x04) b |= 0x0080;
    if (d[4] & 0x08) b |= 0x0040;
    if (d[5] & 0x01) b |= 0x0002;
    if (d[5] & 0x02) b |= 0x0001;
    if (d[5] & 0x04) b |= 0x0008;
    if (d[5] & 0x08) b |= 0x0004;
    if (d[5] & 0x40) b |= 0x0100;
    s.buttons = b;
    s.rightTrigger = (d[3] & 0x80) ? 255 : 0;
    s.leftTrigger = (d[5] & 0x80) ? 255 : 0;
    s.leftX = switchAxis(d[6] + (d[7] & 0x0F) * 256);
    s.leftY = switchAxis((d[7] >> 4) + d[8] * 16);
    s.rightX = switchAxis(d[9] + (d[10] & 0x0F) * 256);
    s.rightY = switchAxis((d[10] >> 4) + d[11] * 16);
    return true;
  }
  if (d[0] == 0x3F) {
    uint16_t b = hatBits(d[3]);
    if (d[1] & 0x01) b |= 0x1000;
    if (d[1] & 0x02) b |= 0x2000;
    if (d[1] & 0x04) b |= 0x4000;
    if (d[1] & 0x08) b |= 0x8000;
    if (d[1] & 0x10) b |= 0x0100;
    if (d[1] & 0x20) b |= 0x0200;
    if (d[2] & 0x01) b |= 0x0020;
    if (d[2] & 0x02) b |= 0x0010;
    if (d[2] & 0x04) b |= 0x0040;
    if (d[2] & 0x08) b |= 0x0080;
    s.buttons = b;
    s.leftTrigger = (d[1] & 0x40) ? 255 : 0;
    s.rightTrigger = (d[1] & 0x80) ? 255 : 0;
    auto u16 = [d](int at) { return int(d[at] | (d[at + 1] << 8)); };
    s.leftX = clamp16(u16(4) - 32768);
    s.leftY = clamp16(32767 - u16(6));
    s.rightX = clamp16(u16(8) - 32768);
    s.rightY = clamp16(32767 - u16(10));
    return true;
  }
  return false;
}

}  // namespace

bool parseReport(int kind, size_t bufferSize, const uint8_t* data, size_t bytesRead, PadState& out) {
  if (!data || bytesRead == 0) return false;
  PadState s;
  std::memset(&s, 0, sizeof s);
  bool ok = false;
  if (kind == kDualShock4 || kind == kDualSense)
    ok = parsePlayStation(kind, bufferSize, data, bytesRead, s);
  else if (kind == kSwitchPro)
    ok = parseSwitch(data, bytesRead, s);
  if (ok) out = s;
  return ok;
}

}  // namespace pads
