// The relationship between Jason and Lucia: set past the story's range by
// widening it for one call, confirmed a moment later, and held by a lock.
#pragma once

#include <cstdint>

namespace relation {

struct State {
  int32_t toSet = 50;
  bool locked = false;
  int32_t lockedValue = -1;
};

int32_t registerPage();
float value();
bool set(int value, bool quiet);
void tick(double now);
// The Set Relationship and Lock Relationship rows.
void setAction();
void lockChanged();
// Turn Everything Off: the lock off.
void turnOff();
// Grade 0 to 3 of a value.
int grade(int value);
bool checkPending();
State& state();
// Tests: everything back to the start (availability decided again) and the
// clock the pending check is timed by.
void resetState();
void useClock(double (*clock)());

}  // namespace relation
