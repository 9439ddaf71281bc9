// The Freecam's state the model-changer core reads, and its wrappers of the
// script camera natives.
#pragma once

namespace freecam {
bool isActive();
bool ghostObserverOn();
// RENDER_SCRIPT_CAMS with the arguments as given.
void renderScriptCams(bool render, bool ease, int easeMs, bool a, bool b, bool c);
// SET_CAM_ACTIVE.
void setCamActive(int camera, bool active);
}  // namespace freecam
