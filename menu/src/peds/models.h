// The model catalogues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace models {
struct Model {
  uint64_t key = 0;
  std::string category;
};
// 0 vehicles, 1 peds.
const std::vector<Model>& list(int kind);
}  // namespace models
