// The layer host's own input reads: every frame it asks its keyboard imports
// (GetAsyncKeyState, GetKeyState, GetKeyboardState, GetRawInputData) and its
// XInput imports (by name, and by ordinals 2, 100, 3, 4 and 5), feeds what it
// saw to GameInput.dll when the game loaded it, notes in larp.log when one of
// its modules' import slots changes, and dumps what it saw (larp-state.txt).
#pragma once
#include <string>

namespace larpinput {
void start(const std::wstring& dir);
void stop();
}  // namespace larpinput
