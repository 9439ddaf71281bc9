// Keyboard handler chain (filled in by the keyboard service).
#include "keys.h"

namespace keys {
void poll() {}
void removeRange(const void*, const void*) {}
void markDown(unsigned) {}
}  // namespace keys
