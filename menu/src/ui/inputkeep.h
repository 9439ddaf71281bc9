// Keeping the player's input from the game: the hook-only form, through the
// hook's per-frame block mask.
#pragma once

namespace pads {

// flags: bit 0 the whole keyboard, bit 1 the pads' d-pad, A and B, bit 8 the
// menu's own keys only (without a keyboard filter: the whole keyboard).
void keepInputFromGame(int flags);
// One key kept from the game this frame; false without a keyboard filter.
bool keepKeyFromGame(int vk);

}  // namespace pads
