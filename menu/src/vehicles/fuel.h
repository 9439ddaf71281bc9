// Fuel: its per-frame work.
#pragma once

namespace fuel {
void tick(double now);
}  // namespace fuel
