// The stand-in's body switches: the change-player-ped native (the ped becomes
// the player a few frames later), the ped ready checks, script cameras, and
// the few ped natives the model changer's core calls beyond the world table.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;
#include "testgame/world.h"

namespace bodies {
bool native(uint64_t id, NativeContext* ctx);
// Settings: switch-frames N (frames until a switch lands; default 2),
// switch-mode any|never|fresh (fresh: only with the fresh flag 1),
// ready-frames N and render-frames N (frames from the first ask until the
// ready check and IS_PED_READY_TO_RENDER say yes; -1 never; default 0),
// cam-create N (CREATE_CAMERA's answer when not 0; -1 fails).
// 1 taken, -1 bad value, 0 not one of these.
int configure(const std::string& key, const std::string& value);
bool isWorldKey(const std::string& key);
// switch-back 1: the game's own switch to the story ped; player-dead 1: the
// player's current ped dies.
bool change(const std::string& key, int64_t value);
void frame(int64_t f);
void reset();
void dump(FILE* f);
// Tests: switches asked for and landed, and the script cameras.
int switchesAsked();
int camerasAlive();
bool scriptCamsRendering();
uint32_t lastCameraType();
}  // namespace bodies
