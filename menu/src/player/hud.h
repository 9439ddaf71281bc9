// The one-line feature HUD box of noclip and the freecam, and the runtime
// state file they recover from.
#pragma once

#include <string>

namespace phud {
// The box centred at the bottom with its accent strip and the text.
void drawBox(const std::string& text);
// Whether feature HUDs may draw now (menu closed, not hidden).
bool shown();
// Reads state.ini, sets the keys and writes it back at once.
void writeState(const char* key, int value, const char* key2 = nullptr, int value2 = 0);
// The key from state.ini; false when the file can't be read.
bool readState(const char* key, int* value);
}  // namespace phud
