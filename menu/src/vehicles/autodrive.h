// Auto Drive: its per-frame work.
#pragma once

namespace autodrive {
void tick(double now);
}  // namespace autodrive
