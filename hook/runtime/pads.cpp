/*
 * Brings pads from different sources into one XInput-shaped state and reads key codes from it.
 * fromSdl converts an SDL pad, merge folds pads one by one into a Merged, and padCodeDown takes
 * the resulting buttons with the bits from triggerBits. Apart from constant tables the functions
 * work only on their arguments.
 */
#include "pads.h"

#include <cstdlib>

namespace input {
namespace {
int stickSize(int16_t x, int16_t y) { return std::abs((int)x) + std::abs((int)y); }
// -32768 has no positive int16_t partner, so it becomes 32767.
int16_t flipY(int16_t y) { return y == -32768 ? (int16_t)32767 : (int16_t)-y; }
// 32767 >> 7 is 255, the full trigger; negative values give 0.
uint8_t trigger(int16_t v) { return v > 0 ? (uint8_t)(v >> 7) : 0; }
}  // namespace

void merge(Merged& m, const Pad& p) {
  Pad& o = m.pad;
  o.buttons |= p.buttons;
  if (p.leftTrigger > o.leftTrigger) o.leftTrigger = p.leftTrigger;
  if (p.rightTrigger > o.rightTrigger) o.rightTrigger = p.rightTrigger;
  // Both axes come from the stick pushed further; mixing axes would give a direction neither pad
  // holds.
  if (stickSize(p.lx, p.ly) > stickSize(o.lx, o.ly)) o.lx = p.lx, o.ly = p.ly;
  if (stickSize(p.rx, p.ry) > stickSize(o.rx, o.ry)) o.rx = p.rx, o.ry = p.ry;
  m.any = true;
}

uint16_t sdlButtonBit(int n) {
  static const uint16_t bits[15] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0020, 0,      0x0010, 0x0040,
                                    0x0080, 0x0100, 0x0200, 0x0001, 0x0002, 0x0004, 0x0008};
  return n >= 0 && n < 15 ? bits[n] : 0;
}

Pad fromSdl(uint32_t buttons, const int16_t axes[6]) {
  Pad p;
  for (int n = 0; n < 15; ++n)
    if (buttons & (1u << n)) p.buttons |= sdlButtonBit(n);
  p.lx = axes[0];
  p.ly = flipY(axes[1]);
  p.rx = axes[2];
  p.ry = flipY(axes[3]);
  p.leftTrigger = trigger(axes[4]);
  p.rightTrigger = trigger(axes[5]);
  return p;
}

// These buttons' bits add up to 0x300F, exactly those clear in kPadBlockKeep (0xCFF0); change both
// together.
bool sdlBlockable(int button) { return button == 0 || button == 1 || (button >= 11 && button <= 14); }

unsigned triggerBits(const Pad& p) {
  return (p.leftTrigger > kTriggerPressed ? 1u : 0u) | (p.rightTrigger > kTriggerPressed ? 2u : 0u);
}

// If now is before lastUpdate, the subtraction wraps to a huge number and the block counts as
// lapsed.
bool inForce(bool active, uint64_t lastUpdate, uint64_t now) { return active && now - lastUpdate < kBlockLapseMs; }
}  // namespace input

namespace keys {
int padCodeDown(unsigned code, uint16_t buttons, unsigned triggers) {
  if (code < 0xC3 || code > 0xDA) return -1;
  switch (code) {
    case 0xC9: return triggers & 1 ? 1 : 0;
    case 0xCA: return triggers & 2 ? 1 : 0;
    default: break;
  }
  static const struct { uint8_t code; uint16_t bit; } map[] = {
      {0xC3, 0x1000}, {0xC4, 0x2000}, {0xC5, 0x4000}, {0xC6, 0x8000}, {0xC7, 0x0200}, {0xC8, 0x0100}, {0xCB, 0x0001},
      {0xCC, 0x0002}, {0xCD, 0x0004}, {0xCE, 0x0008}, {0xCF, 0x0010}, {0xD0, 0x0020}, {0xD1, 0x0040}, {0xD2, 0x0080}};
  for (const auto& m : map)
    if (m.code == code) return buttons & m.bit ? 1 : 0;
  // Codes 0xD3 to 0xDA have no row, so they read as up, not as unknown.
  return 0;
}
}  // namespace keys
