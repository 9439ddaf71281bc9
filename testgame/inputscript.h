// The stand-in's scripted input: keys, pads and mouse events at given frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace inputscript {

enum class Kind { Key, Pad, SdlPad, Mouse };
enum class MouseAction { Move, LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, Wheel };

struct Event {
  int64_t frame = 0;  // counted from the input start
  Kind kind = Kind::Key;
  int32_t code = 0;    // key: virtual key; pads: user or SDL pad index
  bool down = false;   // key: down or up; pad: connected
  int32_t type = 0;    // SDL pad: SDL_GamepadType
  uint32_t buttons = 0;  // XInput bits, or SDL bit n for button n
  int16_t axes[6] = {};  // pad: lt, rt, lx, ly, rx, ry; SDL: lx, ly, rx, ry, lt, rt
  int32_t x = 0, y = 0;  // mouse: client position
  MouseAction action = MouseAction::Move;
  int32_t amount = 0;  // wheel delta
};

struct Script {
  std::wstring startEvent;  // empty: frames count from 0; else from the frame the event is set
  int64_t endAfter = 0;     // ends the run this many frames after the input start (0: never)
  std::vector<Event> events;
};

// Takes the input option at args[i] (advancing i past its values): 1 taken,
// 0 a bad value (error set), -1 not an input option.
int parseOption(const std::vector<std::wstring>& args, size_t& i, Script* s, std::wstring* error);

}  // namespace inputscript
