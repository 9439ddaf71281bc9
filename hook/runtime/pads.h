// Pad state logic: merging pads, SDL pads in XInput form, the block timing
// (free of Windows).
#pragma once
#include <cstdint>

namespace input {
// The XInput gamepad layout (what getPadState fills).
struct Pad {
  uint16_t buttons = 0;
  uint8_t leftTrigger = 0, rightTrigger = 0;
  int16_t lx = 0, ly = 0, rx = 0, ry = 0;
};
static_assert(sizeof(Pad) == 12, "the XInput gamepad layout");

// Block kinds.
constexpr uint32_t kKeyboard = 1, kPads = 2, kMouse = 4;
// A block lapses this long after the last per-frame update.
constexpr uint64_t kBlockLapseMs = 500;
// The buttons a pad block keeps from the game: D-pad, A, B.
constexpr uint16_t kPadBlockKeep = 0xCFF0;
// A trigger above this counts as pressed.
constexpr int kTriggerPressed = 30;

// The merged state of one refresh.
struct Merged {
  Pad pad;
  bool any = false;
};
void merge(Merged& m, const Pad& p);

// SDL button n's XInput bit, 0 for an unmapped one.
uint16_t sdlButtonBit(int n);
// An SDL pad's buttons (bit n for button n) and axes (left X, left Y, right X,
// right Y, left trigger, right trigger) in XInput form.
Pad fromSdl(uint32_t buttons, const int16_t axes[6]);
// Whether an SDL button is kept from the game by a pad block.
bool sdlBlockable(int button);
// Bit 0 left trigger pressed, bit 1 right.
unsigned triggerBits(const Pad& p);
// A kind or key is in force: active, and the last update less than 500 ms ago.
bool inForce(bool active, uint64_t lastUpdate, uint64_t now);
}  // namespace input

namespace keys {
// A pad code's state (195 to 218) from the merged buttons and trigger bits;
// -1 for any other code.
int padCodeDown(unsigned code, uint16_t buttons, unsigned triggers);
}  // namespace keys
