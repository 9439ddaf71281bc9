// Shared bits of the test plugins.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "torvalen.h"

constexpr uint64_t kGetFrameCount = 0x030EFF3E882056A7ull;
constexpr uint64_t kTestEcho = 0x7E57EC4000000001ull;
constexpr uint64_t kTestFault = 0x7E57FA1100000004ull;

inline void say(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  // Longer text is cut to 511 bytes, leaving room for the terminating null.
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  logLine(buf);
}

inline int frameCount() {
  nativeInit(kGetFrameCount);
  // The count is the first result word, narrowed to int.
  return (int)nativeCall()[0];
}
