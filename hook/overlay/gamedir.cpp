// Game folder finder: the places tried for the game's UI texture store.
#include "gamedir.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace gamedir {
// Looks for the UI store by trying start folders one after another, each through searchUp, which
// also tries the parents. findUiStore sets the order: the environment variable, the caller's
// folder, the executable's folder, the launcher's settings, then the current folder; a set
// variable ends the search there, found or not. The settings route runs from launcherGameDir
// through readStart and scanGameDir to the byte scan. A failed step gives an empty string, which
// searchUp accepts and answers with another empty one.
static_assert(std::char_traits<wchar_t>::length(kUiStoreSuffix) == kUiStoreSuffixLength);

namespace {
bool isFile(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool endsWithVodka(const std::wstring& path) {
  // A size above 8 keeps the pointer to the last 9 characters inside the string.
  return path.size() > 8 && _wcsicmp(path.c_str() + path.size() - 9, L"vodka.exe") == 0;
}
}  // namespace

std::wstring searchUp(const std::wstring& start) {
  std::wstring folder = start;
  for (int i = 0; i < 5; ++i) {
    if (folder.empty()) break;
    std::wstring path = folder + kUiStoreSuffix;
    if (isFile(path)) return path;
    const size_t cut = folder.find_last_of(L"/\\");
    if (cut == std::wstring::npos) break;
    folder.resize(cut);
  }
  return {};
}

std::wstring envValue(const std::wstring& name) {
  const DWORD need = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (need == 0 || need > 32768) return {};
  std::vector<wchar_t> buffer(need);
  const DWORD got = GetEnvironmentVariableW(name.c_str(), buffer.data(), need);
  // The first call counts the terminating null and the second doesn't, so got >= need means the
  // value grew in between.
  if (got >= need) return {};
  return std::wstring(buffer.data(), got);
}

bool readStart(const std::wstring& path, size_t limit, std::string* out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  std::string bytes(limit, '\0');
  const size_t got = fread(bytes.data(), 1, limit, f);
  fclose(f);
  bytes.resize(got);
  *out = std::move(bytes);
  return true;
}

std::wstring scanGameDir(const std::string& text) {
  std::string value;
  if (!scanGameDirBytes(text.data(), text.size(), &value)) return {};
  // Strict conversion: invalid UTF-8 gives an empty result, not a path with replaced characters.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, value.data(), (int)value.size(), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide((size_t)n, L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, value.data(), (int)value.size(), wide.data(), n) != n)
    return {};
  return wide;
}

std::wstring launcherGameDir() {
  const std::wstring appData = envValue(L"APPDATA");
  if (appData.empty()) return {};
  std::string bytes;
  if (!readStart(appData + L"\\" + kLauncherFolder + L"\\launcher-config.json", kJsonReadLimit, &bytes)) return {};
  return scanGameDir(bytes);
}

std::wstring findUiStore(const std::wstring& start) {
  const std::wstring fromEnv = envValue(L"TORVALEN_GAME_DIR");
  if (!fromEnv.empty()) return searchUp(fromEnv);
  std::wstring found = searchUp(start);
  if (!found.empty()) return found;

  std::vector<wchar_t> buffer(4096);
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), 4096);
  // A result of 4096 means the path was cut off to fit the buffer.
  if (n >= 1 && n <= 4095) {
    const std::wstring exe(buffer.data(), n);
    const size_t cut = exe.find_last_of(L"/\\");
    found = searchUp(cut == std::wstring::npos ? exe : exe.substr(0, cut));
    if (!found.empty()) return found;
    if (endsWithVodka(exe)) {
      found = searchUp(launcherGameDir());
      if (!found.empty()) return found;
    }
  }

  n = GetCurrentDirectoryW(4096, buffer.data());
  if (n >= 1 && n <= 4095) return searchUp(std::wstring(buffer.data(), n));
  return {};
}
}  // namespace gamedir
