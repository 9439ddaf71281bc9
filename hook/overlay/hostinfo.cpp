// Host and layer detection, from the running process alone.
#include "hostinfo.h"

#include <windows.h>

namespace overlay {
// Answers from loaded modules, their exports, one environment variable and the Windows version.
// wineX11 and captureExclusionSupported keep their first answer for the life of the process, so a
// module loaded later can't change them; winePresent and wineX11Now look again on each call.
bool winePresent() {
  HMODULE nt = GetModuleHandleW(L"ntdll.dll");
  return nt && GetProcAddress(nt, "wine_get_version");
}

bool wineX11Now() {
  if (!winePresent()) return false;
  if (GetModuleHandleW(L"winewayland.drv")) return false;
  char value[8] = {};
  // The returned length excludes the null, so 1 together with the character test accepts exactly
  // "1".
  if (GetEnvironmentVariableA("PROTON_ENABLE_WAYLAND", value, sizeof value) == 1 && value[0] == '1')
    return false;
  return true;
}

bool wineX11() {
  static const bool answer = wineX11Now();
  return answer;
}

bool exclusionForVersion(unsigned major, unsigned build) {
  return major > 10 || (major == 10 && build > 19040);
}

bool captureExclusionSupported() {
  static const bool answer = [] {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto fn = (RtlGetVersionFn)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    if (!fn) return false;
    OSVERSIONINFOW v{};
    // The structure's size in bytes: five 4-byte fields plus 128 wide characters, 20 + 256.
    v.dwOSVersionInfoSize = 276;
    if (fn(&v) != 0) return false;
    return exclusionForVersion(v.dwMajorVersion, v.dwBuildNumber);
  }();
  return answer;
}

bool wineWithoutD3D10Dxgi() {
  if (!winePresent()) return false;
  HMODULE dxgi = GetModuleHandleW(L"dxgi.dll");
  if (!dxgi) dxgi = LoadLibraryW(L"dxgi.dll");
  return !dxgi || !GetProcAddress(dxgi, "DXGID3D10CreateDevice");
}
}  // namespace overlay
