// The model catalogues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace models {
struct Model {
  uint64_t key = 0;
  std::string category;
  std::string name;
  int32_t checkState = 0;  // negative: the running build rejected it
};
// 0 vehicles, 1 peds.
const std::vector<Model>& list(int kind);
// The first record of that kind with that key, or null.
const Model* find(int kind, uint64_t key);
// "_" becomes a space and each word's first letter is upper-cased.
std::string prettyName(const std::string& text);
}  // namespace models
