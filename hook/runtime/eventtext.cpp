/*
 * Checks event names and payloads byte by byte and builds the JSON text for a changed wanted
 * level. The checks keep no state and compare byte ranges directly, so the locale does not change
 * what passes.
 */
#include "eventtext.h"

#include <cstring>

namespace events {
namespace {
bool nameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':' || c == '_';
}
}  // namespace

bool validName(const char* name) {
  if (!name) return false;
  size_t n = 0;
  // The limit is tested while another byte is still there: 128 bytes pass, and a 129th is refused
  // without reading on. An empty name falls through to the last line and fails.
  for (; name[n]; ++n)
    if (n == kMaxName || !nameByte((unsigned char)name[n])) return false;
  return n > 0;
}

bool validSubscription(const char* name) { return name && (strcmp(name, "*") == 0 || validName(name)); }

bool validPayload(const char* json) {
  if (!json) return false;
  // Stops after 32769 bytes, enough to tell that a text is too long without looking for its end.
  const size_t n = strnlen(json, kMaxPayload + 1);
  if (n > kMaxPayload) return false;
  const unsigned char* p = (const unsigned char*)json;
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    size_t len;
    if (c < 0x80)
      len = 1;
    else if ((c & 0xE0) == 0xC0)
      len = 2;
    else if ((c & 0xF0) == 0xE0)
      len = 3;
    else if ((c & 0xF8) == 0xF0)
      len = 4;
    else
      return false;
    // Refuses a character cut off by the end: with the lead byte E2 and only one byte after it,
    // len is 3 but n - i is 2.
    if (len > n - i) return false;
    for (size_t k = 1; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string wantedPayload(int32_t level, int32_t was) {
  return "{\"level\":" + std::to_string(level) + ",\"was\":" + std::to_string(was) + "}";
}
}  // namespace events
