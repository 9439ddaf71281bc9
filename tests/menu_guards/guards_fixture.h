// The bodyguard and aim assist tests' fixture: the World fixture with the
// stand-in's ped behaviour, the squad, aim assist and state.ini fresh.
#pragma once
#include <string>

#include "world_fixture.h"

namespace guardstest {
struct GuardsFixture : worldtest::Fixture {
  void SetUp() override;
};
// Menu log lines since the test began that contain text.
int logCount(const std::string& text);
}  // namespace guardstest

// state.ini in the data folder: the bodyguards key written (by a copy of this
// run of the game) and read back.
void writeState(const std::string& value);
std::string readState();
// The file's bodyguards line as written.
std::string readStateLine();
