// The Sandbox: its pages, its per-frame step, the hot-reload clean-up and
// switching every toy off.
#pragma once

#include <cstdint>

#include "core/native.h"

namespace sandbox {

// The Sandbox page and its 23 feature pages; the Sandbox page's index.
int32_t registerPages();
// Per-frame step "sandbox::tick".
void tick(double now);
void tickStep(double now, float dt);
// Once, on the first frame with a player ped.
void recoverAfterReload();
void recoverStep(double now, float dt);
// At an unload: what this copy made written out now, so the next copy's
// clean-up knows of the things made since the last once-a-second save.
void saveBeforeUnload();
// Every toy off, and what would outlast it undone.
void allOff();
// The undo chain's step at a reload (not at process end): allOff, and the
// models the rain and the Vehicle Gun hold released.
void shutdown();

// Actions the key bindings reach through their rows.
void shockwave();
void groundSlam();

// One of the Vehicle Gun's hidden magazine vehicles (kept out of every list).
bool inMagazine(const game::Entity& e);

}  // namespace sandbox
