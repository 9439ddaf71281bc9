// The keys of one frame in the order they were pressed. A reader of the key
// state once a frame sees a frame's presses together (in key-code order); the
// key-down messages of the game's window give the order pressed. Once those
// messages come, a key the window has not had yet waits a frame for its own;
// those that waited and still have none come first, the rest in key-code
// order.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

namespace pressorder {

struct State {
  // Key-downs the window had that the key state did not show pressed in
  // their frame: they wait one frame for it.
  std::vector<uint8_t> notes;
  // Keys pressed before the window's message of them: one frame's wait.
  std::vector<int> keys;
  // The window's messages have come since the last reset.
  bool messagesCome = false;
};

// The frame's keys in order. fresh: the window's key-downs since the last
// call, in its order (a key pressed twice is there twice); pressed: the keys
// the key state shows pressed this frame; watching: key-downs are being
// noted now; neverWaits: keys that have no window message (pad codes).
std::vector<int> order(State& s, const uint8_t* fresh, size_t count, const bool pressed[256], bool watching,
                       bool (*neverWaits)(int key));
void reset(State& s);

// Key-downs from the window's thread to the reader without a lock: slot i
// holds (i << 8 | key) once written, so the reader never takes a slot that
// a second writer has claimed but not yet filled, and skips what was
// overwritten before it read.
struct Ring {
  static constexpr uint32_t kSlots = 64;
  std::atomic<uint32_t> head{0};
  std::atomic<uint32_t> slots[kSlots] = {};
  uint32_t tail = 0;  // the reader's
};
void push(Ring& r, uint8_t key);
// What was written since the last take, in order, at most max.
int take(Ring& r, uint8_t* out, int max);

}  // namespace pressorder
