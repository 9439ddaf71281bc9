// The self test: with "selftest.run" in the data folder, once per start, a
// background job tests the calls the main features rest on, logs a line per
// test and renames the file to "selftest.done".
#pragma once

#include <string>

namespace selftest {

// Per-frame step: decides once, 8 s after the first call and the model
// check, on the first frame with a player ped.
void tick(double now);
void tickStep(double now, float dt);
// The job body.
void run();
void record(const std::string& name, bool passed, const std::string& detail);

// Counters of the last run, and whether the decision was made.
int passed();
int failed();
bool decided();
// Everything back to the start (tests).
void resetState();

}  // namespace selftest
