// The engine patterns and engine function calls the story services use.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace spawn {
constexpr int kPin = 0, kUnpin = 1;
// The resolved address of engine pattern index, 0 when unresolved.
uint64_t patternAddress(int index);
// patterns::missingText for the listed rows.
std::string missingPatterns(std::initializer_list<int> indices);
// console::callEngineFn: 0, or the exception code.
uint32_t callEngine(int index, uint64_t a, uint64_t b);
}  // namespace spawn
