// The hook's kept log lines, for the preview tests.
#pragma once
#include <string>
#include <vector>

#include "core.h"

namespace pvlog {
inline uint64_t mark() {
  std::vector<logtext::Line> none;
  return core::logSince(~0ull, none);
}
// Kept lines after the mark that contain the text.
inline int count(uint64_t after, const std::string& text) {
  std::vector<logtext::Line> lines;
  core::logSince(after, lines);
  int n = 0;
  for (const logtext::Line& l : lines) n += l.text.find(text) != std::string::npos;
  return n;
}
}  // namespace pvlog
