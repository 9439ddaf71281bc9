// Interfaces of other areas that the pad side calls, in their off state
// until those areas land.
#include "services/keybinds.h"

namespace keybinds {
// Replaced when the key bindings land: no binding has a pad combo yet.
int padCombos(int*, int) { return 0; }
}  // namespace keybinds
