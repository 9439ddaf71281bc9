// Data folder (with the one-time move of an older release's folder).
#include <windows.h>

#include "core/folders.h"

namespace util {

namespace {
INIT_ONCE g_dataOnce = INIT_ONCE_STATIC_INIT;
std::wstring g_dataFolder;

// Runs at most once per process, through dataFolder. The move has to come before CreateDirectoryW:
// creating the new folder first would make the test below fail and leave the old folder's contents
// behind.
BOOL CALLBACK makeDataFolder(PINIT_ONCE, PVOID, PVOID*) {
  std::wstring module = moduleFolder();
  g_dataFolder = module + L"Lumicade\\";
  std::wstring old = module + L"Yorvex";
  std::wstring target = module + L"Lumicade";
  // Moves only when the new folder is absent and the old one present, so existing data is never
  // replaced.
  if (GetFileAttributesW(g_dataFolder.c_str()) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesW(old.c_str()) != INVALID_FILE_ATTRIBUTES)
    MoveFileW(old.c_str(), target.c_str());
  CreateDirectoryW(g_dataFolder.c_str(), nullptr);
  return TRUE;
}
}  // namespace

std::wstring folderOf(const std::wstring& fileName) {
  size_t at = fileName.find_last_of(L"\\/");
  return at == std::wstring::npos ? std::wstring() : fileName.substr(0, at + 1);
}

std::wstring moduleFolder() {
  HMODULE self = nullptr;
  // An address inside this code finds the module that holds it, and the unchanged count means no
  // FreeLibrary is owed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&moduleFolder), &self))
    return {};
  // Grown until the whole name fits, so a long path is never cut.
  std::wstring name(260, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(self, name.data(), (DWORD)name.size());
    if (n == 0) return {};
    // A return equal to the buffer size means the name was cut, so the buffer doubles: 260, 520
    // and so on.
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
  return folderOf(name);
}

std::wstring dataFolder() {
  InitOnceExecuteOnce(&g_dataOnce, makeDataFolder, nullptr, nullptr);
  return g_dataFolder;
}

}  // namespace util
