// One pad's state in the XInput gamepad layout, and the rule that merges the
// states of several sources into one.
#pragma once

#include <cstdint>

namespace pads {

struct PadState {
  uint16_t buttons;
  uint8_t leftTrigger;
  uint8_t rightTrigger;
  int16_t leftX, leftY;
  int16_t rightX, rightY;
};
static_assert(sizeof(PadState) == 12, "XInput gamepad layout");

// Buttons ORed, each trigger the larger, each stick taken whole from the
// source with the strictly larger |X| + |Y| (the earlier one keeps a tie).
void mergePad(PadState& into, const PadState& from);

}  // namespace pads
