// Jason's and Lucia's criminal profile: grade, score and condition through
// the game's five profile natives, with a lock that undoes the game's changes.
#pragma once

#include <cstdint>

namespace criminal {

struct Character {
  int32_t profileIndex = 0;
  float score = 0.0f;
  bool locked = false;
  float heldScore = 0.0f;
  int32_t heldCondition = 0;
};

int32_t registerPage();
void tick(double now);
int profile(int character);
void applyProfile(int character, int index);
void applyScore(int character);
void lockChanged(int character);
// Turn Everything Off: both profile locks off.
void turnOff();
Character& character(int c);
// Tests: everything back to the start (availability decided again).
void resetState();

}  // namespace criminal
