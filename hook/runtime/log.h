// The hook's log: one printf-style writer for every part of the hook.
#pragma once
#include <cstdint>
#include <vector>

#include "logtext.h"

namespace core {
// One line of Torvalen.log (without its line end). Any thread; not while the
// log mutex is held.
#ifdef __MINGW32__
void log(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif
// "native 0x%016llX: %s", the first time for an id only.
void logNativeOnce(uint64_t id, const char* what);
// Appends the kept lines newer than after, oldest first; returns the counter.
uint64_t logSince(uint64_t after, std::vector<logtext::Line>& out);
}  // namespace core
