// The stand-in's population natives: the player's last vehicle, mission
// entities, the game's own area clear, the riot's combat, fleeing and hands
// up, and a crowd of ambient peds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct NativeContext;
#include "testgame/world.h"

namespace worldpop {
bool native(uint64_t id, NativeContext* ctx);
// "world KEY VALUE" settings: last-vehicle N (the N-th entity made is the
// player's last vehicle), crowd N (N ambient peds around the player),
// kinds-crowd F (addKindsCrowd(F)).
// 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
// N visible ambient peds in rings from 10 m around the player.
void addCrowd(int n);
// One table of peds and vehicles of every kind around the player: police,
// gang, civilian, story, security, animal, unknown, dead and downed peds, one
// fighting the player for fightFrames frames; a police car driven by a
// civilian, a fire truck with a passenger, a plane, a car with a shot driver,
// one driven by police, a wreck. The entities in table order.
std::vector<world::Entity> addKindsCrowd(int64_t fightFrames);
void setLastVehicle(const world::Entity& e);
// The target the ped was last told to fight (zero for none).
world::Entity combatTarget(const world::Entity& ped);
// CLEAR_PED_TASKS: the ped stops fighting.
void tasksCleared(const world::Entity& ped);
int clearAreaCalls();
void reset();
void dump(FILE* f);
}  // namespace worldpop
