// The game's script threads: each runs its script once a frame on its own OS thread.
#pragma once
#include <cstdint>
#include <cstdio>

namespace scripts {

// Script thread ids: two threads that run every frame and one that runs every other frame.
constexpr int32_t kEveryFrameA = 12;
constexpr int32_t kEveryFrameB = 7;
constexpr int32_t kEveryOtherFrame = 3;

// Starts the threads (count 2 or 3); stopId stops calling natives from frame stopFrame on.
bool start(int count, int32_t stopId, int64_t stopFrame);
// Runs frame f on every thread and waits for all of them; false when one did not finish in time.
bool runFrame(int64_t f);
// Ends the threads; without wait a thread stuck in its frame is left to the process exit.
void stop(bool wait);

void dump(FILE* f);

}  // namespace scripts
