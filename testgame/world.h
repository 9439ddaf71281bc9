// The stand-in game's world: what its natives read and write.
#pragma once
#include <cstdint>
#include <cstdio>

namespace world {

struct Entity { uint64_t a, b; };

void reset();
int64_t frame();
void setFrame(int64_t f);
Entity player();
// The ped the player starts in (the story character's own); the player is it
// again after setPlayer with it or with zero.
Entity storyPed();
void setPlayer(const Entity& e);
// The story ped despawned (no longer exists) until set back.
bool storyGone();
void setStoryGone(bool gone);

// The player's state that the game-state natives read (changed by --world-at).
bool playerDead();
bool playerInVehicle();
Entity playerVehicle();  // zero when on foot
int32_t wantedLevel();
// key: dead 0|1, vehicle 0|1, wanted N, ped N (a new player ped handle).
bool change(const char* key, int64_t value);

// The script thread id of the calling OS thread (0 outside script threads).
int32_t scriptThreadId();
void setScriptThreadId(int32_t id);

void dump(FILE* f);

}  // namespace world
