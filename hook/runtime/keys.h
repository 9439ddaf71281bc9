// Keyboard handler chain: key and pad changes turned into plugin key events.
#pragma once
#include <windows.h>

#include <cstdint>

#include "torvalen.h"

namespace keys {
// What one pass reads.
struct Reads {
  bool front = false;  // a window of this process is in front
  int alt = 0;
  uint16_t padButtons = 0;
  unsigned padTriggers = 0;
  int (*keyDown)(int vk) = nullptr;  // a keyboard key's real state, 1 down
};

// Per frame: delivers key changes to the handlers and acts on the hook keys.
void poll();
// The pass over given reads (poll takes them from the system).
void pollWith(const Reads& reads);
// Removes every handler whose address lies inside [begin, end).
void removeRange(const void* begin, const void* end);
// Marks a key as already down, so that a held press does not act.
void markDown(unsigned code);
// Calls one handler behind a fault guard; false when it faulted.
bool callHandler(KeyboardHandler handler, unsigned code, uint8_t scan, int alt, int down);
// The game window's thread, whose key messages give the order keys were
// pressed in and whose key state is the one they were typed in: a message
// hook on it notes each key-down the window takes and Caps Lock as that
// thread has it. watchWindow (game thread, each frame) puts the hook on the
// window's thread, and moves it when that changes (null: kept).
void watchWindow(HWND window);
// The window's key-downs since the last call (auto-repeats left out), in
// order; at most max, the rest wait for the next call.
int takeKeyDowns(uint8_t* keys, int max);
// The hook is on a window's thread.
bool watching();
// Caps Lock as the window's thread had it at its last key message: 1 on,
// 0 off, -1 before any. Any thread.
int capsLock();
// The number of registrations (for tests).
size_t handlerCount();
// Tests: takes the handler lock and keeps it (the calling thread holds it).
void holdLockForTests();
}  // namespace keys
