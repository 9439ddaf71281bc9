// Stubs in front of the layer's XInput imports: they can show the emulated
// Xbox pad in a disconnected slot while its deadline lasts. Like the keyboard
// stubs they outlive the menu and are adopted by a later copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pads {

// One per process, shared by every XInput stub; the emulated pad writes it.
struct EmulationBlock {
  volatile int32_t user;  // XInput user index of the emulated pad; -1 off
  char tag[4];            // "MLEU"
  volatile uint64_t aliveDeadline;
  uint32_t packet;        // XINPUT_STATE: packet number, then the gamepad (written as two 8-byte words, +24 first)
  uint8_t gamepad[12];
  volatile uint64_t menuHoldDeadline;
  uint16_t heldMask;      // ANDed into the buttons while the menu holds
  uint8_t reserved[6];
  uint8_t capabilities[20];  // XINPUT_CAPABILITIES of the emulated pad
  uint32_t reserved2;
};
static_assert(sizeof(EmulationBlock) == 72 && offsetof(EmulationBlock, packet) == 16, "emulation block layout");

struct XInputRecord {
  void* wrapped;
  EmulationBlock* block;
  uint64_t(__stdcall* ticks)();
  char tag[4];  // "MLIX"
  uint32_t kind;
};
static_assert(sizeof(XInputRecord) == 32, "XInput record layout");

enum XInputStubKind { kXInputGetState = 0, kXInputGetCapabilities = 1, kXInputSetState = 2 };

// True when the slot holds an XInput stub afterwards (installed or adopted).
bool hookXInputSlot(void** slot, int kind);
XInputRecord* xinputStubRecord(const void* code);
// The process's emulation block, null until made or adopted.
EmulationBlock* emulationBlock();
// The emulation block, made now when there is none (null when that fails).
EmulationBlock* makeEmulationBlock();

}  // namespace pads
