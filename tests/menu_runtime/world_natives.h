// Every native of the hook's table bound in-process to the stand-in's
// handlers (its world table and story natives), each call recorded with its
// argument words as the stand-in's dump lists them.
#pragma once
#include <cstdint>
#include <vector>

namespace worldfx {
struct Call {
  uint64_t id;
  std::vector<uint64_t> words;
};
// Once, after the story fixture.
void bind();
// Unbinds or binds one native again.
void drop(uint64_t id);
void restore(uint64_t id);
// The calls since the last clear.
void clear();
const std::vector<Call>& calls();
int count(uint64_t id);
// The words of the last call of the native (empty when none).
std::vector<uint64_t> lastWords(uint64_t id);
// The ids in call order.
std::vector<uint64_t> order();
uint64_t floatWord(float f);
}  // namespace worldfx
