/*
 * Lets in-process tests query the hook's kept log: a test takes a mark, acts, then reads, counts
 * or joins the lines logged since.
 */
#include "testlog.h"

#include <cstdio>

#include "log.h"

namespace testlog {
// Asking from the highest position collects no lines; only the returned position matters.
uint64_t mark() {
  std::vector<logtext::Line> none;
  return core::logSince(~0ull, none);
}

std::vector<std::string> since(uint64_t m) {
  std::vector<logtext::Line> got;
  core::logSince(m, got);
  std::vector<std::string> out;
  for (auto& l : got) out.push_back(l.text);
  return out;
}

int count(uint64_t m, const std::string& text) {
  int n = 0;
  for (const std::string& l : since(m)) n += l.find(text) != std::string::npos;
  return n;
}

std::string joined(uint64_t m) {
  std::string s;
  for (const std::string& l : since(m)) s += l + "\n";
  return s;
}

std::string ptr(const void* p) {
  char buf[32];
  snprintf(buf, sizeof buf, "%p", p);
  return buf;
}
}  // namespace testlog
