// The Freecam's wrappers of the script camera natives (the view hold uses them too).
#include "core/native.h"
#include "player/freecam.h"

namespace freecam {
void renderScriptCams(bool render, bool ease, int easeMs, bool a, bool b, bool c) {
  game::invokeNative(0x1B6BD1B0CCD7EE98ull, render, ease, (int32_t)easeMs, a, b, c);
}
void setCamActive(int camera, bool active) { game::invokeNative(0x9EC7FF3778D6A435ull, (int32_t)camera, active); }
}  // namespace freecam
