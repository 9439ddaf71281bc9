// Game input interception: input hooks, blocking, pad timing.
#pragma once

namespace input {
struct Stats {
  double sumMs = 0, maxMs = 0;
  long count = 0;
};
void install();
// Per frame: brings the input block up to date.
void update();
// Takes (and resets) the pad-reading times.
Stats takeStats();
}  // namespace input
