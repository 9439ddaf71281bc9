// Key bindings (the settings area): what the pad side asks of them.
#pragma once

namespace keybinds {

// Copies the non-zero pad combos of all key bindings into out, at most max,
// and returns how many.
int padCombos(int* out, int max);

}  // namespace keybinds
