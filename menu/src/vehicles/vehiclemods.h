// The Vehicle Modifications page: its per-frame work.
#pragma once

namespace vehiclemods {
void tick(double now);
}  // namespace vehiclemods
