// Scripted HID pads for the menu driver's device seam: a fixed set of pads
// (their ids, collections and report forms), each present from its first
// scripted report, sending its latest report every 8 ms like a real pad.
//   TG_HID="<pad>@<ms>=<hex bytes>;<pad>@<ms>=unplug;..."  (ms after the first listing)
// Pads: 0 DualSense USB, 1 DualSense Bluetooth, 2 DualShock 4 USB,
// 3 DualShock 4 Bluetooth, 4 Switch Pro, 5 a DualSense that can't be opened.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Pad {
  const wchar_t* path;
  unsigned short vendor, product, reportLength;
  bool opens;
};
const Pad kPads[6] = {
    {L"\\\\?\\hid#vid_054c&pid_0ce6#tg-dualsense-usb", 0x054C, 0x0CE6, 64, true},
    {L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002054c_pid&0ce6#tg-dualsense-bt", 0x054C, 0x0CE6, 78,
     true},
    {L"\\\\?\\hid#vid_054c&pid_09cc#tg-dualshock4-usb", 0x054C, 0x09CC, 64, true},
    {L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_vid&0002054c_pid&09cc#tg-dualshock4-bt", 0x054C, 0x09CC, 547,
     true},
    {L"\\\\?\\hid#vid_057e&pid_2009#tg-switch-pro", 0x057E, 0x2009, 64, true},
    {L"\\\\?\\hid#vid_054c&pid_0ce6#tg-dualsense-held", 0x054C, 0x0CE6, 64, false},
};

struct Event {
  int pad;
  ULONGLONG at;
  bool unplug;
  std::vector<uint8_t> report;
};

struct Handle {
  int pad;
  OVERLAPPED* ov;
  void* buffer;
  DWORD size;
  ULONGLONG lastSent;
};

SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<Event> g_events;
bool g_scriptRead = false;
ULONGLONG g_start = 0;
std::vector<Handle*> g_handles;

void readScript() {
  if (g_scriptRead) return;
  g_scriptRead = true;
  g_start = GetTickCount64();
  char text[8192];
  DWORD n = GetEnvironmentVariableA("TG_HID", text, sizeof text);
  if (n == 0 || n >= sizeof text) return;
  std::string s(text, n);
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(start, end - start);
    start = end + 1;
    const size_t at = item.find('@'), eq = item.find('=');
    if (at == std::string::npos || eq == std::string::npos || eq < at) continue;
    Event e{atoi(item.c_str()), ULONGLONG(strtoull(item.c_str() + at + 1, nullptr, 10)), false, {}};
    if (e.pad < 0 || e.pad >= 6) continue;
    const std::string value = item.substr(eq + 1);
    if (value == "unplug") {
      e.unplug = true;
    } else {
      for (size_t i = 0; i + 1 < value.size();) {
        if (value[i] == ' ') {
          ++i;
          continue;
        }
        e.report.push_back(uint8_t(strtoul(value.substr(i, 2).c_str(), nullptr, 16)));
        i += 2;
      }
    }
    g_events.push_back(std::move(e));
  }
}

// The pad's state now: present, and its latest report.
bool current(int pad, std::vector<uint8_t>* report) {
  const ULONGLONG now = GetTickCount64() - g_start;
  bool present = false;
  for (const Event& e : g_events) {
    if (e.pad != pad || e.at > now) continue;
    present = !e.unplug;
    if (!e.unplug && report) *report = e.report;
  }
  return present;
}

int padOf(const wchar_t* path) {
  for (int i = 0; i < 6; ++i)
    if (!wcscmp(path, kPads[i].path)) return i;
  return -1;
}

}  // namespace

extern "C" {
// The present pads' paths, each ended by a zero; the characters needed.
__declspec(dllexport) int tghidList(wchar_t* out, int room) {
  AcquireSRWLockExclusive(&g_lock);
  readScript();
  int used = 0;
  for (int i = 0; i < 6; ++i) {
    if (!current(i, nullptr)) continue;
    const int len = int(wcslen(kPads[i].path)) + 1;
    if (out && used + len <= room) std::memcpy(out + used, kPads[i].path, len * sizeof(wchar_t));
    used += len;
  }
  ReleaseSRWLockExclusive(&g_lock);
  return used;
}

// vendor, product, usage page, usage, input report length; false when absent.
__declspec(dllexport) BOOL tghidProbe(const wchar_t* path, unsigned short out[5]) {
  AcquireSRWLockExclusive(&g_lock);
  const int pad = padOf(path);
  const bool ok = pad >= 0 && current(pad, nullptr);
  if (ok) {
    out[0] = kPads[pad].vendor, out[1] = kPads[pad].product, out[2] = 1, out[3] = 5;
    out[4] = kPads[pad].reportLength;
  }
  ReleaseSRWLockExclusive(&g_lock);
  return ok;
}

__declspec(dllexport) HANDLE tghidOpen(const wchar_t* path) {
  AcquireSRWLockExclusive(&g_lock);
  const int pad = padOf(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  if (pad >= 0 && kPads[pad].opens && current(pad, nullptr)) {
    Handle* d = new Handle{pad, nullptr, nullptr, 0, 0};
    g_handles.push_back(d);
    h = reinterpret_cast<HANDLE>(d);
  }
  ReleaseSRWLockExclusive(&g_lock);
  if (h == INVALID_HANDLE_VALUE) SetLastError(ERROR_ACCESS_DENIED);
  return h;
}

}  // extern "C"

namespace {

constexpr ULONG_PTR kPending = 0x103;         // STATUS_PENDING
constexpr ULONG_PTR kCancelled = 0xC0000120;  // STATUS_CANCELLED
constexpr ULONG_PTR kGone = 0xC000009D;       // STATUS_DEVICE_NOT_CONNECTED

// Ends the handle's read in flight through the OVERLAPPED handed to its
// ReadFile, as the system does: status, length, then the event.
void finish(Handle* d, ULONG_PTR status, DWORD bytes) {
  OVERLAPPED* ov = d->ov;
  d->ov = nullptr;
  ov->InternalHigh = bytes;
  ov->Internal = status;
  if (ov->hEvent) SetEvent(ov->hEvent);
}

// The pad's side of a read in flight: a report once 8 ms passed since the
// last, an error once the pad is gone.
void advance(Handle* d) {
  if (!d->ov) return;
  std::vector<uint8_t> report;
  if (!current(d->pad, &report)) {
    finish(d, kGone, 0);
    return;
  }
  const ULONGLONG now = GetTickCount64();
  if (now - d->lastSent < 8) return;
  const DWORD n = DWORD(report.size() < d->size ? report.size() : d->size);
  std::memcpy(d->buffer, report.data(), n);
  d->lastSent = now;
  finish(d, 0, n);
}

}  // namespace

extern "C" {
__declspec(dllexport) BOOL tghidRead(HANDLE h, void* buffer, DWORD size, OVERLAPPED* ov) {
  auto* d = reinterpret_cast<Handle*>(h);
  AcquireSRWLockExclusive(&g_lock);
  const bool present = current(d->pad, nullptr);
  if (present) {
    ov->Internal = kPending;
    ov->InternalHigh = 0;
    d->ov = ov;
    d->buffer = buffer;
    d->size = size;
  }
  ReleaseSRWLockExclusive(&g_lock);
  SetLastError(present ? ERROR_IO_PENDING : ERROR_DEVICE_NOT_CONNECTED);
  return FALSE;
}

// The state of the OVERLAPPED it is handed, after the pad's side moved on;
// waiting, until that OVERLAPPED's read ends.
__declspec(dllexport) BOOL tghidResult(HANDLE h, OVERLAPPED* ov, DWORD* bytes, BOOL wait) {
  auto* d = reinterpret_cast<Handle*>(h);
  AcquireSRWLockExclusive(&g_lock);
  advance(d);
  while (wait && ov->Internal == kPending) {
    ReleaseSRWLockExclusive(&g_lock);
    Sleep(1);
    AcquireSRWLockExclusive(&g_lock);
    advance(d);
  }
  const ULONG_PTR status = ov->Internal;
  *bytes = DWORD(ov->InternalHigh);
  ReleaseSRWLockExclusive(&g_lock);
  if (status == 0) return TRUE;
  SetLastError(status == kPending     ? ERROR_IO_INCOMPLETE
               : status == kCancelled ? ERROR_OPERATION_ABORTED
                                      : ERROR_DEVICE_NOT_CONNECTED);
  return FALSE;
}

__declspec(dllexport) BOOL tghidCancel(HANDLE h, OVERLAPPED* ov) {
  auto* d = reinterpret_cast<Handle*>(h);
  AcquireSRWLockExclusive(&g_lock);
  const bool found = d->ov && d->ov == ov;
  if (found) finish(d, kCancelled, 0);
  ReleaseSRWLockExclusive(&g_lock);
  if (!found) SetLastError(ERROR_NOT_FOUND);
  return found;
}

// The pad's latest report (for a layer host reading the pad itself): its
// length, 0 while the pad is absent.
__declspec(dllexport) int tghidLatest(int pad, uint8_t* out, int room) {
  AcquireSRWLockExclusive(&g_lock);
  readScript();
  std::vector<uint8_t> report;
  int n = 0;
  if (pad >= 0 && pad < 6 && current(pad, &report)) {
    n = int(report.size() < size_t(room) ? report.size() : size_t(room));
    if (out) std::memcpy(out, report.data(), size_t(n));
  }
  ReleaseSRWLockExclusive(&g_lock);
  return n;
}

__declspec(dllexport) BOOL tghidClose(HANDLE h) {
  AcquireSRWLockExclusive(&g_lock);
  auto* d = reinterpret_cast<Handle*>(h);
  if (d->ov) finish(d, kCancelled, 0);
  for (size_t i = 0; i < g_handles.size(); ++i)
    if (g_handles[i] == d) g_handles.erase(g_handles.begin() + long(i));
  delete d;
  ReleaseSRWLockExclusive(&g_lock);
  return TRUE;
}
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
