// Body restore points.
#pragma once

namespace failsafe {
// Keeps the story character's current look before the named change.
void keepPointBefore(const char* change);
}  // namespace failsafe
