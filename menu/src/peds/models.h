// The ped and vehicle model catalogue.
#pragma once

#include <cstdint>
#include <string>

namespace models {

struct Model {
  uint64_t key = 0;
  std::string name;
  std::string category;
  int32_t checkState = 0;  // negative: the running build rejected it
};

// kind 0 vehicles, 1 peds.
const Model* find(int kind, uint64_t key);
std::string prettyName(const std::string& text);

}  // namespace models
