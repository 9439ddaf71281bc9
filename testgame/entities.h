// The stand-in world's peds, vehicles and objects, the weapons given, and the
// map's blips.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "testgame/world.h"

namespace entities {
enum Kind { kPed, kVehicle, kObject };

// What the natives read and write of one ped, vehicle or object.
struct State {
  Kind kind;
  uint64_t model;
  float pos[4];  // with the game's fourth float
  float heading;            // the yaw, degrees
  float pitch = 0, roll = 0;  // degrees (rotation order 2: Rz(yaw) Rx(pitch) Ry(roll))
  int32_t health = 200, maxHealth = 200;
  bool visible = true, frozen = false, collision = true, invincible = false, mission = false;
  bool dead = false, ragdoll = false, human = true;
  int32_t population = 5;
  world::Entity seats[4] = {};  // driver (-1), then 0 to 2
  std::vector<uint32_t> weapons;
  bool gravity = true, noBreaking = false, noFragDamage = false;
  // The game's attach: the parent, and the place and turn in its frame.
  world::Entity attachedTo = {};
  float attachOffset[3] = {}, attachRotation[3] = {};
};
// The player's ped's model.
constexpr uint64_t kPlayerModel = 0xFBF1DAE41545B75Dull;

// Runs fn on the entity's state under the lock (the player's ped too); false when gone.
bool with(const world::Entity& e, const std::function<void(State&)>& fn);
// Every entity but the player's ped, in creation order.
std::vector<world::Entity> all();
bool isPlayer(const world::Entity& e);
// The first entity of all() whose seats hold the ped (zero: none), under one lock.
world::Entity seatHolder(const world::Entity& ped);
// Back to the player's ped alone, standing at its place.
void resetAll();

world::Entity create(Kind kind, uint64_t model, const float* xyz, float heading, float w);
bool exists(const world::Entity& e);
// The player counts; false for others and the gone.
bool position(const world::Entity& e, float* xyzw);
bool setVisible(const world::Entity& e, bool on);
bool remove(const world::Entity& e);
bool giveWeapon(const world::Entity& ped, uint32_t hash);
// Vehicles move by dy along y at every frame start (0: they stand).
void setDrift(float dy);
float driftPerFrame();
// Peds other than the player walk along y at dy metres a second (real time)
// unless frozen.
void setPedDrift(float dy);
void frame();

// Blips: ids from 1, never reused.
uint32_t blipAdd(uint32_t style, const float* xyzw);
// The next n adds give no blip (0).
void failBlipAdds(int64_t n);
bool blipMove(uint32_t id, const float* xyzw);
// Clears the slot when the blip went; blips of a kept style stay.
void blipRemove(uint64_t* slot);
void blipName(uint32_t id, uint32_t name);
void keepStyle(uint32_t style);
bool blipAt(uint32_t id, float* xyzw, uint32_t* style, uint32_t* name);
// The game's bind: the blip goes and a new one (its id returned; 0 when the
// blip or the entity is gone) follows the entity every frame, and goes with it.
uint32_t blipBind(uint32_t id, const world::Entity& e);
// Bound blips made from now on are dropped by the game after n frames (0: kept).
void dropBoundBlipsAfter(int64_t frames);
void blipScale(uint32_t id, float scale);
void blipModifier(uint32_t id, uint32_t modifier);
bool blipLook(uint32_t id, float* scale, uint32_t* modifier, bool* bound);
size_t blipCount();

void dump(FILE* f);
}  // namespace entities
