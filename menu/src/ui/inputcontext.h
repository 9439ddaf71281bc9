// What the input reads of the menu's other parts: text entry, key capture,
// the menu's own pad reading and the combos formed within the combo window. Each part sets its own; until then they read as
// not typing, no capture, no reading and no formed combo.
#pragma once

#include <cstdint>

#include "ui/nav.h"

namespace ui {

bool isTyping();
void setTyping(bool typing);
bool isCapturingKey();
void setCapturingKey(bool capturing);

// One pad reading: buttons in the XInput layout, triggers 0 to 255.
struct PadReading {
  uint16_t buttons;
  uint8_t leftTrigger;
  uint8_t rightTrigger;
};
// The menu's pad reading: true when a pad answered (reading filled). The
// pads module's merged state unless a test puts its own (null puts it back).
using PadReader = bool (*)(PadReading& out);
void setPadReader(PadReader reader);
bool readOwnPad(PadReading& out);

// Whether a combo's second button came within the combo window.
using ComboFormed = bool (*)(int mask);
void setComboFormed(ComboFormed formed);
bool comboFormed(int mask);

// GetTickCount, or the test's clock.
void setTickSource(uint32_t (*ticks)());
uint32_t tickCount();
// ui::gameVisible, or the test's answer.
void setVisibleSource(bool (*visible)());
bool gameInViewNow();

}  // namespace ui
