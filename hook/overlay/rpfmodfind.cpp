// Where the archive-mod tool, the game folder and the settings are found.
#include <windows.h>

#include <vector>

#include "core.h"
#include "gamedir.h"
#include "rpfmod.h"

namespace rpfmod {
// Finds the tool, the game folder and configured paths by trying fixed places in order and testing
// each candidate on disk. A value set in the ini file is final: if it names nothing usable, the
// search ends empty instead of falling back to another place. Ini paths go through resolvePath, so
// relative ones count from the hook's folder, and an empty result means not found throughout.
bool isFile(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring fromUtf8(const char* text) {
  if (!text || !*text) return {};
  // With length -1 the count includes the terminator: "abc" gives 4, and the string is cut back to
  // 3 below. The flag makes invalid bytes fail instead of being replaced.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring wide((size_t)n, L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), n) != n) return {};
  wide.resize((size_t)n - 1);
  return wide;
}

std::wstring resolvePath(const std::wstring& path) {
  if (path.empty()) return {};
  std::wstring joined = path;
  // Only paths without a leading slash or a drive letter are joined to the hook's folder.
  const bool rooted = path[0] == L'\\' || path[0] == L'/' || (path.size() > 1 && path[1] == L':');
  if (!rooted) joined = core::hookDir() + L"\\" + path;
  const DWORD need = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
  if (need == 0) return joined;
  std::vector<wchar_t> buffer(need);
  const DWORD got = GetFullPathNameW(joined.c_str(), need, buffer.data(), nullptr);
  // The first call's size includes the terminator and this one's length does not, so a result of
  // need or more means the path no longer fitted; the unnormalised path is used then.
  if (got == 0 || got >= need) return joined;
  return std::wstring(buffer.data(), got);
}

std::wstring iniValue(const std::wstring& key) {
  // An unset key stays empty here, which lets callers tell "not configured" from a wrong path.
  return resolvePath(core::iniString(L"torvrpf", key.c_str(), L"", 1024));
}

// Only the configured file and the two install places: never the current
// folder or PATH, where any torvrpf.exe could be waiting.
std::wstring findTool() {
  const std::wstring configured = iniValue(L"exe");
  if (!configured.empty()) return isFile(configured) ? configured : std::wstring();
  const std::wstring local = gamedir::envValue(L"LOCALAPPDATA");
  if (!local.empty()) {
    std::wstring path = local + L"\\Torvalen\\torvrpf\\torvrpf.exe";
    if (isFile(path)) return path;
  }
  std::wstring beside = core::hookDir() + L"\\torvrpf\\torvrpf.exe";
  if (isFile(beside)) return beside;
  return {};
}

bool isGameFolder(const std::wstring& folder) {
  return !folder.empty() && isFile(folder + L"\\game_scarlett_master.exe");
}

std::wstring installerGameDir() {
  const std::wstring local = gamedir::envValue(L"LOCALAPPDATA");
  if (local.empty()) return {};
  std::string bytes;
  if (!gamedir::readStart(local + L"\\Torvalen\\installer.json", gamedir::kJsonReadLimit, &bytes)) return {};
  return gamedir::scanGameDir(bytes);
}

std::wstring findGameFolder() {
  const std::wstring configured = iniValue(L"game");
  if (!configured.empty()) return isGameFolder(configured) ? configured : std::wstring();
  const std::wstring fromEnv = gamedir::envValue(L"TORVALEN_GAME_DIR");
  if (isGameFolder(fromEnv)) return fromEnv;
  const std::wstring store = gamedir::findUiStore(core::hookDir());
  // The store's path ends in a fixed suffix below the game folder. Cutting it off gives the
  // folder, and the length test keeps the subtraction from wrapping when no store was found.
  if (store.size() > gamedir::kUiStoreSuffixLength) {
    std::wstring folder = store.substr(0, store.size() - gamedir::kUiStoreSuffixLength);
    if (isGameFolder(folder)) return folder;
  }
  const std::wstring installed = installerGameDir();
  if (isGameFolder(installed)) return installed;
  return {};
}
}  // namespace rpfmod
