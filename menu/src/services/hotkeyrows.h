// Hotkey rows: capturing a key or pad combo for a hotkey, the checks it must
// pass, clearing it, and the text its row shows.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

void addHotkeyRow(int32_t page, int id, const std::string& label);
// The same in the form of the main menu's registrar.
void addHotkeyRowFor(int32_t page, int id, const char* label);
void startHotkeyCapture(int id);
std::string hotkeyText(int id);
void clearHotkey(int id);
void applyCapturedHotkey(int id, int code);
void applyHotkeyPadCombo(int id, int mask);
void applyReloadKey(int code);
bool hotkeyUsingKey(int vk, std::string* text = nullptr);
bool hotkeyUsingPadCombo(int mask, std::string* text = nullptr);
// The hotkey whose capture runs, -1 for none.
int capturedHotkey();

}  // namespace settings
