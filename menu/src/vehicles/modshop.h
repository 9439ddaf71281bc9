// The Mod Shop: its per-frame work.
#pragma once

namespace modshop {
void tick(double now);
}  // namespace modshop
