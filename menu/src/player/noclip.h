// Noclip: the player (or the vehicle in use) flies through anything, frozen,
// without collision, see-through and invincible.
#pragma once

#include <cstdint>

namespace noclip {

bool isActive();
void turnOff();
void tick(double now, float dt);
void drawHud();
void recoverAfterReload();
// Unload and the undo chain: the flight ends, a player still in the air from
// it (their car, its passenger) is put on the ground under them, and no
// invincibility waits for a landing no step will see. -1 nothing was held,
// 1 put on the ground under them, 2 on the water's surface under them, 0 let
// go where they are (not in the air, or neither found under them).
int putDown();
// The undo chain's step (a reload may have no next copy): putDown, logged.
void shutdown();
// Appends the Noclip, Noclip Speed, Noclip Transparency and hotkey rows.
void addRows(int32_t page);

// The UI script's steps.
void tickStep(double now, float dt);
void drawHudStep(double now, float dt);
void recoverStep(double now, float dt);

// The settings and the request (rows, tests).
float& speed();
int32_t& transparency();
bool& request();
// Everything back to the start (tests).
void resetForTests();

}  // namespace noclip
