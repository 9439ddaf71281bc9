// The free camera.
#pragma once

namespace freecam {
bool isActive();
}
