/*
 * Formats each core::log call and appends it to testlog::lines for the tests; core::logNativeOnce
 * drops its arguments.
 */
#include "fake_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>

namespace testlog {
std::vector<std::string> lines;
}

namespace core {
void log(const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  testlog::lines.push_back(buf);
}
void logNativeOnce(uint64_t, const char*) {}
}  // namespace core
