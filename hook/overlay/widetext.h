// UTF-8 to UTF-16 for the overlay's exports.
#pragma once
#include <string>

namespace overlay {
// MultiByteToWideChar with the UTF-8 code page; ends at the first NUL.
std::wstring toWide(const char* utf8);
}  // namespace overlay
