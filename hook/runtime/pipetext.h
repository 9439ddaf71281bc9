// The pipe console's wire format: request lines and JSON replies (free of Windows).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace pipe {
constexpr size_t kMaxLine = 4096;      // bytes of a request line, without its line end
constexpr size_t kMaxWaiting = 8192;   // bytes without a line feed kept after the complete lines
extern const char* const kTooLongReply;

struct Line {
  std::string text;  // without CR LF; empty when tooLong
  bool tooLong;
};

// Splits the bytes of one connection into request lines.
struct LineReader {
  std::string waiting;
  bool discarding = false;  // inside a line already known to be over-long
  // Appends data and adds every complete line to out, in order.
  void feed(const char* data, size_t size, std::vector<Line>& out);
};

std::string jsonString(const std::string& text);
// {"ok":...,"lines":[...]}; ok is false when any line is an error.
std::string reply(const std::vector<std::string>& lines, bool ok);
}  // namespace pipe
