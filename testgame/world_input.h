// World keys the input tests use: the player put in a vehicle's driver's seat.
#pragma once
#include <cstdint>
#include <string>

namespace worldinput {
bool isWorldKey(const std::string& key);
// "driver 1": a vehicle beside the player with the player at its wheel;
// "driver 0": the player gets out. False for keys not of this file.
bool change(const std::string& key, int64_t value);
}  // namespace worldinput
