// Small file helpers for the finder, archive-mod and end-to-end tests (Windows).
#pragma once
#include <windows.h>

#include <string>

namespace testfiles {
// A fresh folder under the temporary folder (removed by removeTree).
inline std::wstring freshFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(GetTickCount64());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// Creates every folder of the path.
inline void makeFolders(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

inline bool writeFile(const std::wstring& path, const std::string& bytes) {
  const size_t cut = path.find_last_of(L'\\');
  if (cut != std::wstring::npos) makeFolders(path.substr(0, cut));
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(f);
  return ok;
}

inline bool readFile(const std::wstring& path, std::string* bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) bytes->append(buf, got);
  CloseHandle(f);
  return true;
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(child);
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

// A path of this build (a Unix path under Wine) as a Windows path.
inline std::wstring buildPath(const char* unixPath) {
  std::wstring p;
  for (const char* c = unixPath; *c; ++c) p += *c == '/' ? L'\\' : (wchar_t)*c;
  if (!p.empty() && p[0] == L'\\') p = L"Z:" + p;
  return p;
}

// Sets (or, for null, removes) an environment variable for this process.
inline void setEnv(const wchar_t* name, const std::wstring* value) {
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}
}  // namespace testfiles
