// The camera's rotation units, learned while the player plays, and the ped
// the player last aimed at.
#pragma once

#include "core/native.h"

namespace game {

// Per-frame step "game::learnRotationUnits" (dt unused).
void learnRotationUnits();
void learnRotationUnitsStep(double now, float dt);
// True unless the units were found to be radians.
bool rotationsInDegrees();
bool rotationUnitsKnown();
// Unit direction of a rotation (x pitch, z yaw) under the learned units.
Vector3 directionFromRotation(const Vector3& rotation);

// Per-frame step "game::trackAim".
void trackAim(double now);
void trackAimStep(double now, float dt);
Entity freeAimTarget();
// The ped aimed at now, else the remembered one when at most seconds old.
Entity aimedPed(double seconds);

// Tests: undecided units, no votes, nothing remembered.
void resetAim();

}  // namespace game
