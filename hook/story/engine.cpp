// The engine patterns and engine function calls the story services use.
#include "engine.h"

#include "console_enginefn.h"
#include "patterns.h"

namespace spawn {
uint64_t patternAddress(int index) { return (uint64_t)(uintptr_t)patterns::entry(index).address; }

std::string missingPatterns(std::initializer_list<int> indices) { return patterns::missingText(indices); }

uint32_t callEngine(int index, uint64_t a, uint64_t b) { return console::callEngineFn(index, a, b); }
}  // namespace spawn
