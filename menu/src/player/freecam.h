// The detached free camera, its no-clip fallback and Ghost Observer.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace freecam {

bool isActive();
bool ghostObserverOn();
void setDetached(bool on);
void setGhostObserver(bool on);
// While Ghost Observer holds a player switch bound at value: the value the
// player set for it (what Remember Options keeps); else null.
const bool* playerSetValue(const void* value);
bool cameraPosition(game::Vector3* out);
int32_t registerPage();
void tick(double now, float dt);
void drawHud();
void recoverAfterReload();
// Ghost Observer off and the camera and the player given back at once, as
// the step does once they are switched off; false when neither was on.
// Unload's give-back: no step runs after Unload.
bool giveBack();
// The undo chain's step: the same, logged (a reload may have no next copy
// to recover).
void shutdown();

// The UI script's steps.
void tickStep(double now, float dt);
void drawHudStep(double now, float dt);
void recoverStep(double now, float dt);

// 0 off, 1 script camera, 2 no-clip; the Camera Mode text.
int mode();
std::string modeText();
// The camera's view (degrees) and field of view (tests).
float yaw();
float pitch();
float& fieldOfView();
float& flightSpeed();
void moveToCamera();
// Stick shaping of the pad look.
float shape(int raw);
void resetForTests();

}  // namespace freecam
