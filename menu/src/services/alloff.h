// The one all-off sequence that Turn Everything Off, Unload and the reset
// share: every feature's turn-off, in a fixed order.
#pragma once

namespace settings {

void allOff();

}  // namespace settings
