// The stand-in's placement of entities: rotation (pitch, roll, yaw in
// degrees, order 2), offsets out of and into an entity's frame, the game's
// attachments that follow their parent, gravity, breaking, collision pairs,
// settling on the ground, and the boxes of models.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/context.h"
#include "testgame/world.h"

namespace placement {
// True when the native is one of these (its results are set).
bool native(uint64_t id, NativeContext* ctx);
// "--story KEY VALUE": attach-refuse 0|1 (ATTACH_ENTITY_TO_ENTITY does
// nothing). 1 taken, -1 bad value, 0 not one of these.
int configure(const std::string& key, const std::string& value);
// Every frame: attached entities follow their parents.
void frame();
void reset();
void dump(FILE* f);

// The rotation matrix of (pitch, roll, yaw) in degrees: Rz(yaw) Rx(pitch)
// Ry(roll), m[row][column].
void matrix(float pitch, float roll, float yaw, float m[3][3]);
// The angles of a rotation matrix (degrees: pitch, roll, yaw).
void angles(const float m[3][3], float* pitch, float* roll, float* yaw);
// The world point of an offset in the entity's frame, and back.
bool toWorld(const world::Entity& e, const float* offset, float* out);
bool toEntity(const world::Entity& e, const float* point, float* out);
// A model's box (min and max corners) as GET_MODEL_DIMENSIONS gives it.
bool modelBox(uint64_t model, float* lo, float* hi);
// The pairs that don't collide (tests).
bool noCollision(const world::Entity& a, const world::Entity& b);
}  // namespace placement
