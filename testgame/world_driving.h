// The stand-in's driving AI and what the vehicle page asks of a vehicle:
// drive tasks that move the driver's vehicle (to a point, wandering a road
// loop, boat, helicopter with its landing, plane), a car that stalls, the
// height above ground and the speed the game reports.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/world.h"

struct NativeContext;

namespace worlddriving {
enum TaskKind { kNone, kToCoord, kWander, kBoat, kHeli, kHeliLand, kPlane };
struct Task {
  TaskKind kind = kNone;
  world::Entity ped, vehicle;
  float target[3] = {};
  float speed = 0;  // m/s
  int32_t style = 0;
  int issued = 0;   // tasks given to this ped
};
bool native(uint64_t id, NativeContext* ctx);
// "--story KEY VALUE": 1 taken, -1 bad value, 0 not one of these.
// speed-reading off|nan|M (GET_ENTITY_SPEED of a vehicle answers M),
// drive-stall 0|1|2 (a driven car stands: 1 until it backs up, 2 for good),
// drive-dt SECONDS (a frame of the drive tasks, 0.05 by default).
int configure(const std::string& key, const std::string& value);
void frame();
void reset();
void dump(FILE* f);
// Tests: the ped's task (kind none when it has none).
Task task(const world::Entity& ped);
}  // namespace worlddriving
