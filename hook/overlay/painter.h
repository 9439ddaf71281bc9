// The overlay painter thread: the layered window over the game.
#pragma once
#include <windows.h>

namespace overlay {
// The painter thread's loop (started by startThread).
DWORD WINAPI painterThread(void*);
// Wakes the painter (a new list, a store request).
void wakePainter();

// Tests and benchmarks: use the software painter even where Direct2D works
// (set before startThread).
void forceSoftwarePainter(bool on);
// The overlay window (null while none), whether it is shown, and the number
// of paintings and window updates so far.
HWND overlayWindow();
bool overlayShown();
unsigned long long painterUpdates();
// Rounds of the painter's loop so far: two more rounds mean it has seen
// everything handed over before.
unsigned long long painterTurns();
// The painter finished starting (its ready line is logged).
bool painterReady();
}  // namespace overlay
