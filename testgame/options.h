// The stand-in game's command line and scenario file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testgame/inputscript.h"

namespace options {

struct Load {
  int64_t frame;       // 0: before the frame loop
  std::wstring path;   // relative to the executable's folder unless absolute
};

struct Options {
  int64_t frames = 0;       // 0: until the window is closed
  double fps = 60;          // 0: as fast as it goes
  int threads = 3;          // script threads, 2 or 3
  bool loadHook = false;    // mods\Torvalen.dll before the frame loop
  std::wstring dump;        // empty: testgame-state.txt beside the executable
  std::vector<Load> loads;  // in the order given
  inputscript::Script input;  // scripted keys, pads and mouse
  struct WorldChange {
    int64_t frame;
    std::string key;  // dead, vehicle, wanted, ped
    int64_t value;
  };
  std::vector<WorldChange> changes;  // at the start of their frame
  int32_t stopThread = 0;   // script thread that stops calling natives ...
  int64_t stopFrame = 0;    // ... from this frame on
  std::wstring dropPattern;  // engine pattern left out of the image (empty: none)
  std::vector<std::string> dropNatives;  // natives left unbound for the hook, by name
  std::vector<std::pair<std::wstring, std::wstring>> story;  // "story KEY VALUE" settings, in order
  std::vector<std::pair<std::wstring, std::wstring>> traffic;  // "traffic KEY VALUE" settings, in order
};

// Reads a scenario file's text into the words of the options it gives.
using ReadFile = bool (*)(const std::wstring& path, std::string* text);

// Applies the arguments in order; false with a message on a bad one.
bool parse(const std::vector<std::wstring>& args, ReadFile read, Options* out, std::wstring* error);

}  // namespace options
