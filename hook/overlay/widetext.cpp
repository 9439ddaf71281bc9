/*
 * Converts text in two calls, one measuring, one filling.
 */
#include "widetext.h"

#include <windows.h>

namespace overlay {
std::wstring toWide(const char* utf8) {
  if (!utf8 || !*utf8) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring out((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  // n counts the NUL: "ab" gives 3, cut to 2.
  out.resize((size_t)n - 1);
  return out;
}
}  // namespace overlay
