// Stand-ins for the drawing's functions that the environment code calls.
#include "ui/draw.h"

namespace ui {

// Replaced when the drawing lands (the window's pixel in x units).
float pxToX(float px) { return px / 1920.0f; }
// Replaced when the drawing lands (the window's pixel in y units).
float pxToY(float px) { return px / 1080.0f; }
// Replaced when the drawing lands (its drew flag of the frame).
bool takeDrewFlag() { return false; }

}  // namespace ui
