// Keyboard handler chain.
#pragma once
#include <windows.h>

namespace keys {
// Per frame: delivers key changes to the handlers and acts on the hook keys.
void poll();
// Removes every handler whose address lies inside [begin, end).
void removeRange(const void* begin, const void* end);
// Marks a key as already down, so that a held press does not act.
void markDown(unsigned code);
}  // namespace keys
