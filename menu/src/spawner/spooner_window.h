// The Spooner's handler in front of the game window's procedure.
#pragma once

#include <windows.h>

namespace spooner {
// The handler the window's forwarder block calls.
LRESULT CALLBACK wheelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The EnumWindows step of the game window's search.
BOOL __stdcall findGameWindow(HWND window, LPARAM search);
// How long an unload waits for a message still inside the handler.
extern int shutdownWaitMs;
}  // namespace spooner
