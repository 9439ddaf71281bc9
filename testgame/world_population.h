// The stand-in's population natives: the player's last vehicle, mission
// entities, the game's own area clear, the riot's combat, fleeing and hands
// up, and a crowd of ambient peds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;
#include "testgame/world.h"

namespace worldpop {
bool native(uint64_t id, NativeContext* ctx);
// "world KEY VALUE" settings: last-vehicle N (the N-th entity made is the
// player's last vehicle), crowd N (N ambient peds around the player).
// 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
// N visible ambient peds in rings from 10 m around the player.
void addCrowd(int n);
void setLastVehicle(const world::Entity& e);
// The target the ped was last told to fight (zero for none).
world::Entity combatTarget(const world::Entity& ped);
int clearAreaCalls();
void reset();
void dump(FILE* f);
}  // namespace worldpop
