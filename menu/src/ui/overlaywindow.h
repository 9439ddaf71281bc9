// The game's window and the hook's overlay window: whether the game is in
// view, which window is the game's, capture hiding of the overlay, and the
// diagnostic when the open menu does not show.
#pragma once

#include <windows.h>

namespace ui {

struct GameWindowPick {
  HWND window = nullptr;
  long width = 0, height = 0;  // client area in pixels
};

bool gameVisible();
// EnumWindows callback; lParam points at a GameWindowPick.
BOOL CALLBACK pickGameWindow(HWND window, LPARAM pick);
HWND findOverlayWindow(double now);
void setHideOverlayFromCapture(bool on);
int overlayCaptureState();
void applyCaptureHiding(double now);
bool hudHidden();
void checkOverlayShowing(double now, bool menuOpen);

// Tests: the display affinity calls (null: Windows' own).
using GetAffinity = BOOL(WINAPI*)(HWND, DWORD*);
using SetAffinity = BOOL(WINAPI*)(HWND, DWORD);
void setAffinityCalls(GetAffinity get, SetAffinity set);

// Everything back to the start (tests).
void resetOverlayWindow();

}  // namespace ui
