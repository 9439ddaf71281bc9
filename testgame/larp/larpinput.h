// The layer host's own input reads: every frame it asks its keyboard imports
// (GetAsyncKeyState, GetKeyState, GetKeyboardState, GetRawInputData) and its
// XInput imports (by name, and by ordinals 2, 100, 3, 4 and 5), feeds what it
// saw to GameInput.dll when the game loaded it, notes in larp.log when one of
// its modules' import slots changes or a key changes in one of its keyboard
// reads (stamped "at T ms" with GetTickCount64, like its XInput user 0
// changes and the menu's module leaving), and dumps what it saw
// (larp-state.txt).
// Two settings make it a layer that does more than pass XInput on: reading
// the scripted DualSense (tghid.dll pad 0) itself, and W and S as the right
// and left trigger; both go into the pad it hands the game.
#pragma once
#include <string>

namespace larpinput {
struct Options {
  bool readHidPad = false;  // --read-hid-pad
  bool wsTriggers = false;  // --ws-triggers
};
void start(const std::wstring& dir, const Options& options = {});
// One pass at once (the stand-in's scripted input calls it after each key
// sent, so that the host's pad holds the key before the next frame runs).
void passNow();
void stop();
}  // namespace larpinput
