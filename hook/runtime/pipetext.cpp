// The pipe console's wire format.
#include "pipetext.h"

#include <cstdio>

namespace pipe {
const char* const kTooLongReply = "{\"ok\":false,\"lines\":[\"a line is at most 4096 bytes\"]}";

// Bytes after the last line feed stay in waiting, so a line split over several reads is joined by
// later calls.
void LineReader::feed(const char* data, size_t size, std::vector<Line>& out) {
  waiting.append(data, size);
  size_t start = 0;
  for (;;) {
    const size_t lf = waiting.find('\n', start);
    if (lf == std::string::npos) break;
    size_t end = lf;
    if (end > start && waiting[end - 1] == '\r') --end;
    if (discarding) {
      // The tail of a line whose front was dropped: never a command.
      discarding = false;
      out.push_back({{}, true});
    } else if (end - start > kMaxLine) {
      out.push_back({{}, true});
    } else {
      out.push_back({waiting.substr(start, end - start), false});
    }
    start = lf + 1;
  }
  waiting.erase(0, start);
  // Bounds the memory for a line that never ends. The flag lives on across calls, so the line gets
  // one tooLong entry when its line feed arrives.
  if (waiting.size() > kMaxWaiting) {
    waiting.clear();
    discarding = true;
  }
}

std::string jsonString(const std::string& text) {
  std::string s = "\"";
  for (unsigned char c : text) {
    if (c < 0x20) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else if (c == '"' || c == '\\') {
      s += '\\';
      s += (char)c;
    } else {
      s += (char)c;
    }
  }
  return s + "\"";
}

std::string reply(const std::vector<std::string>& lines, bool ok) {
  std::string s = "{\"ok\":";
  s += ok ? "true" : "false";
  s += ",\"lines\":[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += ",";
    s += jsonString(lines[i]);
  }
  return s + "]}";
}
}  // namespace pipe
