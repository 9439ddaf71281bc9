// Stubs in front of keyboard reading functions (the layer's imports and the
// game's GameInput keyboard reading): they hide the keys kept from the game
// while the hold deadline lasts. Stubs and their records live in memory of
// their own and outlive the menu; a later copy adopts them.
#pragma once

#include <cstdint>

namespace pads {

// One per process, shared by every keyboard stub.
struct KeyboardBlock {
  char tag[4];  // "MLKB"
  uint32_t reserved;
  volatile uint64_t holdDeadline;  // GetTickCount64 ms; 0 is always past
  uint8_t keys[32];                // bit v of byte v / 8: virtual key v kept
};
static_assert(sizeof(KeyboardBlock) == 48, "keyboard block layout");

struct KeyboardRecord {
  void* wrapped;
  KeyboardBlock* block;
  uint64_t(__stdcall* ticks)();
  char tag[4];  // "MLKD"
  uint32_t kind;
  void* data;   // kind 4: the wrapped GameInput GetKeyState
};
static_assert(sizeof(KeyboardRecord) == 40, "keyboard record layout");

enum KeyStubKind {
  kKeyState = 0,        // GetAsyncKeyState, GetKeyState
  kKeyboardState = 1,   // GetKeyboardState
  kRawInput = 2,        // GetRawInputData
  kGameKeyState = 3,    // GameInput GetKeyState
  kGameKeyCount = 4,    // GameInput GetKeyCount
};

// Exchanges the pointer in a slot, lifting its protection for the write.
bool swapPointer(void** slot, void* value);
// True when the slot holds a keyboard stub afterwards (installed or adopted).
bool hookKeyboardSlot(void** slot, int kind, void* data);
// The keyboard stub at `code`, or null when it is not one of ours.
KeyboardRecord* keyboardStubRecord(const void* code);
// The process's keyboard block, null until made or adopted.
KeyboardBlock* keyboardBlock();

}  // namespace pads
