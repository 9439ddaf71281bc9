// libFuzzer: a connection's bytes in chunks through the line reader, each
// line answered as JSON; no line is over-long, nothing waiting grows past
// the bound, and every reply is one JSON line.
#include <cstddef>
#include <cstdint>

#include "pipetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pipe::LineReader r;
  std::vector<pipe::Line> lines;
  size_t at = 0;
  while (at < size) {
    // Chunk lengths come from the data: one byte, times 64.
    const size_t chunk = ((size_t)data[at] * 64) % 9000 + 1;
    ++at;
    const size_t n = chunk < size - at ? chunk : size - at;
    r.feed((const char*)data + at, n, lines);
    at += n;
    if (r.waiting.size() > pipe::kMaxWaiting) __builtin_trap();
  }
  for (const pipe::Line& l : lines) {
    if (!l.tooLong && l.text.size() > pipe::kMaxLine) __builtin_trap();
    const std::string reply = pipe::reply({l.text, l.text}, l.tooLong);
    for (char c : reply)
      if (c == '\n' || c == '\r') __builtin_trap();
  }
  return 0;
}
