// The UI step of the frame.
#pragma once

namespace ui {

// The interface's per-frame work, in its order.
void tick(double now, float dt);

// The game window's client size over its height (1920 x 1080 until measured).
float aspect();
float windowWidth();
float windowHeight();
// How far the menu is faded in, 0 to 1.
float fade();
// The selected row's drawn place relative to the first visible row, eased.
float drawnSelection();
// Input stays kept from the game until this time (an Esc's tail).
extern double keepInputUntil;

// The tick's state back to the start (tests).
void resetTick();
// A measured window of w x h pixels, drawing included (tests).
void setWindowSizeForTests(float w, float h);

}  // namespace ui
