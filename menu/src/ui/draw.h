// The menu's drawing operations over the hook's overlay (only what the
// environment code uses until the drawing lands).
#pragma once

namespace ui {

float pxToX(float px);
float pxToY(float px);
bool takeDrewFlag();

}  // namespace ui
