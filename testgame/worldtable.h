// One row per native that reads or writes the stand-in's world: its effect,
// written once; the handlers dispatch through the table.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "testgame/context.h"
#include "testgame/world.h"

namespace worldtable {
// True when the table has a row for the native (its results are set).
bool native(uint64_t id, NativeContext* ctx);
// The row's id for a native's name, 0 when the table has none.
uint64_t idOf(const char* name);
// Ids of the rows in table order (count out).
const uint64_t* ids(size_t* count);

// Settings ("world KEY VALUE"): 1 taken, -1 bad value, 0 not a world setting.
// nearby-count N (the arrays' count is N whatever they hold; -1 the truth),
// nearby-unreadable 0|1, cam-radians 0|1, cam-rendering 0|1, aim-at N (the
// N-th entity made, 0 none, -1 the player's ped), free-aiming 0|1 (the
// player aims freely), vehicle-at DX,DY,HEADING (a vehicle 0x2222 placed
// that far from the player, turned so), waypoint 0|1, clock HHMM (the time
// of day GET_CLOCK_HOURS and GET_CLOCK_MINUTES give until a SET_CLOCK_TIME),
// clock-runs 0|1 (the clock runs on with VI_GET_CLOCK_EPOCH_SECONDS' clock,
// a minute every 30 frames, and stands while PAUSE_CLOCK holds it),
// model-frames N (frames a requested model takes to load), cam-fov F,
// cam-away 0|1, blip-attach N (1: the bind makes a new blip that follows the
// entity; else N is the answer), blip-drop-bound N (bound blips dropped after
// N frames), blip-attach-fail 0|1, blip-add-fail N,
// los-frames N (frames until a line-of-sight result is ready; default 0),
// waypoint-at X,Y,Z (the waypoint set there; default 250, -420, 0),
// vehicle-calibration-from N, ped-calibration-from N (buffalo, or
// player_story000_00, is no model of the game before frame N: the model
// check's calibration of that kind waits), placed-population N (the
// population type of the peds "peds N" places; default 5, outside 1-5 a
// story-scene ped), placed-seated K (the K-th ped placed, 1 the nearest, sits
// at the wheel of a car of its own; 0 none).
// The terrain areas under the teleport's natives are in worldtable.cpp.
int configure(const std::string& key, const std::string& value);
// Places n peds (model 0x1111) or vehicles (0x2222) around the player's ped,
// the k-th 3 + 2k m away; key "peds" or "vehicles". False for another key.
bool place(const std::string& key, int64_t n);
// Back to the start: settings, clock, loads, shape tests.
void reset();
// At the start of every frame: unfrozen entities on the soft floor sink.
void frame();
void dump(FILE* f);

// The stand-in's cameras, for tests: the gameplay camera and its rotation as
// the natives give it (in the setting's units).
void gameplayCamera(float* pos, float* rot);
// The ground a probe from above finds at x, y (false for none).
bool groundHeight(float x, float y, float* out);
// The first ground a probe started at z finds below it (false for none).
bool groundBelow(float x, float y, float z, float* out);
}  // namespace worldtable
