// Process-wide switches of the menu.
#include "core/app.h"

namespace app {

bool cleanRecording = false;

}  // namespace app
