// Turn Everything Off: the one all-off sequence that the settings page's
// row, Unload and the reset share: every feature's turn-off, in a fixed order.
#pragma once

namespace app {

void allOff();

}  // namespace app
