// A stand-in setting's value read as the whole text: a whole number, or a
// flag ("0" or "1"). False leaves *out as it was.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace settingvalue {
// Base 10, or 0 for C's prefixes (0x...).
inline bool number(const std::wstring& s, int64_t* out, int base = 10) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  const long long v = wcstoll(s.c_str(), &end, base);
  if (*end) return false;
  *out = v;
  return true;
}
inline bool number(const std::string& s, int64_t* out, int base = 10) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long long v = strtoll(s.c_str(), &end, base);
  if (*end) return false;
  *out = v;
  return true;
}
inline bool flag(const std::wstring& s, bool* out) {
  if (s != L"0" && s != L"1") return false;
  *out = s == L"1";
  return true;
}
inline bool flag(const std::string& s, bool* out) {
  if (s != "0" && s != "1") return false;
  *out = s == "1";
  return true;
}
}  // namespace settingvalue
