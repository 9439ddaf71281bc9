// A named map position, the form in which places and saved spots leave this
// area (Auto Drive drives to them).
#pragma once

#include <string>

#include "core/native.h"

struct NamedSpot {
  std::string name;
  game::Vector3 position{};
};
