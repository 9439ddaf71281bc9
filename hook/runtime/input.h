// Game input interception: input hooks, blocking, pads and mouse for plugins.
#pragma once
#include <cstdint>

#include "pads.h"

namespace input {
struct Stats {
  double sumMs = 0, maxMs = 0;
  long count = 0;
};
// Init thread, once, after MinHook started: the detours, SDL, the mouse thread.
void install();
// Per frame: brings the input block up to date.
void update();
// Takes (and resets) the pad-reading times.
Stats takeStats();
// Whether any of the kinds is blocked now.
bool isBlocked(uint32_t kinds);
// Whether the game's read of the key answers "up" now (what the keyboard
// detour checks).
bool keyBlocked(int vk);
// 1 when the key is down, whatever is blocked.
int realKeyDown(int vk);
// Merged pad buttons and trigger bits (refreshing the pads first). Game thread.
uint16_t padButtons();
unsigned padTriggers();
// Looks for SDL3.dll and hooks its gamepad reads (at most every 2 s).
void watchSdl();
// Reads every pad into the merged state, at most once per GetTickCount64 value.
void refreshPads();
}  // namespace input
