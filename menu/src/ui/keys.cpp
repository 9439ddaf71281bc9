// Key table, pad poll, input frame and navigation actions.
#include "ui/keys.h"

#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/log.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keycapture.h"
#include "ui/padcombos.h"
#include "ui/overlaywindow.h"

namespace ui {

bool actionIgnored[kNavCount];
int swallowedRelease = 0;

namespace {
KeyState g_keys;
PadButtons g_pad;
NavAction g_nav[kNavCount];

// The row index is the NavId from kNavUp to kNavBack. kNavMenu has no row, so callers must handle
// it before indexing here.
struct NavInputs {
  int keys[3];
  int keyCount;
  int padKey;
  uint16_t padBit;
};
const NavInputs kNavInputs[6] = {
    {{38, 104, 0}, 2, 203, 0x0001}, {{40, 98, 0}, 2, 204, 0x0002}, {{37, 100, 0}, 2, 205, 0x0004},
    {{39, 102, 0}, 2, 206, 0x0008}, {{13, 101, 0}, 2, 195, 0x1000}, {{8, 96, 189}, 3, 196, 0x2000},
};
// Looked at when the menu opens, in this order.
const int kOpenKeys[19] = {38, 104, 40, 98, 37, 100, 39, 102, 13, 101, 8, 96, 189, 203, 204, 205, 206, 195, 196};
// The sixteen pad keys 195 to 210 and their bits.
const uint16_t kPadKeyBits[16] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0200, 0x0100, 0x0400, 0x0800,
                                  0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080};
// The seven buttons the own reading presses as keys.
struct OwnButton {
  uint16_t bit;
  int key;
};
const OwnButton kOwnButtons[7] = {{0x0001, 203}, {0x0002, 204}, {0x0004, 205}, {0x0008, 206},
                                  {0x0200, 199}, {0x1000, 195}, {0x2000, 196}};

bool valid(int vk) { return vk >= 1 && vk <= 255; }

int bitCount(unsigned v) {
  int n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

// The hook and the own reading can both report one pad press; whichever comes second within 300 ms
// is dropped. With a hook press at 1000, an own press at 1100 is skipped and one at 1300 counts.
// The unsigned difference stays right when the tick counter wraps.
void countOwnPress(int key, uint32_t t) {
  if (t - g_keys.lastHookPadPress[key] < 300) return;
  ++g_keys.pressCount[key];
  g_keys.lastPressWasPad = true;
  g_keys.lastOwnPadPress[key] = t;
}

std::string keyName(int vk) {
  std::string n = hotkeyKeyName(vk);
  return n.empty() ? fallbackKeyName(vk) : n;
}

void warnStuck(int vk) {
  const std::string name = keyName(vk);
  util::notifyResult(
      "%s reads as held, so the menu leaves it alone. If you aren't pressing it, Windows missed its release: "
      "press %s and let go once.",
      name.c_str(), name.c_str());
}
}  // namespace

KeyState& keyState() { return g_keys; }
PadButtons& padButtons() { return g_pad; }
NavAction& navAction(int action) { return g_nav[action]; }

// Clearing with memset holds only while these structs stay plain data; a std::string member would
// break it.
void resetKeys() {
  memset(&g_keys, 0, sizeof g_keys);
  memset(&g_pad, 0, sizeof g_pad);
  memset(g_nav, 0, sizeof g_nav);
  memset(actionIgnored, 0, sizeof actionIgnored);
  swallowedRelease = 0;
}

void keyboardHandler(uint32_t key, uint16_t, uint8_t, int32_t, int32_t isWithAlt, int32_t wasDownBefore,
                     int32_t isUpNow) {
  if (key >= 256) return;
  const int vk = int(key);
  const bool release = isUpNow != 0;
  (void)wasDownBefore;
  if (isCapturingKey() && !release) {
    // The capture reads its keys itself; only modifiers and pad keys are
    // marked held, and no key-down counts as a press.
    if ((vk >= 16 && vk <= 18) || (vk >= 160 && vk <= 165) || isPadKey(vk)) {
      g_keys.down[vk] = true;
    } else {
      int mods = modifiersNow();
      if (isWithAlt) mods |= 2;
      captureKeyDown(vk, mods);
    }
    return;
  }
  // The key that ended a capture was never counted as a press, so its release is used up here
  // once. 0 stands for no such key.
  if (release && vk == swallowedRelease && vk != 0) {
    swallowedRelease = 0;
    g_keys.down[vk] = false;
    return;
  }
  g_keys.down[vk] = !release;
  if (release) {
    g_keys.heldIgnored[vk] = false;
    return;
  }
  // The other half of the 300 ms rule in countOwnPress(): a press the own reading has counted
  // isn't counted again. The key is already marked down above, so only the count is skipped.
  if (isPadKey(vk)) {
    const uint32_t t = tickCount();
    if (t - g_keys.lastOwnPadPress[vk] < 300) return;
    g_keys.lastHookPadPress[vk] = t;
  }
  // Counted rather than flagged, so a key pressed and released between two frames still shows as
  // pressed in the next inputFrame(). wasDownBefore plays no part: a repeated key-down for a held
  // key counts as well.
  ++g_keys.pressCount[vk];
  int mods = modifiersNow();
  if (isWithAlt) mods |= 2;
  g_keys.pressModifiers[vk] = mods;
  g_keys.lastPressWasPad = isPadKey(vk);
}

bool keyDown(int vk) { return valid(vk) && g_keys.down[vk]; }
bool keyPressed(int vk) { return valid(vk) && g_keys.pressed[vk]; }
int keyPressModifiers(int vk) { return valid(vk) ? g_keys.pressModifiers[vk] : 0; }

// Each modifier has a general code and a left and a right one, and any of the three sets the bit.
// Ctrl with Shift gives 1 + 4 = 5.
int modifiersNow() {
  const bool* d = g_keys.down;
  int bits = 0;
  if (d[17] || d[162] || d[163]) bits |= 1;
  if (d[18] || d[164] || d[165]) bits |= 2;
  if (d[16] || d[160] || d[161]) bits |= 4;
  return bits;
}

std::string modifierPrefix(int bits) {
  std::string s;
  if (bits & 1) s += "Ctrl+";
  if (bits & 2) s += "Alt+";
  if (bits & 4) s += "Shift+";
  return s;
}

std::string fallbackKeyName(int vk) {
  switch (vk) {
    case 8: return "Backspace";
    case 13: return "Enter";
    case 37: return "Left";
    case 38: return "Up";
    case 39: return "Right";
    case 40: return "Down";
    case 189: return "-";
    default: break;
  }
  if (vk >= 96 && vk <= 105) return "Num " + std::to_string(vk - 96);
  char b[16];
  snprintf(b, sizeof b, "0x%02X", unsigned(vk) & 0xFFu);
  return b;
}

void pollPadKeys() {
  const bool visible = gameInViewNow();
  PadReading r{0, 0, 0};
  const bool read = readOwnPad(r);  // read even out of view: it keeps the pad family current
  const bool own = visible && read;
  g_pad.prevButtons = g_pad.buttons;
  if (!visible) {
    g_pad.buttons = 0;
    g_pad.ignored = 0;
  } else {
    // Without a reading the triggers read 0 and the latches let go.
    g_pad.leftTriggerOn = r.leftTrigger > (g_pad.leftTriggerOn ? 64 : 128);
    g_pad.rightTriggerOn = r.rightTrigger > (g_pad.rightTriggerOn ? 64 : 128);
    uint16_t mask = own ? uint16_t(r.buttons & ~0x0C00) : 0;
    if (g_pad.leftTriggerOn) mask |= 0x0400;
    if (g_pad.rightTriggerOn) mask |= 0x0800;
    // Without an own reading the buttons are rebuilt from the pad keys in the key table; index i
    // stands for key 195 + i.
    if (!own)
      for (int i = 0; i < 16; ++i)
        if (g_keys.down[195 + i]) mask |= kPadKeyBits[i];
    // A button loses its ignored mark once it is up, so its next press counts.
    g_pad.ignored &= mask;
    g_pad.buttons = mask;
  }
  // Nothing counts as down while capturing or without a reading, so the loop below releases
  // whatever this reading had pressed. ownEdge remembers those buttons, which keeps the loop from
  // releasing a key that only the hook marked down.
  const uint16_t newDown = (own && !isCapturingKey()) ? uint16_t(r.buttons & ~g_pad.ignored) : 0;
  for (const OwnButton& b : kOwnButtons) {
    const bool now = (newDown & b.bit) != 0, before = (g_pad.ownEdge & b.bit) != 0;
    if (now && !before) {
      g_keys.down[b.key] = true;
      countOwnPress(b.key, tickCount());
    } else if (!now && before) {
      g_keys.down[b.key] = false;
    }
  }
  g_pad.ownEdge = newDown;
  padComboStep(own, util::now());
}

int menuPadCombo() { return hotkeyPadCombo(0); }

// Works out the state from the tables without changing them, so inputFrame() can ask a second time
// in one frame after setting keys aside.
ActionState actionState(int a) {
  ActionState s{false, false};
  if (a < 0 || a >= kNavCount) return s;
  const uint16_t freeButtons = g_pad.buttons & ~g_pad.ignored;
  if (a == kNavMenu) {
    const int key = hotkeyKey(0);
    const int combo = menuPadCombo();
    // The combo counts only with exactly two buttons set. It is pressed in the frame that
    // completes it, and unless padComboWindow is 0 or less, comboFormed() must agree too. Typing
    // mutes the hotkey's key but not the combo.
    const bool comboHeld = !isCapturingKey() && bitCount(unsigned(combo)) == 2 && (freeButtons & combo) == combo;
    const bool comboDone = comboHeld && (g_pad.prevButtons & combo) != combo &&
                           (padComboWindow <= 0 || comboFormed(combo));
    s.held = (!isTyping() && keyDown(key)) || comboHeld;
    s.pressed = (!isTyping() && keyPressed(key)) || comboDone;
    return s;
  }
  const NavInputs& in = kNavInputs[a];
  for (int i = 0; i < in.keyCount; ++i) {
    const int k = in.keys[i];
    if (g_keys.heldIgnored[k]) continue;
    s.held |= g_keys.down[k];
    s.pressed |= g_keys.pressed[k];
  }
  const int combo = menuPadCombo();
  bool padCounts = !g_keys.heldIgnored[in.padKey];
  // A button of the menu combo doesn't navigate while its partner is held. With RB + d-pad Left
  // (0x0204), Left alone moves left, but with RB down it is left to the combo.
  if (padCounts && (combo & in.padBit) && bitCount(unsigned(combo)) == 2) {
    const uint16_t other = uint16_t(combo & ~in.padBit);
    if (freeButtons & other) padCounts = false;
  }
  if (padCounts) {
    s.held |= g_keys.down[in.padKey];
    s.pressed |= g_keys.pressed[in.padKey];
  }
  return s;
}

void inputFrame(double now) {
  const bool open = isOpen();
  checkOverlayShowing(now, open);
  // Must come before the counts are turned into pressed flags, or the pad's own presses would show
  // a frame late.
  pollPadKeys();
  for (int k = 0; k < 256; ++k) {
    g_keys.pressed[k] = g_keys.pressCount[k] > 0;
    g_keys.pressCount[k] = 0;
  }
  // On the frame the menu opens, keys held from before are ignored until released, so they don't
  // move the selection. A key pressed in this very frame still counts.
  if (open && !g_keys.menuWasOpen)
    for (int k : kOpenKeys)
      if (g_keys.down[k] && !g_keys.pressed[k] && !g_keys.heldIgnored[k]) {
        g_keys.heldIgnored[k] = true;
        g_keys.heldSince[k] = now;
      }
  g_keys.menuWasOpen = open;
  for (int k = 0; k < 256; ++k) {
    if (!g_keys.heldIgnored[k]) continue;
    // The handler clears the mark on a key's release, but pollPadKeys() and a swallowed release
    // only clear down, so the mark is dropped here for them.
    if (!g_keys.down[k]) {
      g_keys.heldIgnored[k] = false;
    } else if (!isPadKey(k) && !g_keys.warned[k] && now - g_keys.heldSince[k] >= 3.0) {
      g_keys.warned[k] = true;
      warnStuck(k);
    }
  }
  for (int a = 0; a < kNavCount; ++a) {
    ActionState st = actionState(a);
    NavAction& n = g_nav[a];
    // The action keeps reading as held but doesn't fire until its keys and buttons are up; then it
    // is handled normally again.
    if (actionIgnored[a]) {
      if (st.held) {
        n.pressed = n.fire = false;
        n.held = true;
        continue;
      }
      actionIgnored[a] = false;
    }
    n.pressed = st.pressed;
    n.fire = false;
    if (st.pressed) {
      n.heldFrom = now;
      n.fire = true;
      // The first repeat comes 0.32 s after the press, then one every 0.075 s, and every 0.03 s
      // once the hold passes 1.2 s. At most one fires per frame.
      n.nextRepeat = now + 0.32;
    } else if (st.held && n.held && now >= n.nextRepeat) {
      bool setAside = false;
      // More than 8 s after the last counted press, the keyboard keys still down are taken as
      // stuck and ignored. The pad key isn't touched, so a long pad hold goes on repeating.
      if (a < kNavMenu && now - n.heldFrom > 8.0) {
        const NavInputs& in = kNavInputs[a];
        for (int i = 0; i < in.keyCount; ++i) {
          const int k = in.keys[i];
          if (g_keys.down[k] && !g_keys.heldIgnored[k]) {
            g_keys.heldIgnored[k] = true;
            // Dated 3 s back, so the check above warns about the key on the next frame instead of
            // waiting.
            g_keys.heldSince[k] = now - 3.0;
            setAside = true;
          }
        }
      }
      if (setAside) {
        // Asked again without the keys set aside: if the pad still holds the action, its repeat
        // starts over after 0.32 s.
        st = actionState(a);
        n.heldFrom = n.nextRepeat = now + 0.32;
      } else {
        n.fire = true;
        n.nextRepeat = now + (now - n.heldFrom > 1.2 ? 0.03 : 0.075);
      }
    }
    // Kept for the next frame, where a repeat needs the action to have been held before.
    n.held = st.held;
  }
}

}  // namespace ui
