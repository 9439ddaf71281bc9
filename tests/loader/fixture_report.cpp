/*
 * Gathers facts about the running process, such as its threads, loaded modules and hook copies,
 * and turns them into a key=value report. The probes return plain values, with "?" for a path that
 * can't be found, and line() appends such values to one shared string. write() saves that string
 * as UTF-8 without clearing it, so it belongs after the last line(). The string has no lock, so
 * calls that touch it must not overlap.
 */
#include "tests/loader/fixture_report.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace report {

namespace {
std::wstring g_text;
}

std::set<DWORD> threads() {
  std::set<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 te{};
  te.dwSize = sizeof te;
  // A thread snapshot covers the whole system whatever process id is passed, hence the owner
  // check.
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(te.th32ThreadID);
  CloseHandle(snap);
  return ids;
}

// Waits until no thread is left that isn't in before; threads from before may have ended
// meanwhile. The check precedes the timeout test, so even a timeout of 0 gets one look.
bool settle(const std::set<DWORD>& before, DWORD timeoutMs) {
  ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    bool extra = false;
    for (DWORD id : threads())
      if (!before.count(id)) extra = true;
    if (!extra) return true;
    if (GetTickCount64() > end) return false;
    Sleep(5);
  }
}

std::wstring modulePath(HMODULE module) {
  wchar_t buf[1024];
  DWORD n = GetModuleFileNameW(module, buf, 1024);
  // A result equal to the buffer size means the path was cut off, so it is reported as unknown.
  return n && n < 1024 ? std::wstring(buf, n) : L"?";
}

std::wstring moduleOf(const void* address) {
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &m))
    return L"?";
  return modulePath(m);
}

std::wstring hooks(DWORD mainThread, bool* allOffMain) {
  std::wstring out;
  *allOffMain = true;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snap == INVALID_HANDLE_VALUE) return L"?";
  MODULEENTRY32W me{};
  me.dwSize = sizeof me;
  for (BOOL ok = Module32FirstW(snap, &me); ok; ok = Module32NextW(snap, &me)) {
    if (_wcsicmp(me.szModule, L"Torvalen.dll") != 0) continue;
    if (!out.empty()) out += L";";
    out += modulePath(me.hModule);
    auto fn = reinterpret_cast<DWORD (*)()>(
        reinterpret_cast<void*>(GetProcAddress(me.hModule, "fakeHookAttachThread")));
    // A copy without the export counts as loaded on the main thread. With no copy found the flag
    // stays true, so read it together with the returned text.
    if (!fn || fn() == mainThread) *allOffMain = false;
  }
  CloseHandle(snap);
  return out.empty() ? L"none" : out;
}

HMODULE systemXInput() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (!n || n >= MAX_PATH) return nullptr;
  std::wstring path = std::wstring(dir) + L"\\xinput1_4.dll";
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void line(const std::wstring& key, const std::wstring& value) {
  g_text += key + L"=" + value + L"\n";
}

std::wstring hex(unsigned long long v) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%llX", v);
  return buf;
}

bool write(const wchar_t* path) {
  int n = WideCharToMultiByte(CP_UTF8, 0, g_text.data(), static_cast<int>(g_text.size()), nullptr,
                              0, nullptr, nullptr);
  std::string utf8(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, g_text.data(), static_cast<int>(g_text.size()), utf8.data(), n,
                      nullptr, nullptr);
  FILE* f = _wfopen(path, L"wb");
  if (!f) return false;
  bool ok = fwrite(utf8.data(), 1, utf8.size(), f) == utf8.size();
  // fclose comes first so that the file is closed even after a short write; buffered bytes may
  // only be written then, so its failure counts too.
  return fclose(f) == 0 && ok;
}

}  // namespace report
