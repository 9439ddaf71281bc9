// Turn Everything Off: the one all-off sequence that the settings page's
// row, Unload and the reset share: every feature's turn-off, in a fixed order.
#pragma once

namespace app {

void allOff();
// The same turn-offs for the undo chain: the game only, none of the files the
// next copy reads as the player's choice (the Visuals switches, the training
// locks) written.
void allOffInGame();
// Unload's give-back after the sequence: what the steps would give back on a
// later frame, given back now, for no step runs after Unload.
void giveBackAtUnload();

}  // namespace app
