// Spawned vehicles that start without a key: the unlock and its queue.
#pragma once

#include <vector>

#include "core/native.h"

namespace nokey {
struct Pending {
  game::Entity vehicle;
  double queuedAt = 0;
  int attempts = 0;  // 0 to 2
};
constexpr size_t kMostPending = 64;

// No Key Needed (on by default).
bool& option();
// The game has the lock and both immobilizer natives.
bool available();
// Doors unlocked, immobilizer cleared; false (and no call) without the
// vehicle or a native.
bool unlock(const game::Entity& vehicle);
// A spawned vehicle, unlocked at once, after 1 s and after 4 s.
void queue(const game::Entity& vehicle);
void tick(double now);
const std::vector<Pending>& pending();
// Tests: the queue empty, the option back on.
void resetForTests();
}  // namespace nokey
