// The driver build's HID devices: the stand-in's scripted pads (tghid.dll
// beside the game, when the run scripts them with TG_HID) behind the pad
// reader's device seam.
#include "tests/menu_driver/driver_hid.h"

#include <windows.h>

#include <string>
#include <vector>

#include "ui/hiddevices.h"

namespace driverhid {
namespace {

using ListFn = int (*)(wchar_t*, int);
using ProbeFn = BOOL (*)(const wchar_t*, unsigned short*);
using OpenFn = HANDLE (*)(const wchar_t*);
using ReadFn = BOOL (*)(HANDLE, void*, DWORD, OVERLAPPED*);
using ResultFn = BOOL (*)(HANDLE, OVERLAPPED*, DWORD*, BOOL);
using CancelFn = BOOL (*)(HANDLE, OVERLAPPED*);
using CloseFn = BOOL (*)(HANDLE);

// Null until install() has bound them. The wrappers below call them unchecked, which holds because
// kScripted is handed over only once all seven are found.
ListFn g_list;
ProbeFn g_probe;
OpenFn g_open;
ReadFn g_read;
ResultFn g_result;
CancelFn g_cancel;
CloseFn g_close;

// The first call only asks for the size; the second fills the buffer with zero-terminated paths
// back to back. For "ab", "c" (n = 5) at goes 0, 3, 5. Paths are appended to out, which is not
// cleared.
bool listPaths(std::vector<std::wstring>& out) {
  std::vector<wchar_t> buf(size_t(g_list(nullptr, 0)) + 1);
  const int n = g_list(buf.data(), int(buf.size()));
  for (int at = 0; at < n;) {
    std::wstring p(buf.data() + at);
    at += int(p.size()) + 1;
    out.push_back(p);
  }
  return true;
}
// On failure out stays as it was.
bool probe(const std::wstring& path, pads::HidProbe& out) {
  unsigned short v[5];
  if (!g_probe(path.c_str(), v)) return false;
  out = pads::HidProbe{true, true, v[0], v[1], v[2], v[3], v[4]};
  return true;
}
HANDLE openForReading(const std::wstring& path) { return g_open(path.c_str()); }
BOOL readFile(HANDLE h, void* b, DWORD n, OVERLAPPED* ov) { return g_read(h, b, n, ov); }
BOOL overlappedResult(HANDLE h, OVERLAPPED* ov, DWORD* n, BOOL wait) { return g_result(h, ov, n, wait); }
BOOL cancelIo(HANDLE h, OVERLAPPED* ov) { return g_cancel(h, ov); }
BOOL closeHandle(HANDLE h) { return g_close(h); }
ULONGLONG ticks() { return GetTickCount64(); }
// Filled by position, so the order must match the members of HidDevices; static, since its address
// is handed out.
const pads::HidDevices kScripted = {listPaths, probe, openForReading, readFile, overlappedResult, cancelIo, closeHandle,
                                    ticks};

template <typename T>
bool bind(HMODULE m, const char* name, T& fn) {
  fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  return fn != nullptr;
}

}  // namespace

void install() {
  // With no buffer this returns the size needed, so 0 means TG_HID is not set.
  if (!GetEnvironmentVariableW(L"TG_HID", nullptr, 0)) return;
  wchar_t path[MAX_PATH];
  // A null module means the process's exe, so the folder is the game's and not the plugin's.
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
  HMODULE m = LoadLibraryW((dir + L"tghid.dll").c_str());
  if (!m) return;
  // Stops at the first missing export, and the seam is then left untouched. The DLL stays loaded
  // because the pointers lead into it.
  if (bind(m, "tghidList", g_list) && bind(m, "tghidProbe", g_probe) && bind(m, "tghidOpen", g_open) &&
      bind(m, "tghidRead", g_read) && bind(m, "tghidResult", g_result) && bind(m, "tghidCancel", g_cancel) &&
      bind(m, "tghidClose", g_close))
    pads::setHidDevices(&kScripted);
}

}  // namespace driverhid
