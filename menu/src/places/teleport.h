// Teleports: one job moves the player (or the vehicle in use) to an exact
// spot or onto the ground found under x, y, waits for the world to stream,
// falls back to the water surface, and a watchdog puts the player back when
// the ground gives way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/native.h"

namespace teleport {

struct Request {
  game::Vector3 position{};
  int32_t mode = 0;  // 1 exact spot, 0 ground search (z only a hint, 0 none)
  std::string label;  // empty: "there"
  bool setHeading = false;
  float heading = 0.0f;  // degrees, as the game gives it
  bool pushUndo = false;
  bool quiet = false;
  // Runs once the job has put the player there (not when it puts them back
  // or can't move them).
  std::function<void()> landed;
};

struct ProbeResult {
  bool found = false, inWater = false, seaLevel = false;
  float groundZ = 0.0f, putZ = 0.0f;
  int32_t ms = 0;
  float heldAt = 0.0f;
  bool collisionReported = false;
};

struct Result {
  bool ok = false, inWater = false;
  float groundZ = 0.0f, z = 0.0f;
  int32_t ms = 0;
};

struct Watchdog {
  bool armed = false;
  game::Entity entity;
  game::Vector3 target{};
  float floor = 0.0f;
  game::Vector3 origin{};
  float originHeading = 0.0f;
  std::string label;
  double deadline = 0.0;
  int32_t attempts = 0;
};

// Queues the job; false with a notice when the freecam is on, a teleport
// still runs, or the queue refuses it.
bool start(const Request& request);
bool isBusy();
// The sink watchdog, every frame.
void tick(double now);
void tickStep(double now, float dt);

// The job's parts (the job runs them on the worker script).
Result run(const Request& request);
ProbeResult probeGround(const game::Entity& entity, float x, float y, float zHint);
bool holdAt(const game::Entity& entity, const game::Vector3& spot, int minMs, int maxMs, const Request* heading,
            bool* loaded);
bool waterHeight(float x, float y, float near, float* out);
void recoverSink(const Watchdog& copy, uint32_t generation);

// The undo chain's step: what a job deleted mid-wait froze is put back where
// the teleport started, with its heading, and let go (kept frozen only for
// the player with Freeze Player on).
void shutdown();

const Watchdog& watchdog();
uint32_t generation();

// The clock of the jobs, the watchdog and the places pages (null: util::now),
// the native check (null: game::hasNative), and everything back to the start.
void useClock(double (*clock)());
double clockNow();
void useNativeCheck(bool (*has)(uint64_t id));
void resetForTests();

}  // namespace teleport
