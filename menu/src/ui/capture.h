// Capturing the next key or two-button pad combo for a hotkey or a key
// binding. Result codes: 0 nothing chosen, 1-255 a key, 0x20000 Esc,
// 0x10000 plus a two-button mask for a pad combo.
#pragma once

#include <functional>

namespace ui {

void captureHotkey(std::function<void(int)> callback);
void captureBindKey(std::function<void(int)> callback);
bool captureWantsSecondButton();
int capturedModifiers();

}  // namespace ui
