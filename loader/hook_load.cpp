// Finds the mods folder and loads Torvalen.dll from it.
#include <windows.h>

#include <share.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include "loader.h"

// Picks one mods folder and loads the hook from it, on the thread that DllMain starts. The folder
// beside this library is the default; the one a level up wins if it holds the hook and the process
// is not vodka.exe. g_loaderModule must be set before run starts, because the search begins from
// that module's path.
extern HMODULE g_loaderModule;

namespace {

constexpr DWORD kPathChars = 260;

bool isFile(const std::wstring& path) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool modulePath(HMODULE module, wchar_t (&out)[kPathChars]) {
  // A path that does not fit is cut and the buffer size returned, so 260 counts as failure.
  DWORD n = GetModuleFileNameW(module, out, kPathChars);
  return n != 0 && n < kPathChars;
}

}  // namespace

namespace loader {

bool isVolumeRoot(const std::wstring& path) {
  if (isVolumeRootForm(path)) return true;
  // GetVolumePathNameW answers with a trailing backslash, so the compared path needs one too.
  std::wstring withSep = path + L"\\";
  wchar_t volume[kPathChars];
  if (!GetVolumePathNameW(withSep.c_str(), volume, kPathChars)) return false;
  return _wcsicmp(volume, withSep.c_str()) == 0;
}

void run() {
  if (GetModuleHandleW(L"Torvalen.dll")) return;  // brought in by other means

  wchar_t own[kPathChars];
  wchar_t exe[kPathChars];
  if (!modulePath(g_loaderModule, own) || !modulePath(nullptr, exe)) return;

  bool vodka = _wcsicmp(std::wstring(fileNameOf(exe)).c_str(), L"vodka.exe") == 0;

  std::wstring dir = folderOf(own);
  std::wstring mods = dir + L"\\mods";
  if (!vodka) {
    // Never through a volume root: other accounts may make folders there.
    std::wstring parent = folderOf(dir);
    if (!parent.empty() && !isVolumeRoot(parent) && isFile(parent + L"\\mods\\Torvalen.dll"))
      mods = parent + L"\\mods";
  }

  std::wstring hook = mods + L"\\Torvalen.dll";
  if (!isFile(hook)) return;

  HMODULE loaded = LoadLibraryExW(hook.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // Read at once, since opening the log below can overwrite the thread's last error.
  DWORD error = loaded ? 0 : GetLastError();

  std::wstring logPath = mods + L"\\TorvalenLoader.log";
  FILE* log = _wfsopen(logPath.c_str(), L"wt", _SH_DENYNO);
  if (!log) return;
  if (loaded)
    fwprintf(log, L"loaded %ls into %ls\n", hook.c_str(), own);
  else
    fwprintf(log, L"could not load %ls (error %lu)\n", hook.c_str(), error);
  fclose(log);
}

}  // namespace loader
