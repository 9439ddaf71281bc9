// The game-state watcher's comparison: this frame's facts against the last
// frame's record, giving the hook's own events (free of Windows).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace events {
struct WatchState {
  bool havePrevious = false;
  uint64_t ped[2] = {0, 0};
  bool dead = false;
  bool inVehicle = false;
  int32_t wanted = 0;
  int32_t mission = -1;  // -1 unknown, 0 no mission, 1 in a mission
  int32_t save = -1;     // -1 unknown, 0 idle, 1 saving
  uint64_t lastPoll = 0;  // GetTickCount64 ms of the last story-flow poll
};

// What the watcher read this frame; mission and save may be -1 (unknown).
struct Facts {
  uint64_t ped[2];
  bool dead;
  bool inVehicle;
  int32_t wanted;
  int32_t mission;
  int32_t save;
};

struct Posted {
  const char* name;
  std::string payload;
};

void resetWatch(WatchState& s);
// Appends the events that the change from s to f gives (none on the first
// frame), then records f. A zero ped records nothing.
void observe(WatchState& s, const Facts& f, std::vector<Posted>& out);
}  // namespace events
