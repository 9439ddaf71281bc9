// Log line formatting and the kept lines (free of Windows).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace logtext {
constexpr size_t kCut = 2047;   // kept lines are cut at this many bytes
constexpr size_t kKept = 512;   // lines kept in memory

struct Line {
  uint64_t seq;
  std::string text;
};

// Formats into a 2048-byte buffer (cut at 2047 bytes). Leaves ap untouched.
std::string format(const char* fmt, va_list ap);
// Writes stamp, the full (uncut) formatted text and "\n" to f, then flushes.
// Leaves ap untouched.
void writeLine(FILE* f, const char* stamp, const char* fmt, va_list ap);
// Appends a kept line; returns its sequence number (the first is 1).
uint64_t keep(std::string text);
// Appends every kept line newer than after, oldest first; returns the counter.
uint64_t since(uint64_t after, std::vector<Line>& out);
}  // namespace logtext
