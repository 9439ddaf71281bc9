// Process-wide switches of the menu.
#pragma once

namespace app {

// Clean Recording Mode: nothing of the menu is drawn or shown.
extern bool cleanRecording;

}  // namespace app
