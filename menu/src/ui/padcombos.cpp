#include "ui/padcombos.h"

#include <algorithm>
#include <cmath>

#include "services/keybinds.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/nav.h"

namespace ui {
namespace {

struct Button {
  int state;
  double pressedAt;
  double releaseUntil;
};
struct Virtual {
  int count;
  double pressedAt;
  double realAt;
  double passUntil;
  bool isLong;
};

Button g_buttons[16] = {};
Virtual g_virtual[16] = {};
uint16_t g_virtualPrev = 0;
uint16_t g_formed = 0;
bool g_engaged = false;

bool twoBits(int m) { return m >= 1 && m <= 0xFFFF && __builtin_popcount(unsigned(m)) == 2; }

void resetVirtual(Virtual& v) { v = Virtual{0, 0.0, -1e9, 0.0, false}; }

void resetAllVirtual() {
  for (Virtual& v : g_virtual) resetVirtual(v);
  g_virtualPrev = 0;
}

bool formed(int mask) { return twoBits(mask) && (g_formed & mask) == mask; }

struct Registered {
  Registered() {
    setComboFormed(formed);
    resetAllVirtual();
  }
} g_registered;

}  // namespace

void trackVirtualPad(uint16_t combos, uint16_t held, double now) {
  uint16_t s = 0;
  const bool ok = pads::layerPadButtons(s);
  if (!ok) s = 0;
  const uint16_t fresh = uint16_t(s & ~g_virtualPrev);
  g_virtualPrev = s;
  for (int b = 0; b < 16; ++b) {
    const uint16_t bit = uint16_t(1u << b);
    Virtual& v = g_virtual[b];
    if (!(combos & bit) || !ok) {
      resetVirtual(v);
      continue;
    }
    if (held & bit) {
      v.realAt = now;
      v.count = 0;
      v.isLong = false;
    } else if (!(s & bit)) {
      if (v.count > 0 && !v.isLong) v.passUntil = now + std::max(0.06, now - v.pressedAt);
      v.count = 0;
      v.isLong = false;
    } else if (v.count == 0) {
      if ((fresh & bit) && now - v.realAt >= 0.1) {
        v.pressedAt = now;
        v.count = 1;
      }
    } else {
      ++v.count;
      if (v.count >= 3 && now - v.pressedAt >= 0.05) v.isLong = true;
    }
  }
}

void padComboStep(bool active, double now) {
  g_formed = 0;
  int list[15 + 64];
  int n = 0;
  for (int i = 0; i < kHotkeyCount; ++i) {
    const int c = hotkeyPadCombo(i);
    if (twoBits(c)) list[n++] = c;
  }
  int bound[64];
  const int nb = std::min(keybinds::padCombos(bound, 64), 64);
  for (int i = 0; i < nb; ++i)
    if (twoBits(bound[i])) list[n++] = bound[i];
  uint16_t all = 0;
  for (int i = 0; i < n; ++i) all = uint16_t(all | list[i]);

  const PadButtons& p = padButtons();
  const uint16_t held = p.buttons;
  const uint16_t fresh = uint16_t(p.buttons & ~p.prevButtons);
  const double window = padComboWindow / 1000.0;
  for (int b = 0; b < 16; ++b) {
    const uint16_t bit = uint16_t(1u << b);
    Button& r = g_buttons[b];
    if (!(all & bit)) {
      r = Button{0, 0.0, 0.0};
    } else if (fresh & bit) {
      bool matched = false;
      for (int i = 0; i < n; ++i) {
        if (!(list[i] & bit)) continue;
        const uint16_t other = uint16_t(list[i] & ~bit);
        const int k = __builtin_ctz(other);
        if ((fresh & other) ||
            ((held & other) && g_buttons[k].state == 1 && now - g_buttons[k].pressedAt <= window)) {
          g_formed = uint16_t(g_formed | list[i]);
          g_buttons[k].state = 3;
          matched = true;
        }
      }
      r.pressedAt = now;
      r.state = matched ? 3 : 1;
    } else if (!(held & bit)) {
      if (r.state == 1) r.releaseUntil = now + std::max(0.06, now - r.pressedAt);
      r.state = 0;
    } else if (r.state == 1 && now - r.pressedAt > window) {
      r.state = 2;
    }
  }
  const uint16_t d = uint16_t(fresh & ~p.ignored);
  if (d) {
    for (int b = 0; b < 16; ++b) {
      if (g_buttons[b].state != 1) continue;
      const uint16_t bit = uint16_t(1u << b);
      uint16_t partners = bit;
      for (int i = 0; i < n; ++i)
        if (list[i] & bit) partners = uint16_t(partners | list[i]);
      if (d & ~partners) g_buttons[b].state = 2;
    }
  }
  if (window <= 0 || !active || all == 0) {
    if (g_engaged) {
      pads::filterGamePadButtons(0, 0, 0);
      g_engaged = false;
    }
    resetAllVirtual();
    return;
  }
  trackVirtualPad(all, held, now);
  uint16_t pass = 0;
  double longest = 0.0;
  for (int b = 0; b < 16; ++b) {
    const Button& r = g_buttons[b];
    const Virtual& v = g_virtual[b];
    double t = -1.0;
    if (r.state == 2 || v.isLong)
      t = 0.15;
    else if (r.releaseUntil > now)
      t = r.releaseUntil - now;
    else if (v.passUntil > now)
      t = v.passUntil - now;
    if (t < 0) continue;
    pass = uint16_t(pass | (1u << b));
    longest = std::max(longest, t);
  }
  if (isOpen()) pass = uint16_t(pass & ~0x300F);
  const uint16_t keep = uint16_t(all & ~0x0C00);
  if (pads::filterGamePadButtons(keep, pass, uint32_t(std::trunc(longest * 1000 + 0.5)))) g_engaged = true;
}

uint16_t formedCombos() { return g_formed; }
bool comboGuardEngaged() { return g_engaged; }
int comboButtonState(int bit) {
  if (bit == 0) return 0;
  return g_buttons[__builtin_ctz(unsigned(bit))].state;
}

void resetPadCombos() {
  for (Button& b : g_buttons) b = Button{0, 0.0, 0.0};
  resetAllVirtual();
  g_formed = 0;
  g_engaged = false;
}

}  // namespace ui
