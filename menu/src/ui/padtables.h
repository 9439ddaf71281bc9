// The stub in front of the game's GameInput gamepad readings
// (GetGamepadState, entry 22 of a reading's function table): it keeps
// buttons, holds sticks and triggers, presses combo buttons and raises the
// triggers for keyboard driving, each while its deadline lasts.
#pragma once

#include <cstdint>
#include <vector>

namespace pads {

struct PadTableRecord {
  void* wrapped;
  volatile uint64_t menuHoldDeadline;
  uint64_t(__stdcall* ticks)();
  volatile uint32_t heldMask;  // GameInput bits; 0xFFFFFC33 clears A, B and the d-pad
  char tag[4];                 // "LMCD"
  volatile uint64_t drivingDeadline;
  float leftTriggerFloor, rightTriggerFloor;
  volatile uint64_t leftHoldDeadline;   // triggers and the left stick
  volatile uint64_t rightHoldDeadline;  // the right stick
  volatile uint32_t comboKeepMask;
  volatile uint32_t comboPressBits;
  volatile uint64_t comboPressDeadline;
  volatile uint64_t comboFilterDeadline;
};
static_assert(sizeof(PadTableRecord) == 88, "pad-table record layout");

// The platform's gamepad state as GetGamepadState fills it.
struct GameInputGamepad {
  uint32_t buttons;
  float leftTrigger, rightTrigger;
  float leftX, leftY, rightX, rightY;
};
static_assert(sizeof(GameInputGamepad) == 28, "GameInput gamepad state");

// The held-button mask outside a mode's hold: A, B and the d-pad kept.
constexpr uint32_t kMenuHeldMask = 0xFFFFFC33;

// True when the entry holds the pad-table stub afterwards and its record is
// in the list (installed or adopted).
bool hookGamepadState(void** entry);
PadTableRecord* padTableRecord(const void* code);
const std::vector<PadTableRecord*>& hookedPadTables();
// XInput button bits to GameInput bits and back; other bits are dropped.
uint32_t gameInputButtons(uint16_t xinput);
uint16_t xinputButtons(uint32_t gameInput);

}  // namespace pads
