// The UI step of the frame.
#pragma once

namespace ui {

// The interface's per-frame work, in its order.
void tick(double now, float dt);

}  // namespace ui
