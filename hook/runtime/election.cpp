/*
 * Chooses one game script thread and answers true only to calls from it. Without a winner,
 * electThread counts the frames in which each thread calls, and the first call at least 60 frames
 * after the start closes the count. A winner that falls silent is dropped by a call from another
 * thread, which at once becomes the first candidate of the next count. The state is plain
 * variables without a lock, so calls must not overlap.
 */
#include "election.h"

#include <vector>

#include "log.h"

namespace core {
namespace {
struct Candidate {
  int64_t thread;
  int64_t framesSeen;
  int64_t lastFrame;
};
int64_t elected = -1;
int64_t startFrame = -1;
int64_t electedLastFrame = 0;
std::vector<Candidate> candidates;
constexpr int64_t kStopFrames = 90;
constexpr int64_t kElectionFrames = 60;
}  // namespace

bool electThread(int64_t F, int64_t T) {
  if (elected >= 0) {
    if (T == elected) {
      electedLastFrame = F;
      return true;
    }
    // With the winner last seen in frame 1000, a call from another thread in frame 1089 is
    // refused, and one in frame 1090 starts a new election.
    if (F - electedLastFrame < kStopFrames) return false;
    core::log("game script thread %lld stopped: electing another", (long long)elected);
    elected = -1;
    startFrame = -1;
  }
  if (startFrame < 0) {
    startFrame = F;
    candidates.clear();
  }
  Candidate* c = nullptr;
  for (Candidate& x : candidates)
    if (x.thread == T) c = &x;
  if (!c) {
    candidates.push_back({T, 1, F});
  } else if (c->lastFrame != F) {
    // Several calls in one frame count once, so a thread wins by being there in many frames, not
    // by calling often.
    ++c->framesSeen;
    c->lastFrame = F;
  }
  if (F - startFrame < kElectionFrames || candidates.empty()) return false;
  const Candidate* best = &candidates[0];
  // Equal counts go to the lowest thread id, so the order in which the threads first called does
  // not matter.
  for (const Candidate& x : candidates)
    if (x.framesSeen > best->framesSeen || (x.framesSeen == best->framesSeen && x.thread < best->thread)) best = &x;
  elected = best->thread;
  electedLastFrame = F;
  core::log("plugin scripts run in game script thread %lld (calls on %lld of %lld frames, %zu threads seen)",
            (long long)elected, (long long)best->framesSeen, (long long)(F - startFrame), candidates.size());
  return T == elected;
}

int64_t electedThread() { return elected; }

void electionReset() {
  elected = -1;
  startFrame = -1;
  electedLastFrame = 0;
  candidates.clear();
}
}  // namespace core
