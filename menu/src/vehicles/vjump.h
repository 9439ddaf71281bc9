// Vehicle Jump: one upward kick from the asked height, then a short watch
// that tops it up and logs how high it rose.
#pragma once

#include <string>

#include "core/native.h"

namespace vjump {
struct State {
  bool active = false, rising = false;
  game::Entity vehicle;
  double start = 0, nextAllowed = 0;
  float kick = 0, asked = 0, startZ = 0, peak = 0, added = 0;
  int frames = 0;
};
// 0 jumped; 1 too soon; 2 in the air; 3 refused, the reason in *message.
int start(double now, std::string* message);
void tick(double now);
void finish(const char* reason);
const State& state();
void resetForTests();
}  // namespace vjump
