// The stand-in's input: what it reads every frame (keys through
// GetAsyncKeyState, pads through XInputGetState by name and by ordinal 2, SDL
// pads when a layer's SDL3.dll is loaded, mouse messages of its window), and
// the scripted input it sends (SendInput, scripted pad states).
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/inputscript.h"

namespace input {
// After the window exists, before the first frame.
void start(const inputscript::Script& script);
// At the start of frame f: sends the input due. False when the run is to end.
bool frameBegin(int64_t f);
// After frame f ran: the game's own reads.
void read(int64_t f);
// Releases keys and buttons the script left down.
void finish();
void dump(FILE* f);
}  // namespace input
