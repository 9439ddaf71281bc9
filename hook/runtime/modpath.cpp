// The plugin-copy folder and the GetModuleFileName detours that show each
// plugin its own file's path instead of its copy's.
#include <cwchar>
#include <string>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "plugins.h"

namespace plugins {
namespace {
// Empty until setupCopies has created both hooks. While it is empty, shownPath returns nothing and
// the detours pass calls straight on.
std::wstring copies;
using GmfW = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
using GmfA = DWORD(WINAPI*)(HMODULE, LPSTR, DWORD);
GmfW realW = nullptr;
GmfA realA = nullptr;

// Follows the Windows contract: the length without the zero when the path fits, otherwise a cut,
// terminated path, the error code and size as the result.
DWORD WINAPI detourW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::wstring o = shownPath(module);
  if (o.empty()) return realW(module, buffer, size);
  // Handled apart because size - 1 would wrap to 0xFFFFFFFF below.
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (o.size() < size) {
    wmemcpy(buffer, o.c_str(), o.size() + 1);
    return (DWORD)o.size();
  }
  wmemcpy(buffer, o.c_str(), size - 1);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

DWORD WINAPI detourA(HMODULE module, LPSTR buffer, DWORD size) {
  std::wstring o = shownPath(module);
  if (o.empty()) return realA(module, buffer, size);
  char a[1040];
  int n = WideCharToMultiByte(CP_ACP, 0, o.c_str(), -1, a, sizeof a, nullptr, nullptr);
  if (n <= 0) return realA(module, buffer, size);
  // The input length of -1 makes the conversion count the closing zero, so the text is one shorter
  // than n.
  DWORD len = (DWORD)(n - 1);
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (len < size) {
    memcpy(buffer, a, len + 1);
    return len;
  }
  memcpy(buffer, a, size - 1);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
}  // namespace

const std::wstring& copyFolder() { return copies; }

DWORD realModuleFileName(HMODULE module, wchar_t* buffer, DWORD size) {
  // Once the hook exists this must go through the trampoline: detourW calls shownPath, which calls
  // this, and the hooked function would recurse.
  return realW ? realW(module, buffer, size) : GetModuleFileNameW(module, buffer, size);
}

std::wstring shownPath(HMODULE module) {
  if (!module || copies.empty()) return {};
  wchar_t path[1024];
  DWORD n = realModuleFileName(module, path, 1024);
  // A result of 1024 means the path was cut, so it is not used.
  if (n < 1 || n > 1023) return {};
  if (_wcsnicmp(path, copies.c_str(), copies.size()) != 0) return {};
  // The prefix alone would also match a sibling folder such as Torvalen2.
  if (path[copies.size()] != L'\\') return {};
  std::wstring p(path, n);
  // Only the last path component is kept, with its backslash, so folders below the copy folder
  // drop out of the shown path.
  return core::hookDir() + p.substr(p.find_last_of(L'\\'));
}

void setupCopies() {
  wchar_t temp[260];
  DWORD n = GetTempPathW(260, temp);
  if (n == 0 || n >= 260) return;
  // GetTempPathW returns a path that ends in a backslash, so the name is appended directly.
  std::wstring folder = std::wstring(temp, n) + L"Torvalen";
  HMODULE kb = GetModuleHandleW(L"kernelbase.dll");
  void* w = kb ? (void*)GetProcAddress(kb, "GetModuleFileNameW") : nullptr;
  void* a = kb ? (void*)GetProcAddress(kb, "GetModuleFileNameA") : nullptr;
  void* tw = nullptr;
  void* ta = nullptr;
  bool made = w && a && MH_CreateHook(w, (void*)&detourW, &tw) == MH_OK;
  // It is both hooks or neither: when the second can't be created the first is removed, so the two
  // functions don't disagree about a path.
  if (made && MH_CreateHook(a, (void*)&detourA, &ta) != MH_OK) {
    codewrite::remove(w);
    made = false;
  }
  if (!made) {
    core::log("GetModuleFileName not hooked: plugins load in place and can't be overwritten while the game runs");
    return;
  }
  // The trampolines and the folder are set before the hooks go on, because another thread may
  // enter a detour at once.
  realW = (GmfW)tw;
  realA = (GmfA)ta;
  copies = folder;
  if (codewrite::retried(codewrite::enable, w, codewrite::kRetryMs) != MH_OK ||
      codewrite::retried(codewrite::enable, a, codewrite::kRetryMs) != MH_OK)
    core::log("GetModuleFileName: a hook did not enable; plugins may see their copy's path");
  cleanOldCopies();
}
}  // namespace plugins
