// Pad combo timing and the combo guard: which buttons take part in a
// two-button combo, whether one formed within the combo window, and which
// presses the game may still get (the guard keeps the rest from it).
#pragma once

#include <cstdint>

namespace ui {

// Once per input frame; active when the menu read the pads and the game is in view.
void padComboStep(bool active, double now);
// Its sub-step for the layer's virtual pad (a pad some layers drive from the keyboard).
void trackVirtualPad(uint16_t combos, uint16_t held, double now);
// The combos formed this frame, ORed.
uint16_t formedCombos();
bool comboGuardEngaged();
// Per button: 0 idle, 1 pressed alone so far, 2 a plain press, 3 in a combo.
int comboButtonState(int bit);

void resetPadCombos();

}  // namespace ui
