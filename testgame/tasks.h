// The stand-in's asynchronous creation tasks: started by the async natives,
// finished over frames (or refused, or never), as a scenario asks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/world.h"

namespace tasks {
enum Kind { kPed, kVehicle, kObject, kGive, kKinds };
enum Mode { kFinish, kRefuse, kNever, kEmpty };

bool kindOf(const std::string& name, Kind* out);
void setMode(Kind kind, Mode mode);
// The next n tasks of the kind are refused, then the mode holds again.
void refuseNext(Kind kind, int n);
// The status byte a finished give ends with (5: done).
void setGiveStatus(uint8_t status);
// What a finished give leaves where a create's task holds its entity (the
// game's own use of the field; zero unless a test sets it).
void setGiveLeaves(const world::Entity& e);
// The population type of what a create makes (5, the ambient one, unless a
// scenario gives the game's own for a script's creates: 7, a mission's).
void setMadePopulation(int32_t population);
// Frames a task takes (0: done as it starts).
void setFrames(int frames);
// As a create task starts, a game entity of its kind and model, of a mission's
// population (7), is placed this many metres (along x) from the spot asked for
// (0: none). Its handle is on the task's dump line.
void setMissionBeside(float metres);

struct Params {
  uint64_t model;
  float pos[4];
  float heading;
  world::Entity ped;
  uint32_t weapon;    // a give: the weapon or item
  uint64_t words[3];  // a give's three item words
  int count;          // a give: how many
  uint64_t into[2];   // a give: the container item (zero: the character's own)
};
// A task object in young space when the token names this kind's task type in
// the calling thread's program, else 0.
uint64_t start(Kind kind, uint32_t token, const Params& p);
// Tasks left never finishing finish now, as their mode would have (tests).
void landNever();
// At every frame start: tasks move on.
void frame();
void dump(FILE* f);
}  // namespace tasks
