// A client of the pipe console, as a tool would be: request lines out, one
// reply line back for each.
#pragma once
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace pipeclient {
// Opens the pipe (with read access to its security), trying every stepMs for
// up to ms; INVALID_HANDLE_VALUE when it never opened.
inline HANDLE connect(const std::wstring& name, DWORD ms, DWORD stepMs) {
  const uint64_t t0 = GetTickCount64();
  while (GetTickCount64() - t0 < ms) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    Sleep(stepMs);
  }
  return INVALID_HANDLE_VALUE;
}

struct Client {
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string got;
  void send(const std::string& bytes) {
    DWORD n = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  }
  // The next reply line, without its line feed; "<closed>" at the end.
  std::string reply() {
    for (;;) {
      const size_t lf = got.find('\n');
      if (lf != std::string::npos) {
        std::string line = got.substr(0, lf);
        got.erase(0, lf + 1);
        return line;
      }
      char buf[65536];
      DWORD n = 0;
      if (!ReadFile(h, buf, sizeof buf, &n, nullptr) || n == 0) return "<closed>";
      got.append(buf, n);
    }
  }
};

// The handle's DACL as SDDL text ("<no security info>" or "<no text>" when
// it cannot be read); aces gets its entry count (-1 without a DACL).
inline std::wstring dacl(HANDLE h, int* aces = nullptr) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL acl = nullptr;
  if (aces) *aces = -1;
  if (GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr, &sd))
    return L"<no security info>";
  if (aces && acl) *aces = acl->AceCount;
  wchar_t* text = nullptr;
  std::wstring out = L"<no text>";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr)) {
    out = text;
    LocalFree(text);
  }
  LocalFree(sd);
  return out;
}
}  // namespace pipeclient
