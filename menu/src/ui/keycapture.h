// Capturing a new key or two-button pad combo for a hotkey or a key binding:
// the keyboard handler hands keys in, the per-frame step reads the pads and
// the time-out, and the caller's callback gets exactly one result.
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
// Once a frame after the input frame.
void captureStep(double now);
// From the keyboard handler while capturing: a key went down. True when it
// gave the result (its release is then swallowed).
bool captureKeyDown(int vk, int modifiers);

void resetCapture();

}  // namespace ui
