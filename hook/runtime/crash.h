// Crash report: the unhandled-exception filter and Torvalen-crash.txt.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

namespace crash {
// Writes the info text into out (size bytes, zero-ended); returns its length.
using InfoFn = size_t (*)(char* out, size_t size);

// The hook's info: version and build, plugins loaded, the last natives.
size_t hookInfo(char* out, size_t size);
// "file.dll+0x1234", or the no-module text.
size_t nameAddress(const void* address, char* out, size_t size);
// The whole report for an exception.
size_t reportText(const EXCEPTION_RECORD* rec, InfoFn info, char* out, size_t size);

// First step of the init thread: remembers the path and the info, puts the
// filter in front and keeps the one it replaced to chain to.
void install(const std::wstring& reportPath, InfoFn info = hookInfo);
// Puts the filter back in front; true when another (not null) had taken its
// place, which then runs after it.
bool reinstall();
LONG WINAPI filter(EXCEPTION_POINTERS* ep);
}  // namespace crash
