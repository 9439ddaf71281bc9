// The theme and the screen measures the drawing of feature HUDs uses.
#pragma once

namespace ui {

unsigned int accentColor();  // RGBA
float pxToX(float pixels);
float pxToY(float pixels);

}  // namespace ui
