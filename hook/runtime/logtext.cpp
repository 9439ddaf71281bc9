/*
 * Formats log text and keeps the newest lines in memory under a rising sequence number. A reader
 * passes since the counter it got last time and receives just the lines added after it. The deque
 * and the counter have no lock here, so callers must not run keep and since at the same time.
 */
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
  if (n > (int)kCut) {
    // Cut: drop a character whose last bytes fell past the cut.
    size_t lead = kCut;
    while (lead > 0 && kCut - lead < 3 && ((unsigned char)buf[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const unsigned char b = (unsigned char)buf[lead - 1];
      const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      // With E2 82 at 2045 and 2046, need is 3 but 2 bytes are there, so the text ends at 2045.
      if (need > 1 && kCut - (lead - 1) < need) buf[lead - 1] = 0;
    }
  }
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
