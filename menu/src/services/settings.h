// The settings file and the hotkey rows.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

// Rewrites the menu's own keys into settings.ini (queued for the file writer).
void save();
// An action row that captures hotkey id's key or pad combo.
void addHotkeyRow(int32_t page, int id, const std::string& label);

}  // namespace settings
