// Archive-mod texts: command-line quoting, the output's bound, buffer copies.
#pragma once
#include <cstddef>
#include <string>

namespace rpfmod {
// Appends one argument to a Windows command line, quoted so that
// CommandLineToArgvW gives it back unchanged.
void appendArg(std::wstring& line, const std::wstring& arg);
// Drops bytes from the start so that at most limit remain, starting at a
// UTF-8 character.
void keepTail(std::string& text, size_t limit);
// Copies text into buffer (at most size - 1 bytes and a NUL, not splitting a
// UTF-8 character); nothing for a null buffer or size <= 0. Returns the full
// length.
int copyOut(const std::string& text, char* buffer, int size);
}  // namespace rpfmod
