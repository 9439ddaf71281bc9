// Game input interception (filled in by the input service).
#include "input.h"

namespace input {
void install() {}
void update() {}
Stats takeStats() { return {}; }
}  // namespace input
