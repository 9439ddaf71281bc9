// Keeping the player's input from the game: the hook's per-frame block mask
// for the whole keyboard and the Xbox pads, and, through the layer's and the
// game's input stubs, only the menu's keys, pad holds for other modes, the
// pad-combo guard and W and S as the throttle and brake. Every effect is a
// deadline that lapses unless renewed.
#pragma once

#include <cstdint>

namespace pads {

// flags: bit 0 the whole keyboard, bit 1 the pads' d-pad, A and B, bit 8 the
// menu's own keys only (without a keyboard filter: the whole keyboard).
void keepInputFromGame(int flags);
// True when the key is kept this frame through the menu-keys-only filter.
bool keepKeyFromGame(int vk);
// Every button, the triggers and the left stick (and the right stick) kept
// while a mode calls this every frame.
void keepPadFromGame(bool rightStick);
bool padFilterActive();
// The combo guard (XInput bits): keep these from the game, press these for
// `ms`; false when no pad table can take it. (0, 0, 0) releases it.
bool filterGamePadButtons(uint16_t keep, uint16_t press, uint32_t ms);
// The buttons of the pad the layer hands the game, before the menu's filters.
bool layerPadButtons(uint16_t& out);

// The time of the last pad hold by the menu (bit 1), 0 before any.
uint64_t lastMenuPadHold();
// The hold on the emulated Xbox pad (keepPadFromGame), read by its feeding.
uint64_t emulatedHoldDeadline();
bool emulatedHoldRightStick();

// The steps pads::tick runs, in its order.
void relaxPadHold(uint64_t now);
void keyboardCheck(uint64_t now);
void noteWholeKeyboard();
void publishKeyboardFilter(uint64_t now);
void keyboardDrivingStep(uint64_t now);
// W and S held in the driver's seat: the triggers where the layer leaves them out.
void driveWithKeys(bool w, bool s, uint64_t now);

// Whether the menu-keys-only filter / the whole keyboard was applied since
// the last pads::tick.
bool menuKeysAppliedThisFrame();
bool wholeKeyboardThisFrame();
// This frame's key set (tests).
const uint8_t* frameKeySet();

// At unload: the emulated pad's hold ends.
void endHolds();

// Test seam: the driver's-seat test.
void setDrivingSource(bool (*driving)());
void resetInputKeep();

}  // namespace pads
