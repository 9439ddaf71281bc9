// The hook-side helpers of the flow tests, kept apart from the stand-in's
// headers (whose native context type the hook names otherwise).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace side {
// Routes the pass natives (F704, B348, D247) to the stand-in's handlers.
void setUpNatives();
uint64_t mark();
int countLines(uint64_t mark, const std::string& text);
// A console output line with exactly this text exists.
bool printed(const std::string& text);
// console::runCaptured (script thread): texts with their error flags.
std::vector<std::pair<std::string, bool>> captured(const std::string& line);
}  // namespace side
