#include "logtext.h"

#include <deque>

namespace logtext {
namespace {
std::deque<Line> kept;
uint64_t counter = 0;
}  // namespace

std::string format(const char* fmt, va_list ap) {
  char buf[kCut + 1];
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(buf, sizeof buf, fmt, copy);
  va_end(copy);
  if (n < 0) buf[0] = 0;
  return buf;
}

void writeLine(FILE* f, const char* stamp, const char* fmt, va_list ap) {
  if (!f) return;
  fputs(stamp, f);
  va_list copy;
  va_copy(copy, ap);
  vfprintf(f, fmt, copy);
  va_end(copy);
  fputc('\n', f);
  fflush(f);
}

uint64_t keep(std::string text) {
  kept.push_back({++counter, std::move(text)});
  if (kept.size() > kKept) kept.pop_front();
  return counter;
}

uint64_t since(uint64_t after, std::vector<Line>& out) {
  for (const Line& l : kept)
    if (l.seq > after) out.push_back(l);
  return counter;
}
}  // namespace logtext
