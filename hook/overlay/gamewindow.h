// Which window is the game's, whether it can be seen, and how large it is.
#pragma once
#include <windows.h>

#include <cstddef>

namespace overlay {
constexpr int kMinGameWidth = 320, kMinGameHeight = 180;

// The game window as last chosen or found (null at start). Any thread reads;
// the painter thread writes.
HWND gameWindow();
void setGameWindow(HWND w);
// The window that this thread's last inPlainView found covering the game.
HWND coveringWindow();

bool isOwnWindow(HWND w);
HWND findGameWindow();
HWND findAnyGameWindow();
bool inPlainView(HWND g);
// The window to cover, or null with a reason (2..7).
HWND chooseTarget(HWND previous, int& reason);
bool gameVisible();
bool gameShown();
bool viewSize(float& width, float& height);
HWND scalerOverGame(HWND g);
bool isScalerProcess(DWORD pid);
// Another program's window above the overlay window overlaps it.
bool isCovered(HWND overlayWindow);
void describeWindow(HWND w, char* buffer, size_t size);
void logPlacement(const char* word, HWND g, HWND o, int x, int y, int w, int h);

using DpiSetter = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
DpiSetter dpiContextSetter();

// Overlay shot request: set by requestShot (returns the old value), taken by
// the painter.
bool requestShot();
bool takeShotRequest();
bool shotRequested();
}  // namespace overlay
