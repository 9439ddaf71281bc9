// The hook's kept log lines, for in-process tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testlog {
uint64_t mark();
std::vector<std::string> since(uint64_t mark);
int count(uint64_t mark, const std::string& text);
std::string joined(uint64_t mark);
// "%p" as the hook writes it.
std::string ptr(const void* p);
}  // namespace testlog
