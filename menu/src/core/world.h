// The game layer's queries: the player, entities, models, the ground, the
// peds and vehicles around, and where a world point lands on the screen.
#pragma once

#include <vector>

#include "core/native.h"

namespace game {

Entity playerPed();
int playerIndex();
bool entityExists(const Entity& e);
bool isPed(const Entity& e);
Vector3 entityCoords(const Entity& e);
float entityHeading(const Entity& e);  // degrees
uint64_t entityModel(const Entity& e);
void setEntityCoords(const Entity& e, const Vector3& p);
Vector3 offsetFromEntity(const Entity& e, float x, float y, float z);
// True when the entity is gone (the handle then zero); never the player's ped.
bool deleteEntity(Entity& e);

// Left out of every list of the peds and vehicles around (nearbyPeds and the
// rest below): the story ped kept hidden while the player is in another body,
// and what a feature keeps out of play (listeners().isStowed).
bool isUnlisted(const Entity& e);
// The same with the kept story ped read once for a whole list.
bool isUnlisted(const Entity& e, const Entity& kept);
// The story ped kept hidden while the player is in another body; zero else.
Entity keptStoryPed();

// Whom nothing the menu does to "a ped" or "a car" around the player reaches:
// the one rule of every sweep, toy, gun and nearest-ped row. Spared are the
// player and any player ped, both story characters (the one kept hidden too),
// the player's own people (listeners().isOwnPed), whoever rides in the
// player's car; the player's car and the one they last left, a vehicle one of
// those peds sits in, and what isUnlisted leaves out.
struct Spared {
  Entity player, kept, jason, lucia, other, vehicle, last;
  Entity riders[9];  // seats -1 to 7 of the player's car
};
// What the rule compares with, read once for a pass over a list; the player's
// car is the one given.
Spared sparedNow();
Spared sparedWith(const Entity& playerVehicle);
bool isSpared(const Entity& e, const Spared& now);
bool isSpared(const Entity& e);

Entity playerVehicle();
Entity playerVehicleOrPed();
bool playerIsDriving();

bool isPedModel(uint64_t model);
bool isVehicleModel(uint64_t model);
bool isBoatModel(uint64_t model);
bool isModelValid(uint64_t model);
// Requests and waits in 50 ms steps (a script that can wait only).
bool loadModel(uint64_t model, int ms);
void releaseModel(uint64_t model);

float distance(const Vector3& a, const Vector3& b);
// The ground under the point's x and y, probed from 1000 m up.
bool groundZ(Vector3 point, float* out);
// What a put-down lands on under the point: the first ground below its z, or
// the water's surface there when that is higher (never a surface or ground
// above the point). False when neither is found; onWater says which it was.
bool surfaceBelow(const Vector3& point, float* out, bool* onWater);
std::vector<Entity> nearbyPeds(float radius, int most);
std::vector<Entity> nearbyVehicles(float radius, int most);
std::vector<Entity> pedsNear(const Entity& centre, int most);
std::vector<Entity> vehiclesNear(const Entity& centre, int most);
// Screen fractions from the top left; x and y untouched when behind the camera.
bool worldToScreen(const Vector3& point, float* x, float* y);
// The window's width over its height for the own projection (until the UI
// supplies it, 16:9).
void setAspectSource(float (*aspect)());
// Tests: the projection's miss counter and hit flag back to the start.
void resetProjection();
// The story character's own ped (kept while the player wears another body),
// else the player ped.
Entity storyCharacterPed();

}  // namespace game
