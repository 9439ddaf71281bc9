#include "testgame/gamefiles.h"

#include <windows.h>

namespace gamefiles {

int configure(const std::string& key, const std::string& value) {
  if (key != "hold-file" && key != "map-file") return 0;
  const int n = MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, nullptr, 0);
  std::wstring path(n > 0 ? (size_t)n : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, value.c_str(), -1, &path[0], n);
  path.resize(wcslen(path.c_str()));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (key == "hold-file") return 1;  // left open for the process's life
  HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  void* view = section ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (section) CloseHandle(section);
  CloseHandle(file);
  return view ? 1 : -1;
}

}  // namespace gamefiles
