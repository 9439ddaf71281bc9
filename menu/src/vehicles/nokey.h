// Spawned vehicles that start without a key.
#pragma once

#include "core/native.h"

namespace nokey {
// No Key Needed (on by default).
bool& option();
void tick(double now);
void queue(const game::Entity& vehicle);
}  // namespace nokey
