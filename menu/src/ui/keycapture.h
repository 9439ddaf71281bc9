// Capturing a new key or two-button pad combo for a hotkey or a key binding.
//   1..255 a key; 0 nothing (Backspace, "-", Num 0, B alone, 10 s);
//   0x20000 Escape; 0x10000 + mask a two-button combo.
#pragma once

namespace ui {

using CaptureCallback = void (*)(int result);

void captureHotkey(CaptureCallback callback);
void captureBindKey(CaptureCallback callback);
bool captureWantsSecondButton();
// The modifiers (1 Ctrl, 2 Alt, 4 Shift) held with the last binding capture's key.
int capturedModifiers();

}  // namespace ui
