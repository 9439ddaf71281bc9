// UTF-8 <-> UTF-16 for Windows calls and paths.
#include <windows.h>

#include "core/text.h"

namespace util {

// Converts text between UTF-8 and UTF-16, and builds lower-casing and sort keys on top of that.
// Each conversion asks Windows for the length, then fills a string of that size; empty text
// returns early because the API rejects a zero length. A failed conversion gives an empty string.
std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring toWide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), n);
  return out;
}

std::string foldCase(std::string text) {
  bool ascii = true;
  for (char& c : text) {
    if ((unsigned char)c >= 0x80)
      ascii = false;
    else if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  }
  // ASCII text is finished here without any system call.
  if (ascii) return text;
  // Broken UTF-8 fails here instead of gaining replacement characters; it comes back with just its
  // ASCII letters lowered.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), nullptr, 0);
  if (n <= 0) return text;
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), wide.data(), n);
  const int m = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), n, nullptr, 0, nullptr, nullptr, 0);
  if (m <= 0) return text;
  std::wstring lower(size_t(m), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), n, lower.data(), m, nullptr, nullptr, 0) <= 0)
    return text;
  return toUtf8(lower);
}

// The system's sort key (the same in every language): letters with their
// accents and cases sort together, in alphabet order; byte order of two keys
// is the order of their texts.
std::string sortKey(const std::string& text) {
  const std::wstring wide = toWide(text);
  if (wide.empty()) return {};
  // String sort treats hyphens and apostrophes like other symbols instead of giving them less
  // weight.
  const DWORD flags = LCMAP_SORTKEY | SORT_STRINGSORT;
  // For sort keys the API counts bytes, not wide characters, so n sizes a byte string directly.
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), (int)wide.size(), nullptr, 0, nullptr,
                              nullptr, 0);
  if (n <= 0) return foldCase(text);
  std::string key(size_t(n), '\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), (int)wide.size(), (LPWSTR)key.data(), n, nullptr,
                    nullptr, 0) <= 0)
    return foldCase(text);
  // The key is bytes for comparing, not text to show.
  return key;
}

}  // namespace util
