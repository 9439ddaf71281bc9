// Where the stand-in game's files of this build are, seen from a test program.
#pragma once
#include <windows.h>

#include <string>

namespace gamefiles {

// tests/testgame/<test>.exe -> testgame/<name>
inline std::wstring path(const std::wstring& name) {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  for (int up = 0; up < 3; ++up) p = p.substr(0, p.find_last_of(L"\\/"));
  return p + L"\\testgame\\" + name;
}

}  // namespace gamefiles
