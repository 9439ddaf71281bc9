// Game files the stand-in keeps as the game does: a file held open, or mapped
// into the process (the menu finds the game's folder through them).
#pragma once
#include <string>

namespace gamefiles {
// "story KEY VALUE": hold-file PATH (opened for reading, kept open until the
// process ends), map-file PATH (mapped for reading, the handles closed).
// 1 taken, -1 the file can't be opened or mapped, 0 not ours.
int configure(const std::string& key, const std::string& value);
}  // namespace gamefiles
