// The stand-in world's peds, vehicles and objects, the weapons given, and the
// map's blips.
#pragma once
#include <cstdint>
#include <cstdio>

#include "testgame/world.h"

namespace entities {
enum Kind { kPed, kVehicle, kObject };

world::Entity create(Kind kind, uint64_t model, const float* xyz, float heading, float w);
bool exists(const world::Entity& e);
// The player counts; false for others and the gone.
bool position(const world::Entity& e, float* xyzw);
bool setVisible(const world::Entity& e, bool on);
bool remove(const world::Entity& e);
bool giveWeapon(const world::Entity& ped, uint32_t hash);
// Vehicles move by dy along y at every frame start (0: they stand).
void setDrift(float dy);
void frame();

// Blips: ids from 1, never reused.
uint32_t blipAdd(uint32_t style, const float* xyzw);
bool blipMove(uint32_t id, const float* xyzw);
// Clears the slot when the blip went; blips of a kept style stay.
void blipRemove(uint64_t* slot);
void blipName(uint32_t id, uint32_t name);
void keepStyle(uint32_t style);
bool blipAt(uint32_t id, float* xyzw, uint32_t* style, uint32_t* name);
size_t blipCount();

void dump(FILE* f);
}  // namespace entities
