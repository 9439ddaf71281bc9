// The player options record that the Player page edits.
#pragma once

namespace player {
struct Options {
  bool godMode = false;
  bool invisible = false;
  bool freeze = false;
};
const Options& options();
}  // namespace player
