// The stand-in's player state beyond the entity table: damage, alpha,
// velocity and the ballistic step, ragdoll, move rate, vitals, Focus, the
// wanted cap, ignore flags, an attacker, motion flags by scenario, explosions
// and script cameras.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/context.h"
#include "testgame/world.h"

namespace worldplayer {
// True when the native is one of these (its results are set).
bool native(uint64_t id, NativeContext* ctx);
// "--story KEY VALUE": 1 taken, -1 bad value, 0 not one of these.
// physics 0|1 (the ballistic step and Space jumping; off by default),
// motion stand|walk|run|sprint|swim|climb|ragdoll, jump-at N (frame), jump 1
// (now), attacker 0|1|cop, armour-max N, cam-yaw-add A (added to the gameplay camera's yaw, in its units), cam-renders HEX,
// cam-never HEX, phys-dt SECONDS, focus-enabled 0|1, lift M (the player
// that many metres up, then falling).
int configure(const std::string& key, const std::string& value);
// Every frame: jump, attacker and the ballistic step.
void frame(int64_t f);
void reset();
void dump(FILE* f);
// Tests: the player's velocity and counts.
void velocity(const world::Entity& e, float* v);
int explosions();
// The script cameras, for the body changes' checks; cam-fail makes every
// create fail.
int camerasAlive();
int camerasMade();
int camerasDestroyed();
bool scriptCamsRendering();
// The streaming focus moved by SET_FOCUS_POS_AND_VEL and not cleared since.
bool focusSet();
uint32_t lastCameraType();
void setCamerasFail(bool fail);
void resetCameras();
}  // namespace worldplayer
