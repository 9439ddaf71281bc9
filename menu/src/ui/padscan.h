// Where the input stubs go: the import scan of the layer's program, the
// modules in its folder and the game image, and the game's GameInput
// (opening it, hooking its keyboard and gamepad reading tables, reading the
// pad the layer hands the game before the menu's filters).
#pragma once

#include <cstdint>

#include "ui/padtables.h"

namespace pads {

// One import scan when due (at most 12, 10 s apart); from pads::tick.
void scanLayerImports();
// 0 opened, 1 GameInputCreate not found, 2 it failed or gave nothing, 3 the
// game image is not known yet, 4 a fault.
int openGameInput();
// 1 attempted, 0 no reading yet, negative after a fault.
int hookReadingTable(uint32_t kind);
// 1 a state, 0 no reading, negative after a fault; unfiltered.
int readLayerPad(GameInputGamepad& state);
// Opens GameInput and hooks its reading tables, retried every 3 s.
void gameInputUpkeep();

// Gives the IGameInput back (the upkeep opens none after it).
void closeGameInput();
bool gameInputOpen();
// The IGameInput the upkeep opened, null until then.
void* gameInputInterface();
bool gameInputGivenUp();
int gameKeyboardTables();
int keyboardImportsHooked();
int xinputImportsHooked();
// The main module's hooked GetAsyncKeyState slot, null until one is.
void** mainKeyStateSlot();
// The system's XInputGetState for the reader's probe, null until found.
using XInputGetStateFn = unsigned long(__stdcall*)(unsigned long user, void* state);
XInputGetStateFn systemXInputGetState();
// Tests put their own here; the scan then keeps it.
void setSystemXInputGetState(XInputGetStateFn fn);
const char* gameInputDetail();

// The game image; bound from the hook's getGameBase unless a test sets it.
using GameBaseFn = void* (*)();
void setGameBaseSource(GameBaseFn fn);

}  // namespace pads
